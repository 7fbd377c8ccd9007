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
