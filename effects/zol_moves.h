#pragma once
// Small steps shared by the move effects (clap, weapon hits, telekinesis, kiss).
#include "effects/zol.h"
#include "kernel/main.h"

#include <algorithm>

// The life rule of most members: while the life is above 0 it counts down and the effect runs
// on while a particle lives; a life at or below 0 ends it.
inline f32 zol_life_result(pfx* e) {
    f32& life = user_float<0>(e);
    if (!(life > 0.0f)) return -1.0f;
    life -= game_speed;
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

// A size below cap grows by step, never past cap; a size at or above cap is kept.
inline f32 zol_grow_to(f32 size, f32 step, f32 cap) {
    return size < cap ? std::min(size + step, cap) : size;
}

// The horizontal part of an axis, as a unit vector (zero stays zero).
inline RwV3d zol_flat_unit(const RwV3d& v) {
    return zol_unit({v.x, 0.0f, v.z});
}

// The walk of a member whose particles fade once its hold has run out: alpha falls by
// trunc(step x game_speed) and a particle left at or below floor dies; the particle moved into
// its slot is tested in turn. keep(i) updates a survivor.
template <class Keep>
void zol_hold_fade_walk(const zol_particles& w, f32 hold, f32 step, s32 floor, Keep keep) {
    const bool fading = !(hold > 0.0f);
    const s32 fade = zol_step(step);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, floor); },
        keep);
}

// p plus random in [-r, r] on each axis.
RwV3d zol_jitter(const RwV3d& p, f32 r);
// One newborn: position, colour, size (when the row has one) and AGE 0.
void zol_born(const zol_particles& w, s32 i, const RwV3d& at, const u8 (&c)[4], f32 size);
