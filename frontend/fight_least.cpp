#include "frontend/fight_least.h"

#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "frontend/pselect.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

namespace {

[[noreturn]] void sleep_in_state(s32 state) {
    set_game_state(state);
    for (;;) qxproc_sleep(60.0f);
}

} // namespace

f32 p_champion_screen() {
    sleep_in_state(GAME_STATE_CHAMPION);
}

f32 journey_fight_over() {
    sleep_in_state(GAME_STATE_PSELECT);
}

// The mini-games end at once; a quest trial that is one counts as played.
f32 p_hagvorn_gamelogic() {
    journey_data.fight_flags &= ~(JOURNEY_STRENGTH_TEST | JOURNEY_SHELL_GAME);
    gamelogic_jump(0, p_gamelogic);
    return 1.0f;
}

f32 p_lirvask_gamelogic() {
    journey_data.fight_flags &= ~(JOURNEY_STRENGTH_TEST | JOURNEY_SHELL_GAME);
    gamelogic_jump(0, p_gamelogic);
    return 1.0f;
}

void init_journey_trial() {}
void prewake_journey_mode(qxproc*) {}
void postsleep_journey_mode(qxproc*) {}
void journey_start_trial() {}
void journey_run_setup_script(s32) {}

// A knock-out trial: the round is decided when a life runs out.
s32 journey_check_trial_state() {
    return p2_life == 0.0f ? 1 : p1_life == 0.0f ? 2 : 0;
}

s32 journey_drone_wins_needed(s32) {
    return 1;
}

void journey_reset_trial_state(s32) {}
void journey_announce_success(s32) {}
void do_journey_trial_success() {}

s32 journey_failure_leaves = 1;

s32 do_journey_trial_failure() {
    return journey_failure_leaves;
}
