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

// p plus random in [-r, r] on each axis.
RwV3d zol_jitter(const RwV3d& p, f32 r);
// One newborn: position, colour, size (when the row has one) and AGE 0.
void zol_born(const zol_particles& w, s32 i, const RwV3d& at, const u8 (&c)[4], f32 size);
