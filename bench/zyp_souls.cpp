// One tick of the palaces' souls at their full counts: arena 12's high and low souls (30 each)
// with their two tails (500 each), arena 13's flying and orbiting souls (100 each) with their
// two tails (500 each), against the same particle counts run by the engine's plain tick (an
// update program moving position by velocity). The game speed is small so that no soul or tail
// dies and none is born while the benchmark runs. Goal: within 2x of the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_souls.h"
#include "fight/game.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "pfx/qx_particle.h"
#include "support/pfx_plain_tick.h"

namespace {

struct member {
    s32 row;
    f32 (*run)();
    qxitem* handle; // the souls' record, read by their tails
    s32 life;       // tails: their tail life
};

struct effect {
    pfx record{};
    std::vector<u8> memory;
};

// An effect of the row, full, its particles young and spread over the far end of their flight.
void fill(effect* e, const member& m) {
    pfx_instance* i = &e->record.instance;
    const pfx_template& row = truv_pfx_table[m.row];
    pfxvm_init(i);
    i->render_mask = row.render_mask;
    i->prop_mask = row.prop_mask;
    i->capacity = row.capacity;
    if (row.builder) row.builder(i);
    e->memory.assign(pfx_particle_memory_size(i), 0);
    pfx_particle_memory_layout(i, e->memory.data());
    i->live_count = i->capacity;
    e->record.header.vtbl = &vtbl_pfx;
    e->record.header.instance = 1;
    e->record.user[SOUL_TAIL_LIFE].i = m.life;
    u8* vel = pfx_get_field(i, -2, PFXPP_VELOCITY);
    u8* age = pfx_get_field(i, -2, PFXPP_AGE);
    u8* dist = pfx_get_field(i, -2, PFXPP_FLOAT5);
    for (s32 f = 0; f < 3; ++f) {
        u8* pos = pfx_get_field(i, f, PFXRF_POSITION);
        for (s32 k = 0; k < i->capacity; ++k) {
            f32* p = pfx_f32_at(pos, i->frames[0].stride, k);
            p[0] = f32(k % 10), p[1] = 2.0f, p[2] = 50.0f + f32(k / 10);
        }
    }
    for (s32 k = 0; k < i->capacity; ++k) {
        if (vel) {
            f32* v = pfx_f32_at(vel, i->prop_stride, k);
            v[0] = -0.5f, v[1] = 30.0f, v[2] = 200.0f + f32(k);
        }
        if (age) *pfx_f32_at(age, i->prop_stride, k) = f32(k % 10);
        if (dist) *pfx_f32_at(dist, i->prop_stride, k) = 200.0f;
    }
    if (m.handle) qxitem_set(m.handle, &e->record.header);
}

void tick(const std::vector<std::unique_ptr<effect>>& effects, const std::vector<member>& members) {
    for (size_t k = 0; k < effects.size(); ++k) {
        pfx* e = &effects[k]->record;
        apfx = e;
        pfx_frame_begin(&e->instance);
        benchmark::DoNotOptimize(members[k].run());
        pfx_frame_end(&e->instance);
    }
    apfx = nullptr;
}

void run_souls(benchmark::State& state, const std::vector<member>& members) {
    game_speed = 1e-6f;
    f_load_finished = 0;
    sgenrand(1);
    build_sine_table();
    std::vector<std::unique_ptr<effect>> effects;
    s32 total = 0;
    for (const member& m : members) {
        effects.push_back(std::make_unique<effect>());
        fill(effects.back().get(), m);
        total += effects.back()->record.instance.live_count;
    }
    for (auto _ : state) tick(effects, members);
    s32 after = 0;
    for (const auto& e : effects) after += e->record.instance.live_count;
    if (after != total) state.SkipWithError("particles died or were born");
    for (const member& m : members)
        if (m.handle) qxitem_clear(m.handle);
    state.counters["particles"] = total;
}

// The baseline: instances of a plain moving particle with the same counts.
void run_plain(benchmark::State& state, const std::vector<s32>& counts) {
    game_speed = 1e-6f;
    std::vector<std::unique_ptr<pfx_instance>> insts;
    std::vector<std::vector<u8>> memory(counts.size());
    s32 total = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        insts.push_back(std::make_unique<pfx_instance>());
        pfx_instance* i = insts.back().get();
        pfxvm_init(i);
        i->render_mask = 0x32;
        i->prop_mask = 0x3;
        i->capacity = counts[k];
        memory[k].assign(pfx_particle_memory_size(i), 0);
        pfx_particle_memory_layout(i, memory[k].data());
        i->live_count = counts[k];
        pfxvm_update_add(&i->program, PFXRF_POSITION, PFXPP_VELOCITY);
        i->spawn.birth_rate = 0;
        total += counts[k];
    }
    for (auto _ : state)
        for (auto& i : insts) {
            pfx_frame_begin(i.get());
            pfx_run_steps(i.get());
            pfx_frame_end(i.get());
            benchmark::DoNotOptimize(i->live_count);
        }
    state.counters["particles"] = total;
}

void BM_PalaceGroundsSoulsTick(benchmark::State& state) {
    run_souls(state, {{TRUV_SOUL_FLYING_HIGH, pfx_high_flying_soul_run, &high_flying_soul_process, 0},
                      {TRUV_SOUL_FLYING_LOW, pfx_low_flying_soul_run, &flying_soul_process, 0},
                      {TRUV_YRVAN_ENTRANCE_SOUL_TAIL, pfx_high_flying_soul_tail_run, nullptr, 10},
                      {TRUV_YRVAN_ENTRANCE_SOUL_TAIL, pfx_low_flying_soul_tail_run, nullptr, 10}});
}
BENCHMARK(BM_PalaceGroundsSoulsTick)->Unit(benchmark::kMicrosecond);

void BM_PalaceGroundsPlainTick(benchmark::State& state) {
    run_plain(state, {30, 30, 500, 500});
}
BENCHMARK(BM_PalaceGroundsPlainTick)->Unit(benchmark::kMicrosecond);

void BM_PalaceSoulsTick(benchmark::State& state) {
    run_souls(state, {{TRUV_SOUL_FLYING, pfx_flying_soul_run, &flying_soul_process, 0},
                      {TRUV_SOUL_ORBITING, pfx_orbiting_soul_run, &orbiting_soul_process, 0},
                      {TRUV_SOUL_TAIL, pfx_flying_soul_tail_run, nullptr, 15},
                      {TRUV_SOUL_TAIL, pfx_orbiting_soul_tail_run, nullptr, 15}});
}
BENCHMARK(BM_PalaceSoulsTick)->Unit(benchmark::kMicrosecond);

void BM_PalacePlainTick(benchmark::State& state) {
    run_plain(state, {100, 100, 500, 500});
}
BENCHMARK(BM_PalacePlainTick)->Unit(benchmark::kMicrosecond);

} // namespace
