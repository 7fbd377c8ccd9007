#pragma once
// What the quest mode's music reads of the quest state before the quest map exists: plainly
// minimal, plain values that the quest screens (or a test) set.
#include "platform/os/OSTypes.h"

// 1 on the quest's first visit to the map.
extern s32 journey_first_time_flag;
// The current trial's number.
extern s32 journey_trial_number;

s32 journey_first_time();
s32 journey_current_trial();
