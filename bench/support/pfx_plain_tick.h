#pragma once
// The effect walks' baseline: the particle engine's own tick of an instance whose only step moves
// each position by its velocity, timed frame by frame.
#include "pfx/qx_particle.h"
#include "pfx/vm_update.h"

#include <benchmark/benchmark.h>

namespace benchkit {

inline void time_plain_engine_ticks(benchmark::State& state, pfx_instance* inst) {
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    inst->spawn.birth_rate = 0;
    for (auto _ : state) {
        pfx_frame_begin(inst);
        pfx_run_steps(inst);
        pfx_frame_end(inst);
        benchmark::DoNotOptimize(inst->live_count);
    }
}

} // namespace benchkit
