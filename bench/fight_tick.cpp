// One tick of a fight's processes mid-round on the built-in disc, drawing off: both fighters'
// main and auxiliary processes, the force pushes, the arena bounds, the wall monitor, the
// collision update, the life bars and the top process's clock, with the rig's animation
// processes. The baseline is the same tick with the rig's processes alone (every other process
// parked). The goal: the fight's own share at most 1% of the 16.7 ms frame.
#include "fight/game.h"
#include "frontend/fight_least.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A versus round of fighters 0 and 1 being fought, both players idle on their pads.
struct Fight {
    Fight() {
        if (!host::video_open({.headless = true})) std::abort();
        dvd::disc_set_root(host::executable_dir() + "/../disc");
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        if (!pad_test_set_script("0 0 -\n0 1 -\n") || game_startup() != 1) std::abort();
        p1_char = 0;
        p2_char = 1;
        set_mode_of_play(MODE_VERSUS);
        num_plyrs = 2;
        p1_state = p2_state = 3;
        game_settings.round_time = 99;
        gamelogic_jump(0, p_gamelogic);
        for (s32 i = 0; i < 4000 && fight_on != 1; ++i) main_loop_pass();
        if (fight_on != 1) std::abort();
        for (s32 i = 0; i < 60; ++i) main_loop_pass();
    }
    // One walk of the processes: the tick without the frame's drawing.
    void tick() {
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
    }
    // Everything but the animation processes parked: what the rig costs on its own.
    void rig_alone() {
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            auto* p = reinterpret_cast<qxproc*>(n->object);
            if (p->pid != PID_ANIM) xfer_proc(p, p_idle);
        }
    }
};

Fight& fight() {
    static Fight f;
    return f;
}

void BM_FightTick(benchmark::State& state) {
    Fight& f = fight();
    for (auto _ : state) f.tick();
}
BENCHMARK(BM_FightTick)->Unit(benchmark::kMicrosecond);

void BM_RigAloneTick(benchmark::State& state) {
    Fight& f = fight();
    f.rig_alone();
    for (auto _ : state) f.tick();
}
BENCHMARK(BM_RigAloneTick)->Unit(benchmark::kMicrosecond);

} // namespace
