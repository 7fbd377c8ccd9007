#pragma once
// What the fight tells the quest trials before they exist, plainly minimal: the last combo
// registered, kept for inspection.
#include "platform/os/OSTypes.h"

struct trial_combo {
    s32 player;
    s32 hits;
    f32 damage;
    u32 count; // combos registered
};
extern trial_combo last_trial_combo;

void trial_register_combo(s32 player, s32 hits, f32 damage);
