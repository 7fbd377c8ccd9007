/*
 * Runs a statue's stream of drops and the pool it leaves on the floor. The stream throws drops
 * from the mouth toward the statue's aim point, and the first one found below the floor starts the
 * pool. The two share b_buddah_barfing, which lets the pool go on gaining splats, and
 * b_buddah_splatting, which stays set until the pool ends or fails to start. Every exit must go
 * through end_stream or end_pool, or the flags stay set and the statue's live mark is not cleared.
 */
#include "effects/zyp_vomit.h"

#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "kernel/utils.h"
#include "pfx/emitter.h"
#include "pfx/fx.h"
#include "stage/bgnd2_acid.h"

#include <algorithm>
#include <cmath>
#include <cstring>

qxitem buddah_splat_item = {};

namespace {

// Resolves the weak reference afresh and checks the vtable before the cast, so a vanished object
// or one of another kind gives null.
qxobj* frame_of(pfx* e) {
    qxhdr* o = qxitem_get(&e->emitter_obj);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

s32 statue_of(const pfx* e) {
    return std::clamp(e->user[BARF_ROW_WORD].i, 0, NUM_BUDDAHS - 1);
}

// Every end of the stream frees the hazard: the statue and the stream's flag, and the pool's
// flag too when no pool was started, so the statues fire again on this visit.
f32 end_stream(pfx* e, qxobj* frame) {
    b_buddah_barfing = 0;
    buddah_positions[statue_of(e)].live = 0;
    if (e->user[BARF_POOL_WORD].f == 0.0f) b_buddah_splatting = 0;
    if (frame) destroy_qxobj(frame);
    return -1.0f;
}

// Clears only the pool's flag; the stream's flag and the statue's live mark belong to end_stream.
f32 end_pool(qxobj* frame) {
    b_buddah_splatting = 0;
    if (frame) destroy_qxobj(frame);
    return -1.0f;
}

// w is an offset from the mouth, of which only x and z count: the pool always lies at y 0.01, just
// above the floor.
void start_pool(pfx* stream, const RwV3d& w) {
    const s32 row = statue_of(stream);
    const RwV3d& mouth = buddah_positions[row].emitter;
    pfx* pool = nullptr;
    create_pfx(OID_BUDDAH_SPLAT, PID_BUDDAH_SPLAT, pfx_buddah_barf_splat_proc, &pool, &pfx_table[7]);
    qxobj* frame = pool ? frame_of(pool) : nullptr;
    if (pool && frame) {
        frame->pos = {mouth.x + w.x, 0.01f, mouth.z + w.z};
        frame->motion_flags |= QXOBJ_POS_DIRTY;
        pool->user[BARF_ROW_WORD].i = row;
        pool->user[BARF_POOL_WORD].f = 0.0f;
        pool->user[BARF_CLOCK_WORD].f = BUDDAH_STREAM_CLOCK;
        pool->user[SPLAT_FRACTION_WORD].f = 0.0f;
        obj_set_z_offsets(frame, -50.0f);
        qxitem_set(&buddah_splat_item, &pool->header);
    } else {
        // No pool to clear the flag as it fades.
        if (pool) qxhdr_destroy(&pool->header);
        b_buddah_splatting = 0;
    }
    // Set even when creation failed, so later drops do not try again; the flag was already cleared
    // above in that case.
    stream->user[BARF_POOL_WORD].f = 1.0f;
}

} // namespace

// The stream moves its drops by velocity, and without that field usable() fails and the stream
// ends on its first tick.
void qxpfx_build_buddah_barf(pfx_instance* inst) {
    inst->prop_mask |= PFXPM_VELOCITY;
}

// Fixing the axes to x and z lays each splat flat on the floor instead of turning it to the
// camera.
void qxpfx_build_buddah_barf_splat(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    const f32 axes[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::memcpy(inst->fixed_axes, axes, sizeof axes);
    inst->z_nudge = -0.05f;
}

f32 pfx_buddah_barf_proc() {
    pfx* e = apfx;
    qxobj* frame = frame_of(e);
    const zyp_particles w(&e->instance);
    if (!frame || !w.usable() || !w.size) return end_stream(e, frame);
    const buddah_row& r = buddah_positions[statue_of(e)];
    const f32 speed = game_speed;
    // Growth as a power of the speed makes two half-speed ticks grow a drop exactly as much as one
    // full tick.
    const f32 g = std::pow(1.06f, speed);
    RwV3d u = {r.point_a.x - frame->pos.x, r.point_a.y - frame->pos.y, r.point_a.z - frame->pos.z};
    const f32 len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    // With the aim point on the frame itself the direction stays zero, which avoids a division by
    // zero; drops then get only the small upward push.
    if (len > 0.0f) u = {u.x / len, u.y / len, u.z / len};
    const RwV3d b = {0.15f * u.x, 0.15f * u.y, 0.15f * u.z};
    const RwV3d reach = {6.0f * u.x, 6.0f * u.y, 6.0f * u.z};

    // The landing test reads last tick's height, so a drop is drawn once below the floor before it
    // goes. A drop stops growing at 0.3 or more: from 0.1125 at speed 1 that takes 17 ticks.
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED,
        [&](s32 i) {
            if (!(w.at0(i)[1] < 0.0f)) return false;
            if (e->user[BARF_POOL_WORD].f == 0.0f) start_pool(e, reach);
            return true;
        },
        [&](s32 i) {
            w.velocity(i)[1] -= 0.002f * speed;
            w.advance(i, speed);
            const f32 s = w.size0_of(i);
            w.set_size(i, s < 0.3f ? s * g : s);
        });

    f32& clock = e->user[BARF_CLOCK_WORD].f;
    // No births in the last 55 ticks, which gives the drops in the air time to land. A clock
    // starting at 180 gives 125 ticks of births at speed 1.
    if (clock > 55.0f) {
        const s32 n = zyp_engine_births(w);
        for (s32 k = 0; k < n; ++k) {
            const s32 i = w.add();
            w.set_at(i, r.emitter.x + sfrand(0.05f), r.emitter.y + sfrand(0.05f),
                     r.emitter.z + sfrand(0.05f));
            const f32 t = 0.9f + frand(0.05f);
            w.set_size(i, 0.125f * t);
            // Smaller drops scatter more: t = 0.9 gives size 0.1125 and spread 0.2, t = 0.95 gives
            // spread 0.15.
            const f32 spread = 0.1f + (1.0f - t);
            f32* v = w.velocity(i);
            v[0] = b.x * (1.0f + sfrand(spread));
            v[1] = b.y * (1.0f + sfrand(spread)) + 0.02f;
            v[2] = b.z * (1.0f + sfrand(spread));
            w.age_of(i) = 0.0f;
        }
    }
    clock -= speed;
    if (clock <= 0.0f) return end_stream(e, frame_of(e));
    return 1.0f;
}

f32 pfx_buddah_barf_splat_proc() {
    pfx* e = apfx;
    qxobj* frame = frame_of(e);
    pfx_instance* inst = &e->instance;
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    u8* pos0 = pfx_get_field(inst, -1, PFXRF_POSITION);
    u8* col = pfx_get_field(inst, -2, PFXRF_COLOR);
    u8* col0 = pfx_get_field(inst, -1, PFXRF_COLOR);
    u8* size = pfx_get_field(inst, -2, PFXRF_SIZE);
    u8* size0 = pfx_get_field(inst, -1, PFXRF_SIZE);
    u8* rot = pfx_get_field(inst, -2, PFXRF_ROTATION);
    u8* rot0 = pfx_get_field(inst, -1, PFXRF_ROTATION);
    u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
    if (!frame || !pos || !pos0 || !col || !col0 || !size || !size0 || !rot || !rot0 || !age)
        return end_pool(frame);
    const s32 rs = pfx_get_struct_size(inst, PFXRF_POSITION);
    const s32 ps = pfx_get_struct_size(inst, PFXPP_AGE);
    const f32 speed = game_speed;
    const f32 g = std::pow(1.5f, speed);
    // Tested before growing, so no step passes 0.675. At speed 1 the limit is 0.45, and a splat
    // born at 0.07 reaches 0.53 in five ticks and stays there.
    const f32 limit = 0.675f / g;
    f32& fraction = e->user[SPLAT_FRACTION_WORD].f;
    fraction += speed;
    // Alpha falls in whole steps, so the rest is carried over: at speed 0.5, k goes 0, 1, 0, 1.
    const s32 k = static_cast<s32>(std::max(fraction, 0.0f));
    fraction -= static_cast<f32>(k);
    const bool fading = e->user[BARF_POOL_WORD].f == 1.0f;

    for (s32 i = 0; i < inst->live_count; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * rs;
        u8 c[4];
        std::memcpy(c, col0 + at, 4);
        // The first splat this faint ends the whole pool. It also keeps the subtraction below from
        // wrapping the alpha byte: 3 - 1 already ends here.
        if (fading && static_cast<s32>(c[3]) - k <= 2) return end_pool(frame);
        std::memcpy(pos + at, pos0 + at, 12);
        *pfx_f32_at(age, ps, i) += speed;
        const f32 s = *pfx_f32_at(size0, rs, i);
        *pfx_f32_at(size, rs, i) = s < limit ? s * g : s;
        std::memcpy(rot + at, rot0 + at, 4);
        c[3] = fading ? static_cast<u8>(c[3] - k) : 255;
        std::memcpy(col + at, c, 4);
    }

    // Once end_stream clears this flag, the pool gains no more splats.
    if (b_buddah_barfing) {
        const f32 angle = buddah_positions[statue_of(e)].angle;
        u32 white = 0;
        pfx_native_set_rgba(&white, 255.0f, 255.0f, 255.0f, 255.0f);
        const s32 n = std::clamp(pfx_emitter_get_birthcount(inst, speed), 0,
                                 inst->capacity - inst->live_count);
        for (s32 j = 0; j < n; ++j) {
            const s32 i = inst->live_count++;
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * rs;
            RwV3d p;
            get_point_on_circle(&frame->pos, &p, frand(1.0f), frand(6.28f));
            std::memcpy(pos + at, &p, 12);
            *pfx_f32_at(age, ps, i) = 0.0f;
            *pfx_f32_at(size, rs, i) = 0.07f;
            *pfx_f32_at(rot, rs, i) = angle;
            std::memcpy(col + at, &white, 4);
        }
    }

    // Fading starts on the call after the one that finds the clock run out, since the fading test
    // was made above.
    f32& clock = e->user[BARF_CLOCK_WORD].f;
    if (clock > 0.0f)
        clock -= speed;
    else
        e->user[BARF_POOL_WORD].f = 1.0f;
    return 1.0f;
}
