/*
 * Holds two plain quest values and hands them out through getters.
 */
#include "frontend/journey_sound_least.h"

s32 journey_first_time_flag = 1;
s32 journey_trial_number = 0;

s32 journey_first_time() {
    return journey_first_time_flag;
}

s32 journey_current_trial() {
    return journey_trial_number;
}
