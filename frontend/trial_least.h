#pragma once
// The quest trials' event count before the quest mode exists, plainly minimal.
#include "platform/os/OSTypes.h"

// Counts trial event `event`; nothing counts yet.
void increment_trial_state_value(u32 event, u32 value);
// Registers an attack or a style change (slot, 99) with the trial; nothing registers yet.
void trial_register_attack(s32 player, s32 attack, s32 region);
// Clears the trial's pending hit check; there is none yet.
void trial_clear_provision(const void* obj);

// The registrations asked for, kept for inspection.
struct trial_attack_calls {
    u32 count;
    s32 last_player;
    s32 last_attack;
    s32 last_region;
};
extern trial_attack_calls least_trial_attack_calls;

struct trial_state_calls {
    u32 count;
    u32 first_event; // since the count was cleared
    u32 last_event;
};
extern trial_state_calls least_trial_state_calls;
