// One tick of the blood dripping's hand walk over its 500 drops (row 7: fixed velocities, gravity
// by age, colour by whole age, the floor test for every drop) against the engine's plain tick
// of the same instance: an update program moving position by velocity, and AGE. The drops fly
// high over the floor and the game speed is small, so none lands or dies while it runs.
// Goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/yzu.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_update.h"
#include "support/pfx_plain_tick.h"

namespace {

const pfx_template& kRow = pfx_yzu_table[YZU_BLOOD_DRIPPING];

// A full effect of the row, every drop flying, spread out high above the floor.
void fill(pfx_instance* i, std::vector<u8>* memory) {
    pfxvm_init(i);
    i->render_mask = kRow.render_mask;
    i->prop_mask = kRow.prop_mask | PFXPM_VELOCITY; // the engine's tick moves by velocity
    i->capacity = kRow.capacity;
    memory->assign(pfx_particle_memory_size(i), 0);
    pfx_particle_memory_layout(i, memory->data());
    i->live_count = kRow.capacity;
    for (s32 f = 0; f < 3; ++f) {
        u8* pos = pfx_get_field(i, f, PFXRF_POSITION);
        for (s32 k = 0; k < kRow.capacity; ++k) {
            f32* p = pfx_f32_at(pos, i->frames[0].stride, k);
            p[0] = 0.01f * f32(k % 20), p[1] = 100.0f, p[2] = 0.01f * f32(k / 20);
        }
    }
    for (s32 k = 0; k < kRow.capacity; ++k) {
        pfx_f32_at(pfx_get_field(i, -2, PFXPP_VELOCITY), i->prop_stride, k)[1] = -0.01f;
        *pfx_f32_at(pfx_get_field(i, -2, PFXPP_AGE), i->prop_stride, k) = f32(1 + k % 200);
    }
}

void BM_DrippingHandWalk500(benchmark::State& state) {
    game_speed = 1e-4f;
    sgenrand(1);
    static qxobj owner{};
    owner.header.vtbl = &vtbl_qxobj;
    owner.header.instance = 1;
    owner.pos = {0.0f, 1.0f, 0.0f};
    static pfx effect{};
    std::vector<u8> memory;
    fill(&effect.instance, &memory);
    std::vector<u32> colours(u32(kRow.lifetime), 0xFF0000FFu);
    std::vector<RwV3d> velocities(u32(kRow.capacity), RwV3d{0.001f, 0.002f, -0.001f});
    pfx_user_item_set(&effect, YZU_OBJ, &owner.header);
    effect.user[YZU_LIFE].i = kRow.lifetime;
    effect.user[YZU_BONE].i = -1;
    effect.user[YZU_SPLAT].i = yzu_splat_row(kRow);
    effect.user[YZU_GRAVITY].f = -0.003f;
    effect.user[YZU_COLOURS].p = colours.data();
    effect.user[YZU_VECTORS].p = velocities.data();
    effect.instance.spawn.birth_rate = kRow.birth_rate;
    apfx = &effect;
    for (auto _ : state) {
        pfx_frame_begin(&effect.instance);
        benchmark::DoNotOptimize(p_qxpfx_sweatblood_pfx_trail());
        pfx_frame_end(&effect.instance);
    }
    apfx = nullptr;
    if (effect.instance.live_count != kRow.capacity) state.SkipWithError("drops died");
    state.counters["particles"] = kRow.capacity;
}
BENCHMARK(BM_DrippingHandWalk500)->Unit(benchmark::kMicrosecond);

void BM_EnginePlainTick500(benchmark::State& state) {
    game_speed = 1e-4f;
    static pfx_instance inst;
    std::vector<u8> memory;
    fill(&inst, &memory);
    benchkit::time_plain_engine_ticks(state, &inst);
    if (inst.live_count != kRow.capacity) state.SkipWithError("particles died");
    state.counters["particles"] = kRow.capacity;
}
BENCHMARK(BM_EnginePlainTick500)->Unit(benchmark::kMicrosecond);

} // namespace
