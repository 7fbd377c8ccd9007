#pragma once
// The front-end screens the fight switches to and their game states: the attract mode, player
// select, the ladder, the quest, the mini-games and the wager.
#include "frontend/attract.h"
#include "frontend/hagvornek.h"
#include "frontend/journey_mode.h"
#include "frontend/ladder.h"
#include "frontend/lirvaskek.h"
#include "frontend/pselect_bars.h"
#include "platform/os/OSTypes.h"

// Game states of the screens.
inline constexpr s32 GAME_STATE_ATTRACT = 1;
inline constexpr s32 GAME_STATE_PSELECT = 2;
inline constexpr s32 GAME_STATE_LADDER = 3;
