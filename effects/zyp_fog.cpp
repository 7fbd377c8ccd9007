/*
 * Keeps ground fog around the camera and blows it outward from an opened coffin. An opening only
 * stores a point in the effect's user words; the next tick reads it, gives nearby particles a
 * horizontal spread velocity and clears it, and later ticks damp that velocity. Each tick moves
 * and wraps the live particles before any births, so new ones first move a tick later.
 */
#include "effects/zyp_fog.h"

#include "effects/zyp.h"
#include "effects/zyp_ice.h"
#include "effects/zyp_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>

qxitem fog_pfx = {};

namespace {

// The fog box about the camera: 20 across in x, 16 along z, ending 1 in front of it.
constexpr f32 kHalfWidth = 10.0f, kBack = 15.0f, kFront = 1.0f;
constexpr f32 kDepth = kBack + kFront;
constexpr f32 kDrift = 0.005f;

RwV3d origin_of(const pfx* e) {
    return {e->user[FOG_ORIGIN].f, e->user[FOG_ORIGIN + 1].f, e->user[FOG_ORIGIN + 2].f};
}
void set_origin(pfx* e, const RwV3d& o) {
    e->user[FOG_ORIGIN].f = o.x;
    e->user[FOG_ORIGIN + 1].f = o.y;
    e->user[FOG_ORIGIN + 2].f = o.z;
}

// 0.95 to the game speed, worked out once per speed rather than once per particle.
f32 decay_for(f32 speed) {
    static f32 last_speed = 1.0f, last_k = 0.95f;
    if (speed != last_speed) {
        // The cache starts with the pair for speed 1; at speed 2 the factor becomes 0.95 * 0.95 =
        // 0.9025.
        last_speed = speed;
        last_k = std::pow(0.95f, speed);
    }
    return last_k;
}

} // namespace

void qxpfx_spawnupdate_fog_coffin_tomb(pfx_instance* inst) {
    // The tick routine ends the fog if the velocity or the three-float spread field is absent, so
    // both are requested here.
    inst->prop_mask |= PFXPM_VELOCITY;
    inst->iflags |= PFXI_LIGHT;
    inst->light_attn[0] = 1.0f;
    inst->light_attn[1] = 0.0f;
    inst->light_attn[2] = 0.05f;
    pfx_native_set_rgba(&inst->light_rgba, 255.0f, 255.0f, 255.0f, 255.0f);
    pfxvm_require_field(inst, PFXPP_VEC3);
}

void start_pfx_fog_coffin_tomb() {
    pfx* e = nullptr;
    create_pfx(PID_FOG_COFFIN_TOMB, PID_FOG_COFFIN_TOMB, pfx_fog_coffin_run, &e,
               &truv_pfx_table[FOG_ROW]);
    // Set on failure too, so that the handle does not go on naming an earlier fog.
    qxitem_set(&fog_pfx, e ? &e->header : nullptr);
    if (!e) return;
    e->sort_bias = -1000.0f;
    set_origin(e, {0.0f, 0.0f, 0.0f});
}

void set_fog_spread_origin(const RwV3d* position) {
    pfx* e = zyp_record(fog_pfx);
    if (!position || !e) return;
    // A second opening before the next tick replaces the first point; the two pushes are not
    // combined.
    set_origin(e, *position);
}

void calculate_spreading_velocity(const RwV3d* position, RwV3d* spread, const RwV3d& origin) {
    RwV3d& s = *spread;
    if (origin.y == 0.0f) {
        // A push shorter than about 0.032 drops to exactly zero. From the top speed of 0.2 that
        // takes about 36 ticks at game speed 1.
        if (s.x * s.x + s.y * s.y + s.z * s.z < 0.001f) {
            s = {0.0f, 0.0f, 0.0f};
        } else {
            const f32 k = decay_for(game_speed);
            s = {s.x * k, s.y * k, s.z * k};
        }
        return;
    }
    const f32 dx = position->x - origin.x, dz = position->z - origin.z;
    const f32 d2 = dx * dx + dz * dz;
    const f32 m = std::max(d2, 0.01f);
    // Particles out of reach keep their old spread, undamped for this tick.
    if (m > 25.0f) return; // more than 5 units away
    const f32 inv = ice_fast_isqrt(d2); // 0 for d2 = 0: no direction
    // The push is 0.2 up to a squared distance of 2, then weakens: 0.1 at 2 units, 0.016 at 5. It
    // replaces any earlier spread.
    const f32 speed = std::min(0.4f / m, 0.2f);
    s = {dx * inv * speed, 0.0f, dz * inv * speed};
}

f32 pfx_fog_coffin_run() {
    const qxhdr* cam = qxitem_get(&camera_item);
    if (!cam) return -1.0f;
    const RwV3d c = reinterpret_cast<const qxobj*>(cam)->pos;
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    const zyp_particles w(inst);
    u8* spread = inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY]; // not reached by pfx_get_field
    if (!w.pos || !w.pos0 || !w.vel || !spread) return -1.0f;
    const RwV3d origin = origin_of(e);
    const f32 speed = game_speed;
    for (s32 k = 0; k < inst->live_count; ++k) {
        const RwV3d p = *reinterpret_cast<const RwV3d*>(w.at0(k));
        RwV3d* s = reinterpret_cast<RwV3d*>(pfx_f32_at(spread, inst->prop_stride, k));
        calculate_spreading_velocity(&p, s, origin);
        const f32* v = w.velocity(k);
        f32 x = p.x + (v[0] + s->x) * speed;
        const f32 y = p.y + (v[1] + s->y) * speed;
        f32 z = p.z + (v[2] + s->z) * speed;
        // With the camera at x = 0, a particle at 10.3 reappears at -9.7. A particle shifts by at
        // most one box length per axis and tick.
        if (x > c.x + kHalfWidth) x -= 2.0f * kHalfWidth;
        if (x < c.x - kHalfWidth) x += 2.0f * kHalfWidth;
        if (z < c.z - kBack) z += kDepth;
        if (z > c.z + kFront) z -= kDepth;
        w.set_at(k, x, y, z);
    }
    // Cleared after the loop, so that all particles see the same point and the push is given just
    // once.
    if (origin.y != 0.0f) set_origin(e, {0.0f, 0.0f, 0.0f});
    if (inst->spawn.birth_rate > 0) {
        const s32 n = std::min(inst->spawn.birth_rate, inst->capacity - inst->live_count);
        for (s32 b = 0; b < n; ++b) {
            const s32 k = w.add();
            if (k < 0) break;
            const f32 x = c.x + sfrand(kHalfWidth);
            const f32 z = c.z - kBack + frand(kDepth);
            w.set_at(k, x, 0.5f, z);
            *reinterpret_cast<RwV3d*>(pfx_f32_at(spread, inst->prop_stride, k)) = {0.0f, 0.0f, 0.0f};
            const f32 r1 = sfrand(0.5f);
            sfrand(0.5f); // the y drift's factor, which scales 0
            const f32 r3 = sfrand(0.5f);
            f32* v = w.velocity(k);
            v[0] = kDrift * (1.0f + r1);
            v[1] = 0.0f;
            v[2] = -kDrift * (1.0f + r3);
        }
        inst->spawn.birth_rate = 0;
    }
    return 1.0f;
}
