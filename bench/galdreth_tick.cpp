// One main-loop tick (the processes' walk: dispatch and the effects' CPU side, drawing off) of
// two finishing moves held at their busiest frames, beside the plain mid-round fight tick in the
// same run: fighter 2's soul loop at frame 700 and fighter 10's current at frame 260. Each move
// is held there by setting both fighters' animations back whenever they run 10 frames past it.
// The goal: each move's tick at most 2x the plain one.
#include "bench/support/galdreth_scene.h"

#include <benchmark/benchmark.h>

namespace {

using Scene = benchkit::galdreth_scene;

Scene& scene() {
    static Scene s(2, 10);
    return s;
}

void BM_MidRoundTick(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_MidRoundTick)->Unit(benchmark::kMicrosecond);

void BM_Fighter2SoulLoopTick(benchmark::State& state) {
    Scene& s = scene();
    s.enter(p1_pdata, p1_proc, GALDRETH_FIRST_ANIM, 700.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter2SoulLoopTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Fighter10CurrentTick(benchmark::State& state) {
    Scene& s = scene();
    s.enter(p2_pdata, p2_proc, GALDRETH_FIRST_ANIM, 260.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter10CurrentTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
