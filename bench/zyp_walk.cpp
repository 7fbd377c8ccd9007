// One tick of the portal embers' hand walk over 10,000 live particles (move by velocity, age,
// size and colour from the per-age tables, the eight lamps' birth draws) against the engine's
// plain tick of the same instance: an update program moving position by velocity, and AGE. The
// game speed is small so that no particle dies while the benchmark runs. Goal: at most 1.0x.
#include <benchmark/benchmark.h>

#include <vector>

#include "effects/zyp.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_update.h"
#include "support/pfx_plain_tick.h"

namespace {

constexpr s32 kParticles = 10000;

// A full effect of the embers' row, its particles still young, spread out and drifting.
void fill(pfx_instance* i, std::vector<u8>* memory) {
    const pfx_template& row = truv_pfx_table[TRUV_EMBER_PORTAL];
    pfxvm_init(i);
    i->render_mask = row.render_mask;
    i->prop_mask = row.prop_mask;
    i->capacity = kParticles;
    memory->assign(pfx_particle_memory_size(i), 0);
    pfx_particle_memory_layout(i, memory->data());
    i->live_count = kParticles;
    for (s32 f = 0; f < 3; ++f) {
        u8* pos = pfx_get_field(i, f, PFXRF_POSITION);
        for (s32 k = 0; k < kParticles; ++k) {
            f32* p = pfx_f32_at(pos, i->frames[0].stride, k);
            p[0] = f32(k % 100), p[1] = 1.5f, p[2] = f32(k / 100);
        }
    }
    for (s32 k = 0; k < kParticles; ++k) {
        pfx_f32_at(pfx_get_field(i, -2, PFXPP_VELOCITY), i->prop_stride, k)[2] = -0.03f;
        *pfx_f32_at(pfx_get_field(i, -2, PFXPP_AGE), i->prop_stride, k) = f32(k % 50);
    }
}

void BM_EmberHandWalk10000(benchmark::State& state) {
    game_speed = 1e-4f;
    sgenrand(1);
    static pfx effect{};
    std::vector<u8> memory;
    fill(&effect.instance, &memory);
    qxpfx_spawnupdate_ember_portal(&effect.instance);
    apfx = &effect;
    for (auto _ : state) {
        pfx_frame_begin(&effect.instance);
        benchmark::DoNotOptimize(pfx_ember_run());
        pfx_frame_end(&effect.instance);
    }
    apfx = nullptr;
    if (effect.instance.live_count != kParticles) state.SkipWithError("particles died");
    state.counters["particles"] = kParticles;
}
BENCHMARK(BM_EmberHandWalk10000)->Unit(benchmark::kMicrosecond);

void BM_EnginePlainTick10000(benchmark::State& state) {
    game_speed = 1e-4f;
    static pfx_instance inst;
    std::vector<u8> memory;
    fill(&inst, &memory);
    benchkit::time_plain_engine_ticks(state, &inst);
    if (inst.live_count != kParticles) state.SkipWithError("particles died");
    state.counters["particles"] = kParticles;
}
BENCHMARK(BM_EnginePlainTick10000)->Unit(benchmark::kMicrosecond);

} // namespace
