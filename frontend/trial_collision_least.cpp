/*
 * Each report raises the count and overwrites the hit and side before it.
 */
#include "frontend/trial_collision_least.h"

trial_collision_calls least_trial_collision_calls = {};

void trial_state_collision_check(s32 hit, s32 side) {
    least_trial_collision_calls = {least_trial_collision_calls.count + 1, hit, side};
}
