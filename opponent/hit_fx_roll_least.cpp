/*
 * Accepts the seven feedback values and discards them, changing no state.
 */
#include "opponent/hit_fx_roll_least.h"

void got_hit_fx(s32, s32, s32, s32, s32, s32, f32) {}
