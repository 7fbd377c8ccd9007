// One effect tick of 10,000 particles: each tick updates 10,000 (velocity by acceleration,
// position by velocity, jitter, AGE), kills all 10,000 by age and spawns 10,000 new ones (box,
// sphere and range draws). The baseline is a plain loop over an array of structs doing the same
// arithmetic and drawing the same random numbers. frame_share is the tick's share of 16.7 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "kernel/main.h"
#include "pfx/compile.h"
#include "pfx/emitter.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/os/CRand.h"

namespace {

constexpr s32 kParticles = 10000;

// What an effect's process does around its routine, on a bare instance.
void bare_tick(pfx_instance* i) {
    pfx_frame_begin(i);
    pfx_run_steps(i);
    pfx_frame_end(i);
}

void build(pfx_instance* i) {
    pfxvm_spawn_box(&i->spawn, PFXRF_POSITION, -1, 0, -1, 2, 1, 2);
    pfxvm_spawn_sphere(&i->spawn, PFXPP_VELOCITY, 0, 0.1f, 0, 0.01f, 0.05f, 0);
    pfxvm_spawn_line_1f(i, PFXPP_AGE, 0.0f, 0.25f);
    pfxvm_spawn_point_color(&i->spawn, PFXRF_COLOR, 255, 128, 64, 255);
    pfxvm_update_add(&i->program, PFXPP_VELOCITY, PFXEF_ACCEL);
    pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_copy(&i->program, PFXRF_COLOR);
    pfx_update_insn& j = i->program.update_insns[i->program.update_count++];
    j = {};
    j.op = PFX_UPDATE_JITTER;
    j.field = PFXRF_POSITION;
    j.w[0].f = j.w[1].f = j.w[2].f = 0.01f;
    pfxvm_kill_on_age(&i->program, 0.5f); // everything born last tick dies this tick
}

void finish(benchmark::State& state) {
    state.counters["particles"] = kParticles;
}

void BM_PfxTick10000(benchmark::State& state) {
    game_speed = 1.0f;
    crt_srand(1);
    static pfx_instance inst;
    pfxvm_init(&inst);
    inst.render_mask = 0x12;
    inst.prop_mask = PFXPM_VELOCITY | PFXPM_AGE;
    inst.capacity = kParticles;
    build(&inst);
    std::vector<u8> memory(pfx_particle_memory_size(&inst));
    pfx_particle_memory_layout(&inst, memory.data());
    pfxvm_compile(&inst);
    inst.spawn.birth_rate = kParticles;
    bare_tick(&inst); // fills the effect
    for (auto _ : state) {
        bare_tick(&inst);
        benchmark::DoNotOptimize(inst.live_count);
    }
    if (inst.live_count != kParticles) state.SkipWithError("not a full effect");
    finish(state);
}
BENCHMARK(BM_PfxTick10000)->Unit(benchmark::kMicrosecond);

struct Plain {
    f32 pos[3];
    u8 rgba[4];
    f32 vel[3];
    f32 age;
};

f32 unit() {
    return static_cast<f32>(crt_rand()) / 32767.0f;
}

void BM_PlainLoop10000(benchmark::State& state) {
    crt_srand(1);
    std::vector<Plain> p(kParticles), q(kParticles);
    s32 live = 0;
    const f32 accel[3] = {0, -0.003f, 0};
    auto spawn = [&] {
        while (live < kParticles) {
            Plain& n = p[live++];
            for (int c = 0; c < 3; ++c)
                n.pos[c] = -1 + 2 * unit();
            const f32 r = 0.01f + 0.04f * unit();
            f32 d[3];
            for (f32& x : d)
                x = 2 * unit() - 1;
            const f32 inv = r / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int c = 0; c < 3; ++c)
                n.vel[c] = d[c] * inv;
            n.age = 0.25f * unit();
            n.rgba[0] = 255, n.rgba[1] = 128, n.rgba[2] = 64, n.rgba[3] = 255;
        }
    };
    spawn();
    for (auto _ : state) {
        for (s32 i = 0; i < live; ++i) {
            for (int c = 0; c < 3; ++c)
                p[i].vel[c] += accel[c];
            for (int c = 0; c < 3; ++c)
                q[i].pos[c] = p[i].pos[c] + p[i].vel[c];
            for (int c = 0; c < 3; ++c)
                q[i].pos[c] += -0.005f + 0.01f * unit();
            p[i].age += 1.0f;
        }
        for (s32 i = 0; i < live;) {
            if (p[i].age > 0.5f)
                p[i] = p[--live];
            else
                ++i;
        }
        spawn();
        benchmark::DoNotOptimize(p.data());
    }
    finish(state);
}
BENCHMARK(BM_PlainLoop10000)->Unit(benchmark::kMicrosecond);

} // namespace
