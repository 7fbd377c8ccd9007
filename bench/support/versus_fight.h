#pragma once
// The fight benchmarks' start-up: the built disc headless, a versus round of two fighters with
// idle pads, run until the fight is on. Aborts when any step fails.
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "kernel/main.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "rig/plyr.h"

#include <cstdlib>

namespace benchkit {

// side_state: 3 for both players on their pads, 0 for both computer-controlled. arena: a row of
// the arena table, or -1 for the arena the cycle gives.
inline void start_versus_fight(s32 fighter1, s32 fighter2, u32 side_state, s32 arena = -1) {
    if (!host::video_open({.headless = true})) std::abort();
    dvd::disc_set_root(host::executable_dir() + "/../disc");
    OSSettingsSetLanguage(OS_LANG_ENGLISH);
    if (!pad_test_set_script("0 0 -\n0 1 -\n") || game_startup() != 1) std::abort();
    p1_char = fighter1;
    p2_char = fighter2;
    set_mode_of_play(MODE_VERSUS);
    num_plyrs = 2;
    p1_state = p2_state = side_state;
    game_settings.round_time = 99;
    force_bgnd_num = arena;
    gamelogic_jump(0, p_gamelogic);
    for (s32 i = 0; i < 4000 && fight_on != 1; ++i)
        main_loop_pass();
    if (fight_on != 1) std::abort();
}

} // namespace benchkit
