#include "opponent/ai_reactions_least.h"

s32 g_drone_faked_out = 0;
s32 least_drone_reaction_block = 0;

s32 drone_ai_check_block_at_reactions() {
    return least_drone_reaction_block;
}

