// One tick of the bones process over two fighters of 94 bones (the built disc's fighter model,
// posed away from its bind pose), against the 16.7 ms of a 60 Hz frame: counter frame_share is
// the tick's share of the frame. Arg 1 also keeps every bone's world matrix and velocity.
#include "support/fighters.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

struct fighters {
    section_table_entry ste{};
    qxobj* obj[2] = {};
    bool ok = false;
};

fighters& setup() {
    static fighters f;
    static bool made = false;
    if (made) return f;
    made = true;
    f.ok = benchkit::start_posed_fighters(f.ste, f.obj, [](qxobj*) { return true; });
    return f;
}

void BM_BonesTickTwoFighters(benchmark::State& state) {
    fighters& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighters");
        return;
    }
    const u8 flags = state.range(0) ? BONE_WORLD_CURRENT | BONE_TRACK_VELOCITY : 0;
    for (qxobj* o : f.obj)
        for (s32 i = 0; i < o->num_bones; ++i)
            o->bones[i].flags = u8((o->bones[i].flags & BONE_CLOTH) | flags);
    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(p_bone_hierarchy());
        spent += clock::now() - t0;
    }
    benchkit::report_frame_share(state, spent);
}
BENCHMARK(BM_BonesTickTwoFighters)->Arg(0)->Arg(1)->UseRealTime();

} // namespace
