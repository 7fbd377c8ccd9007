/*
 * Scatters a point by three separate random draws and fills in a newborn particle, skipping an
 * absent size or age and leaving velocity unwritten.
 */
#include "effects/zol_moves.h"

#include "kernel/mtRand2.h"

RwV3d zol_jitter(const RwV3d& p, f32 r) {
    const f32 x = sfrand(r);
    const f32 y = sfrand(r);
    const f32 z = sfrand(r);
    return {p.x + x, p.y + y, p.z + z};
}

void zol_born(const zol_particles& w, s32 i, const RwV3d& at, const u8 (&c)[4], f32 size) {
    w.set_at(i, at);
    w.set_colour(i, c[0], c[1], c[2], c[3]);
    if (w.size) w.size_of(i) = size;
    if (w.age) w.age_of(i) = 0.0f;
}
