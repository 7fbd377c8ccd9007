// One tick of a fight's processes mid-round on the built-in disc, drawing off: both fighters'
// main and auxiliary processes, the force pushes, the arena bounds, the wall monitor, the
// collision update, the life bars and the top process's clock, with the rig's animation
// processes. The baseline is the same tick with the rig's processes alone (every other process
// parked). The goal: the fight's own share at most 1% of the 16.7 ms frame.
#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "rig/anim_proc.h"
#include "support/versus_fight.h"
#include "rig/plyr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// A versus round of fighters 0 and 1 being fought, both players idle on their pads.
struct Fight {
    Fight() {
        benchkit::start_versus_fight(0, 1, 3);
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
