// One tick of both computer fighters' watcher chains, run through their auxiliary processes in a
// live versus round on the built-in disc. The baseline is the same dispatch with an empty watcher
// in the auxiliary processes. Every other process is held (the main processes at a routine that
// only sleeps, so the chain sees a live fighter), and each tick starts from the same footing: the
// main processes back at the hold, the computer records and the state words as they were. The goal:
// the watchers at most 0.5% of the 16.7 ms frame.
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "frontend/fight_screens.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "opponent/ai.h"
#include "persist/settings.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/host/HostVideo.h"
#include "platform/os/OSSettings.h"
#include "platform/pad/PadHost.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "support/versus_fight.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

f32 hold() {
    return 1.0f;
}
f32 empty_watcher() {
    return 1.0f;
}

struct Fight {
    qxproc* aux[2] = {};
    // What a tick's decisions change, put back before the next.
    DroneAI rec[2];
    u32 state[2] = {}, secondary[2] = {};
    static bool free(const qxpdata_plyr* r) {
        return (r->state & STATE_BUSY) == 0 && r->joy_disabled_until <= game_tick_ctr &&
               r->move_locked == 0;
    }
    Fight() {
        benchkit::start_versus_fight(0, 3, 0); // both sides computer-controlled
        // Into the fight proper: both computers close in and trade blows for a while, then a
        // tick where both are free to decide (a busy fighter's chain stops at its first check).
        for (s32 i = 0; i < 300; ++i)
            main_loop_pass();
        for (s32 i = 0; i < 6000 && !(free(p1_pdata) && free(p2_pdata)); ++i)
            main_loop_pass();
        if (!free(p1_pdata) || !free(p2_pdata)) std::abort();
        if (!p1_pdata->computer_controlled || !p2_pdata->computer_controlled) std::abort();
        aux[0] = find_qxproc_pid(PID_PLYR1_AUX);
        aux[1] = find_qxproc_pid(PID_PLYR2_AUX);
        if (!aux[0] || !aux[1]) std::abort();
        for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
            auto* p = reinterpret_cast<qxproc*>(n->object);
            if (p != aux[0] && p != aux[1]) xfer_proc(p, p_idle);
        }
        rec[0] = g_DroneAI1;
        rec[1] = g_DroneAI2;
        state[0] = p1_pdata->state, state[1] = p2_pdata->state;
        secondary[0] = p1_pdata->secondary_state, secondary[1] = p2_pdata->secondary_state;
    }
    void tick() {
        xfer_proc(p1_proc, hold);
        xfer_proc(p2_proc, hold);
        g_DroneAI1 = rec[0];
        g_DroneAI2 = rec[1];
        p1_pdata->state = state[0], p2_pdata->state = state[1];
        p1_pdata->secondary_state = secondary[0], p2_pdata->secondary_state = secondary[1];
        ++exec_tick_ctr;
        ++game_tick_ctr;
        qxproc_dispatch();
    }
    void watchers(qxproc_code code) {
        for (qxproc* p : aux)
            xfer_proc(p, code);
    }
};

Fight& fight() {
    static Fight f;
    return f;
}

void BM_DroneWatchersTick(benchmark::State& state) {
    Fight& f = fight();
    f.watchers(p_plyr_aux2);
    for (auto _ : state)
        f.tick();
}
BENCHMARK(BM_DroneWatchersTick)->Unit(benchmark::kMicrosecond);

void BM_EmptyWatcherTick(benchmark::State& state) {
    Fight& f = fight();
    f.watchers(empty_watcher);
    for (auto _ : state)
        f.tick();
}
BENCHMARK(BM_EmptyWatcherTick)->Unit(benchmark::kMicrosecond);

} // namespace
