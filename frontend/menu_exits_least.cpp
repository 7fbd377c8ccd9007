#include "frontend/menu_exits_least.h"

#include "kernel/main.h"
#include "kernel/qx_proc.h"

namespace {
constexpr s32 GAME_STATE_MODE_SELECT = 11;
} // namespace

s32 journey_first_training_done = 0;
u32 journey_profile_saves = 0;

f32 p_mode_select() {
    set_game_state(GAME_STATE_MODE_SELECT);
    for (;;) qxproc_sleep(60.0f);
}

s32 journey_first_training_complete() {
    return journey_first_training_done;
}

void journey_save_profile() {
    ++journey_profile_saves;
}
