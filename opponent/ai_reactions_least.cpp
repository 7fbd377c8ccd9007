/*
 * Defines the feint flag, which starts at 0: nobody fooled.
 */
#include "opponent/ai_reactions_least.h"

s32 g_drone_faked_out = 0;
