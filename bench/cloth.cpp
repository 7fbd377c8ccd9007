// One tick of the cloth process over two fighters with 36 simulated cloth bones each (the
// built disc's fighter model with the robe set-up: 7 cylinders, extra points, offsets), the
// figures swaying so that the cloth keeps moving, against the 16.7 ms of a 60 Hz frame:
// counter frame_share is the tick's share of the frame (the goal: below 0.02).
#include "rig/bone_hierarchy.h"
#include "rig/cloth.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"
#include "support/fighters.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

bool ready_cloth(qxobj* o) {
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
}

void BM_ClothTickTwoFighters(benchmark::State& state) {
    benchkit::PosedFighters* f = benchkit::posed_fighters(state, ready_cloth);
    if (!f) return;
    s32 tick = 0;
    const auto sway = [&] {
        const f32 x = 0.05f * std::sin(0.2f * f32(tick++));
        for (qxobj* o : f->obj) {
            o->pos.x = x;
            RwFrameGetMatrix(o->frame)->pos.x = x;
        }
    };
    benchkit::report_frame_share(
        state, benchkit::time_ticks(state, sway, [] { benchmark::DoNotOptimize(p_cloth()); }));
}
BENCHMARK(BM_ClothTickTwoFighters)->UseRealTime();

} // namespace
