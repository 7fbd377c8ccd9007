/*
 * Holds the trial stage's set-up row, which starts at 0.
 */
#include "frontend/journey_stage_least.h"

s32 journey_stage_index = 0;
