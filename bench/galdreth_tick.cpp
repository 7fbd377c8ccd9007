// One main-loop tick (the processes' walk: dispatch and the effects' CPU side, drawing off) of
// two finishing moves held at their busiest frames, beside the plain mid-round fight tick in the
// same run: fighter 2's soul loop at frame 700 and fighter 10's current at frame 260. Each move
// is held there by setting both fighters' animations back whenever they run 10 frames past it.
// The goal: each move's tick at most 2x the plain one.
#include "fight/game.h"
#include "finishing/galdreth.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "support/versus_fight.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

qxpdata_anim* body_of(qxpdata_plyr* r) {
    qxproc* p = r ? reinterpret_cast<qxproc*>(qxitem_get(&r->body_anim)) : nullptr;
    return p ? reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p)) : nullptr;
}

void tick() {
    ++exec_tick_ctr;
    ++game_tick_ctr;
    qxproc_dispatch();
}

// A versus round of fighters 2 and 10 (the game starts once per process). Each stage goes on
// from the last: the plain round, then player 1 (fighter 2) sent into his finishing move, then
// player 2 (fighter 10) into his, each played up to its frame and held there.
struct Scene {
    f32 hold = -1.0f;
    qxpdata_plyr* attacker = nullptr;
    Scene() {
        benchkit::start_versus_fight(2, 10, 3);
        for (s32 i = 0; i < 60; ++i) main_loop_pass();
    }
    void enter(qxpdata_plyr* who, qxproc* proc, f32 frame) {
        attacker = who;
        hold = -1.0f;
        f_galdreth_finished = 0;
        xfer_proc(proc, start_galdreth);
        for (s32 i = 0; i < 3000; ++i) {
            main_loop_pass();
            qxpdata_anim* a = body_of(who);
            if (game_state == GALDRETH_GAME_STATE && who->own_anims[GALDRETH_FIRST_ANIM] && a &&
                a->cur.anim == who->own_anims[GALDRETH_FIRST_ANIM] && a->cur.frame >= frame)
                break;
        }
        hold = frame;
    }
    void step() {
        tick();
        qxpdata_anim* a = body_of(attacker);
        if (hold < 0.0f || !a || a->cur.frame < hold + 10.0f) return;
        a->cur.frame -= 10.0f;
        if (qxpdata_anim* v = body_of(attacker->his_pdata)) v->cur.frame -= 10.0f;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_MidRoundTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_MidRoundTick)->Unit(benchmark::kMicrosecond);

void BM_Fighter2SoulLoopTick(benchmark::State& state) {
    Scene& s = scene();
    s.enter(p1_pdata, p1_proc, 700.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter2SoulLoopTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Fighter10CurrentTick(benchmark::State& state) {
    Scene& s = scene();
    s.enter(p2_pdata, p2_proc, 260.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter10CurrentTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
