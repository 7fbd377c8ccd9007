#pragma once
// The quest opponent's difficulty before the quest's own record holds it, plainly minimal.
#include "platform/os/OSTypes.h"

extern s32 journey_opponent_difficulty_value; // 0..8, MEDIUM's 4 by default
// The quest opponent's difficulty, 0..8.
s32 journey_opponent_difficulty();
