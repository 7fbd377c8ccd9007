/*
 * Breaks a background spire in stages and runs the particles it throws. The first process hides
 * the spire, fires a dust burst and a shard burst and, if a top piece exists, starts a second
 * process that flies the top to the floor and bursts it there. Each burst is a one-shot effect:
 * its starter writes parameters into the user words, the run routine turns them into particles
 * once, and the effect ends when none is left. The direction is normalised at the start and handed
 * on as push, scaled for each stage.
 */
#include "effects/zyp_ice.h"

#include "effects/zyp.h"
#include "effects/zyp_breakables_fly.h"
#include "effects/zyp_shards.h"
#include "effects/zyp_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_sobj.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"
#include "stage/cam.h"

#include <algorithm>
#include <bit>
#include <cmath>

u32 ice_fragment_alphas[ICE_FRAGMENT_LAST + 1] = {};
f32 ice_dust_sizes[ICE_DUST_LAST + 1] = {};
u32 ice_dust_alphas[ICE_DUST_LAST + 1] = {};

namespace {

constexpr u32 kShardPid = 0x8026;
constexpr u32 kDustPid = 0x8027;
constexpr s32 kSoundBreak = 1349;
constexpr s32 kSoundTopLands = 1350;
constexpr s32 kWordSizes = 15; // the dust's size table

u32 packed(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

RwV3d scaled(const RwV3d& v, f32 k) {
    return {v.x * k, v.y * k, v.z * k};
}

// A shard burst at the point: fade length 180 after the last bounce, base size 0.1.
void ice_shards(const RwV3d& at, const RwV3d& push, s32 bounces, f32 height) {
    pfx* e = nullptr;
    if (!create_pfx(kShardPid, kShardPid, pfx_ice_break_run, &e, &truv_pfx_table[TRUV_ICE_BREAK]) ||
        !e || !zyp_place_emitter(e, &at))
        return;
    // The run routine reads these words on the tick it makes its one burst, so they have to be in
    // place before then.
    zyp_set_push(e, push);
    zyp_bounces(e) = bounces;
    zyp_fade_limit(e) = ICE_FRAGMENT_LAST;
    zyp_box_height(e) = height;
    zyp_size_base(e) = 0.1f;
    zyp_set_colours(e, ice_fragment_alphas);
    zyp_fades(e) = 1;
}

void ice_dust(const RwV3d& at, const RwV3d& push) {
    pfx* e = nullptr;
    if (!create_pfx(kDustPid, kDustPid, pfx_ice_dust_run, &e, &truv_pfx_table[TRUV_ICE_DUST]) ||
        !e || !zyp_place_emitter(e, &at))
        return;
    zyp_set_push(e, push);
    zyp_box_height(e) = 1.5f;
    zyp_size_base(e) = 1.5f;
    zyp_set_colours(e, ice_dust_alphas);
    e->user[kWordSizes].p = ice_dust_sizes;
}

} // namespace

f32 ice_fast_isqrt(f32 x) {
    if (!(x > 0.0f)) return 0.0f;
    // For x = 4 the integer estimate is about 0.483; the first Newton step gives about 0.499 and
    // the second 0.5 to five places.
    f32 y = std::bit_cast<f32>(0x5F375A00u - (std::bit_cast<u32>(x) >> 1));
    y = y * (3.0f - x * y * y) * 0.5f;
    y = y * (3.0f - x * y * y) * 0.5f;
    return y;
}

// ---- the spire and its top ----

void break_ice_palace_spire(u32 id, const RwV3d* direction) {
    // One spire breaks at a time: a call while a break process lives is ignored, as is one for a
    // piece that is not drawn.
    if (find_qxproc_pid(PID_BREAKABLE_BREAK) || !drawn_bgnd_piece(id)) return;
    breakable_pdata* d = start_breakable(PID_BREAKABLE_BREAK, p_break_ice_spire);
    if (!d) return;
    d->id = id;
    if (direction) {
        const RwV3d& v = *direction;
        // A zero direction gets a factor of 0 from ice_fast_isqrt, so the push comes out zero with
        // no division.
        d->push = scaled(v, ice_fast_isqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
}

f32 p_break_ice_spire() {
    breakable_pdata* d = breakable_data();
    if (!d || !bgnd_obj) return -1.0f;
    qxsobj* spire = obj_find_sobj_by_id(bgnd_obj, d->id);
    if (!spire) return -1.0f;
    const RwV3d dir = d->push;
    hide_sobj(spire);
    snd_req(kSoundBreak);
    shake_camera(3, 0.03f);
    const RwV3d at = spire->pos;
    ice_dust(at, scaled(dir, 0.005f));
    ice_shards(at, scaled(dir, 0.05f), 4, 1.5f);
    // A spire with id 3 has its top at id 23; without a top the break ends with the bursts already
    // fired.
    qxsobj* top = obj_find_sobj_by_id(bgnd_obj, d->id + ICE_TOP_OFFSET);
    if (!top) return -1.0f;
    unhide_sobj(top);
    if (breakable_pdata* f = start_breakable(PID_BREAKABLE_FLIGHT, p_flip_ice_top)) {
        f->id = d->id + ICE_TOP_OFFSET;
        f->piece = top;
        f->push = scaled(dir, 0.01f);
    }
    return -1.0f;
}

f32 p_flip_ice_top() {
    breakable_pdata* d = breakable_data();
    if (!d || !d->piece) return -1.0f;
    launch_piece(d->piece, d->push, 1.0f, 0.05f);
    // A null result ends the process here, with no shards and no landing.
    d = fly_until_floor(0.1f);
    if (!d) return -1.0f;
    qxsobj* t = d->piece;
    hide_sobj(t);
    snd_req(kSoundTopLands);
    shake_camera(3, 0.03f);
    ice_shards(t->pos, scaled(d->push, 0.5f), 3, 0.5f);
    land_piece(t);
    return -1.0f;
}

// ---- builders ----

void qxpfx_spawnupdate_ice_break(pfx_instance* inst) {
    for (s32 i = 0; i <= ICE_FRAGMENT_LAST; ++i)
        ice_fragment_alphas[i] = packed(255, 255, 255, 255.0f - 255.0f * static_cast<f32>(i) / 181.0f);
    // The run routine keeps a bounce count and a fade clock for each shard and ends the effect if
    // either field is absent.
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

void qxpfx_spawnupdate_ice_dust(pfx_instance*) {
    for (s32 i = 0; i <= ICE_DUST_LAST; ++i) {
        // The size grows from 1.5 to about 2.98 while the alpha falls from 128 to about 2.1. Entry
        // 0 equals the size and colour given at birth, so the first step shows no jump.
        const f32 u = static_cast<f32>(i) / 61.0f;
        ice_dust_sizes[i] = 1.5f * (1.0f + u);
        ice_dust_alphas[i] = packed(255, 255, 255, 128.0f * (1.0f - u));
    }
}

// ---- per-tick routines ----

f32 pfx_ice_break_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.fade_f || !w.bounce_i) return -1.0f;
    const f32 speed = game_speed;
    const f32 k1 = std::pow(0.99f, speed), k2 = std::pow(0.98f, speed);
    const f32 g = 0.003f * speed;
    const s32 rest_at = zyp_bounces(e);
    const s32 last = std::max(zyp_fade_limit(e), 0);
    const f32 fade_len = static_cast<f32>(zyp_fade_limit(e));
    const bool fades = zyp_fades(e) != 0;
    const u32* table = zyp_colours(e);
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.fade_of(i) >= fade_len - 1.0f; },
        [&](s32 i) {
            f32* v = w.velocity(i);
            const f32 size = w.size0_of(i);
            // Tested against the last frame's height and only while falling, so a shard already on
            // its way up is not counted again. It keeps 0.3 of its vertical speed: -0.1 becomes
            // 0.03.
            if (w.at0(i)[1] < 0.5f * size && v[1] < 0.0f) {
                ++w.bounces_of(i);
                v[1] *= -0.3f;
            }
            // Two clocks: age runs while bounces are left, fade only after the last one. A fade of
            // 0 marks a shard that has just come to rest, whose vertical speed is dropped; gravity
            // stops as well, so it slides level while it fades.
            const bool moving = w.bounces_of(i) < rest_at;
            if (!moving && w.fade_of(i) == 0.0f) v[1] = 0.0f;
            const f32 k = moving ? k1 : k2;
            v[0] *= k;
            v[2] *= k;
            w.advance(i, speed);
            if (moving) v[1] -= g;
            w.set_size(i, size);
            if (table) w.set_colour(i, table[zyp_table_index(w.fade_of(i), last)]);
            if (moving)
                w.age_of(i) += speed;
            else if (fades)
                w.fade_of(i) = std::min(w.fade_of(i) + speed, fade_len);
        });
    // One burst in the effect's life: the rate is cleared even if the emitter is gone. Births
    // follow the walk, so new shards are not moved until the next tick.
    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_burst_births(w);
        e->instance.spawn.birth_rate = 0;
        if (apfx_emitter_obj) {
            const RwV3d o = apfx_emitter_obj->pos;
            const RwV3d push = zyp_push(e);
            const f32 h = zyp_box_height(e), base = zyp_size_base(e);
            const u32 white = packed(255, 255, 255, 255);
            for (s32 b = 0; b < n; ++b) {
                const s32 i = w.add();
                const f32 x = o.x + frand(0.2f) - 0.1f;
                const f32 y = o.y + h + sfrand(0.5f);
                const f32 z = o.z + frand(0.2f) - 0.1f;
                w.set_at(i, x, y, z);
                f32* v = w.velocity(i);
                v[0] = push.x - 0.05f + frand(0.1f);
                v[1] = push.y - 0.05f + frand(0.15f);
                v[2] = push.z - 0.05f + frand(0.1f);
                w.age_of(i) = static_cast<f32>(randu0(20));
                // With a base of 0.1 the sizes run from 0.1 to 0.4, and half the size is the
                // height below which a shard bounces.
                w.set_size(i, base + frand(3.0f * base));
                w.set_colour(i, white);
                w.bounces_of(i) = 0;
                w.fade_of(i) = 0.0f;
            }
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

f32 pfx_ice_dust_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    const f32* sizes = static_cast<const f32*>(e->user[kWordSizes].p);
    const u32* colours = zyp_colours(e);
    // The shards can do without a colour table, but the dust needs both of its tables; without one
    // the effect ends at once.
    if (!w.tabled() || !sizes || !colours) return -1.0f;
    const f32 speed = game_speed;
    const f32 k = std::pow(0.98f, speed);
    const zyp_age_tables tables = {sizes, colours, ICE_DUST_LAST, true};
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(ICE_DUST_LAST); },
        [&](s32 i) {
            f32* v = w.velocity(i);
            v[0] *= k;
            v[2] *= k;
            w.advance(i, speed);
            zyp_age_step(w, i, tables, speed);
        });
    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_burst_births(w);
        e->instance.spawn.birth_rate = 0;
        if (apfx_emitter_obj) {
            const RwV3d o = apfx_emitter_obj->pos;
            const RwV3d push = zyp_push(e);
            const f32 h = zyp_box_height(e);
            const u32 first = packed(255, 255, 255, 128);
            for (s32 b = 0; b < n; ++b) {
                const s32 i = w.add();
                const f32 x = o.x + frand(0.4f) - 0.2f;
                const f32 y = o.y + h + sfrand(1.0f);
                const f32 z = o.z + frand(0.4f) - 0.2f;
                w.set_at(i, x, y, z);
                f32* v = w.velocity(i);
                v[0] = push.x - 0.001f + frand(0.002f);
                // The vertical speed lies between 0.02 below and 0.01 above the push, so with a
                // level push more of the dust sinks than rises.
                v[1] = push.y - 0.02f + frand(0.03f);
                v[2] = push.z - 0.001f + frand(0.002f);
                w.age_of(i) = 0.0f;
                w.set_size(i, zyp_size_base(e));
                w.set_colour(i, first);
            }
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}
