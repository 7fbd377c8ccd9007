#pragma once
// The quest trials' hit check before the quest mode exists, plainly minimal: nothing is pending,
// so nothing counts; the calls are kept for inspection.
#include "platform/os/OSTypes.h"

// Reports a contact (hit flag 1) or a miss (0) of the running attack; side 1 for player 1.
void trial_state_collision_check(s32 hit, s32 side);

struct trial_collision_calls {
    u32 count;
    s32 last_hit;
    s32 last_side;
};
extern trial_collision_calls least_trial_collision_calls;
