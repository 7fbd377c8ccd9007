// One tick of the bones process over two fighters of 94 bones (the built disc's fighter model,
// posed away from its bind pose), against the 16.7 ms of a 60 Hz frame: counter frame_share is
// the tick's share of the frame. Arg 1 also keeps every bone's world matrix and velocity.
#include "rig/bone_hierarchy.h"
#include "support/fighters.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BonesTickTwoFighters(benchmark::State& state) {
    benchkit::PosedFighters* f = benchkit::posed_fighters(state, [](qxobj*) { return true; });
    if (!f) return;
    const u8 flags = state.range(0) ? BONE_WORLD_CURRENT | BONE_TRACK_VELOCITY : 0;
    for (qxobj* o : f->obj)
        for (s32 i = 0; i < o->num_bones; ++i)
            o->bones[i].flags = u8((o->bones[i].flags & BONE_CLOTH) | flags);
    benchkit::report_frame_share(
        state, benchkit::time_ticks(
                   state, [] {}, [] { benchmark::DoNotOptimize(p_bone_hierarchy()); }));
}
BENCHMARK(BM_BonesTickTwoFighters)->Arg(0)->Arg(1)->UseRealTime();

} // namespace
