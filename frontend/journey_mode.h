#pragma once
// The quest mode's state record, as far as the controller code and the fight read it.
#include "platform/os/OSTypes.h"

// Fight flags of a trial.
inline constexpr u32 JOURNEY_MATCH_TRIAL = 0x01;
inline constexpr u32 JOURNEY_RESTART = 0x04;
inline constexpr u32 JOURNEY_STRENGTH_TEST = 0x08;
inline constexpr u32 JOURNEY_SHELL_GAME = 0x10;
inline constexpr u32 JOURNEY_RESET_PLACES = 0x20;

struct journey_state {
    s32 side; // the quest player's side, 0 or 1
    s32 fight_arena;
    s32 rounds_to_win;
    s32 round_time;
    u32 fight_flags;
    s32 restart_request; // 1 restart the fight now; 2 the trial is failed for good
    s32 restarted;
    u32 drone_special[3]; // the scripted opponent's special-move words
    // Simulated switch masks of player 0 and player 1 (bit n = switch n); they stand in for
    // the controller of a player whose state is 4.
    u32 sim_switches[2];
    // The move the current trial expects: a special-move sequence's target; all ones for none.
    u32 forced_special = 0xFFFFFFFFu;
};

extern journey_state journey_data;

// The quest mode's state record back to its start values.
void init_journey_data();
// Releases the quest mode's screen resources (none are made yet).
void cleanup_journey_mode();
