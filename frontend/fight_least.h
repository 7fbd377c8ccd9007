#pragma once
// What the fight needs of the front end before its screens exist, plainly minimal: the screens
// the fight switches to (each only sleeps in its game state). The mini-games are
// frontend/hagvornek.h's and frontend/lirvaskek.h's, the wager frontend/pselect_bars.h's.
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
inline constexpr s32 GAME_STATE_CHAMPION = 14;

f32 p_champion_screen();

