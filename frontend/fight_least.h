#pragma once
// What the fight needs of the front end before its screens exist, plainly minimal: the screens
// the fight switches to (each only sleeps in its game state), the mini-games (each returns to
// the fight) and the quest trial (a knock-out trial). The wager is frontend/pselect_bars.h's.
#include "frontend/attract.h"
#include "frontend/ladder.h"
#include "frontend/pselect_bars.h"
#include "platform/os/OSTypes.h"

// Game states of the screens.
inline constexpr s32 GAME_STATE_ATTRACT = 1;
inline constexpr s32 GAME_STATE_PSELECT = 2;
inline constexpr s32 GAME_STATE_LADDER = 3;
inline constexpr s32 GAME_STATE_CHAMPION = 14;

f32 p_champion_screen();
f32 journey_fight_over();
f32 p_hagvorn_gamelogic();
f32 p_lirvask_gamelogic();

void init_journey_trial();
void prewake_journey_mode(struct qxproc* proc);
void postsleep_journey_mode(struct qxproc* proc);
void journey_start_trial();
// Runs the trial script's function n (its set-up after a restart).
void journey_run_setup_script(s32 n);
// 0 while the trial fight goes on.
s32 journey_check_trial_state();
s32 journey_drone_wins_needed(s32 side);
void journey_reset_trial_state(s32 keep);
void journey_announce_success(s32 match_over);
void do_journey_trial_success();
// Non-zero when the player leaves the trial: journey_failure_leaves (1 until a test sets it).
extern s32 journey_failure_leaves;
s32 do_journey_trial_failure();
