/*
 * Accepts the call and ignores both arguments; nothing is stored.
 */
#include "effects/reaction_fx_least.h"

void start_orbelth_supermove_reaction(qxobj*, s32) {}
