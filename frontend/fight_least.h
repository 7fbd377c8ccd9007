#pragma once
// What the fight needs of the front end before its screens exist, plainly minimal: the shell
// game (it returns to the fight). The wager is frontend/pselect_bars.h's.
#include "frontend/attract.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "frontend/ladder.h"
#include "frontend/pselect_bars.h"
#include "platform/os/OSTypes.h"

// Game states of the screens.
inline constexpr s32 GAME_STATE_ATTRACT = 1;
inline constexpr s32 GAME_STATE_PSELECT = 2;
inline constexpr s32 GAME_STATE_LADDER = 3;

f32 p_lirvask_gamelogic();

