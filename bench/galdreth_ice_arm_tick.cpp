// One main-loop tick of fighter 11's move at its shatter (her animation 36 at frame 27, the
// victim's pieces flying, the frozen copy left) and of fighter 6's at frame 781 (the spat chunks
// and four gushers), beside the plain mid-round tick of the same round. The goal: each move's
// tick at most 2x the plain one.
#include "bench/support/galdreth_scene.h"

#include <benchmark/benchmark.h>

namespace {

benchkit::galdreth_scene& scene() {
    static benchkit::galdreth_scene s(11, 6);
    return s;
}

void BM_MidRoundTick(benchmark::State& state) {
    auto& s = scene();
    for (auto _ : state) s.step();
}
BENCHMARK(BM_MidRoundTick)->Unit(benchmark::kMicrosecond);

void BM_Fighter11ShatterTick(benchmark::State& state) {
    auto& s = scene();
    s.enter(p1_pdata, p1_proc, 36, 27.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter11ShatterTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_Fighter6SpitTick(benchmark::State& state) {
    auto& s = scene();
    s.enter(p2_pdata, p2_proc, GALDRETH_FIRST_ANIM, 781.0f);
    for (auto _ : state) s.step();
}
BENCHMARK(BM_Fighter6SpitTick)->Unit(benchmark::kMicrosecond)->Iterations(2000);

} // namespace
