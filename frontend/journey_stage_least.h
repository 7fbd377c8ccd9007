#pragma once
// The quest trial stage's set-up index before the quest's fight set-up stores it, plainly
// minimal: a plain value the quest screens (or a test) set. Whether the quest is at its very
// start is journey_first_time() (frontend/journey_sound_least.h).
#include "platform/os/OSTypes.h"

// The row of the trial stage's set-up table, 0 to 10.
extern s32 journey_stage_index;
