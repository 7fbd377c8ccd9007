// One tick of the cloth process over two fighters with 36 simulated cloth bones each (the
// built disc's fighter model with the robe set-up: 7 cylinders, extra points, offsets), the
// figures swaying so that the cloth keeps moving, against the 16.7 ms of a 60 Hz frame:
// counter frame_share is the tick's share of the frame (the goal: below 0.02).
#include "rig/cloth.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"
#include "support/fighters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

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
    cloth_qxobj_list = nullptr;
    f.ok = benchkit::start_posed_fighters(f.ste, f.obj, [](qxobj* o) {
        update_bone_hierarchy(o);
        start_cloth_bones(o);
        update_bone_hierarchy(o);
        if (o->num_cloth_bones != 36) return false;
        // The set-up with the most colliders on 35 strands, and the 36th bone.
        plyr_obj = o;
        start_yrvankazdel_bones();
        const cloth_bone_row last = {36, {0.0f, 0.3f, 0.4f, 0.1f, 0.4f, 0.0f, 0.0f, 0.39f}, 0};
        cloth_bones_init_by_tbl(o, &last, 1);
        plyr_obj = nullptr;
        return true;
    });
    return f;
}

void BM_ClothTickTwoFighters(benchmark::State& state) {
    fighters& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighters");
        return;
    }
    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    s32 tick = 0;
    for (auto _ : state) {
        const f32 x = 0.05f * std::sin(0.2f * f32(tick++));
        for (qxobj* o : f.obj) {
            o->pos.x = x;
            RwFrameGetMatrix(o->frame)->pos.x = x;
        }
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(p_cloth());
        spent += clock::now() - t0;
    }
    benchkit::report_frame_share(state, spent);
}
BENCHMARK(BM_ClothTickTwoFighters)->UseRealTime();

} // namespace
