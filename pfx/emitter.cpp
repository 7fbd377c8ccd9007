/*
 * Works out how many particles an effect bears in a step, writes them after its live ones and
 * tells the spawn callback which are new. The spawn block carries the fraction, the burst count
 * and the restart timer from step to step. The random helpers scale rand to 0 to 1 with both ends
 * included.
 */
#include "pfx/emitter.h"

#include <cmath>
#include <cstring>

#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "pfx/vm_spawn.h"
#include "platform/os/CRand.h"

namespace {

f32 rnd_unit() {
    return static_cast<f32>(crt_rand()) / 32767.0f;
}

} // namespace

// Takes the ends in either order: 5 and 2 with u = 0.25 give 2 + 3 * 0.25 = 2.75.
f32 rnd_between(f32 a, f32 b) {
    const f32 u = rnd_unit();
    return b > a ? a + (b - a) * u : b + (a - b) * u;
}

// The span counts both ends. For 2 to 4 it is 3, so u = 1 gives 5, which is cut back to 4.
void rnd_line_1i(s32 low, s32 high, s32* out) {
    const f32 span = static_cast<f32>(high - low + 1);
    const s32 v = low + f32_to_s32(span * rnd_unit());
    *out = v > high ? high : v; // rand 32767 gives u = 1
}

s32 rnd_int(s32 n) {
    return n > 0 ? crt_rand() % n : 0;
}

void rnd_sphere(f32 out[3], const f32 centre[3], f32 inner, f32 outer, s32 flag) {
    f32 radius;
    if (flag) {
        // Squaring u draws the radius towards inner: from 0 to 4, u = 0.5 gives 1 instead of 2.
        const f32 u = rnd_unit();
        radius = inner + u * u * (outer - inner);
    } else {
        radius = rnd_between(inner, outer);
    }
    f32 d[3];
    for (f32& c : d)
        c = 2.0f * rnd_unit() - 1.0f;
    // 2u - 1 is never 0 for an integer rand, so the length is never 0. The IEEE square root
    // gives the same bits on every host.
    const f32 inv = 1.0f / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i)
        out[i] = centre[i] + d[i] * inv * radius;
}

s32 pfx_emitter_get_birthcount(pfx_instance* inst, f32 speed) {
    pfx_spawn_block& s = inst->spawn;
    // A restart opens a new burst and draws the next period within restart_var of the base. With a
    // base of 0 the burst count is never reset here.
    if (s.restart_base != 0 && s.ticks_since_restart >= s.period) {
        s.ticks_since_restart = 0;
        s.births_since_restart = 0;
        rnd_line_1i(s.restart_base - s.restart_var, s.restart_base + s.restart_var, &s.period);
    }
    const f32 x = static_cast<f32>(s.birth_rate) * speed;
    s32 births = f32_to_s32(x);
    // Keeps the fraction for later steps: rate 1 at speed 0.25 bears one particle every fourth
    // step. Births refused below for room or limit are not carried over.
    s.carry += x - static_cast<f32>(births);
    if (s.carry >= 1.0f) {
        s.carry -= 1.0f;
        ++births;
    }
    const s32 room = inst->capacity - inst->live_count;
    if (births > room) births = room;
    if (s.birth_limit != 0 && births > s.birth_limit - s.births_since_restart)
        births = s.birth_limit - s.births_since_restart;
    return births > 0 ? births : 0;
}

void pfx_emitter_run_frame(pfx_instance* inst) {
    pfx_spawn_block& s = inst->spawn;
    const s32 births = pfx_emitter_get_birthcount(inst, game_speed);
    const s32 first = inst->live_count;
    // A constant program runs once, and its render and property records are then copied to the
    // other births, so only births - 1 is added to the count here.
    if (s.all_constant && births >= 2) {
        if (_pfxvm_execute_spawn(inst, -2)) {
            pfx_render_frame& f = inst->frames[inst->cur_frame];
            const s32 rs = f.stride;
            const s32 ps = inst->prop_stride;
            u8* render = f.position; // position leads every render record
            for (s32 k = 1; k < births; ++k) {
                if (render && rs > 0)
                    std::memcpy(render + static_cast<std::ptrdiff_t>(first + k) * rs,
                                render + static_cast<std::ptrdiff_t>(first) * rs, rs);
                if (ps > 0)
                    std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(first + k) * ps,
                                inst->prop_memory + static_cast<std::ptrdiff_t>(first) * ps, ps);
            }
            inst->live_count += births - 1;
        }
    } else {
        _pfxvm_execute_spawn_n(inst, -2, births);
    }
    // The burst counts the births asked for, while the callback gets the number really added.
    s.births_since_restart += births;
    if (inst->spawn_cb) inst->spawn_cb(inst, first, inst->live_count - first);
    // Counts calls, not game speed, so the restart period is in steps.
    ++s.ticks_since_restart;
}
