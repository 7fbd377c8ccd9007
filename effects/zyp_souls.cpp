/*
 * Runs the flying souls and the tails they leave, as pairs of particle effects. A set-up creates
 * the souls effect first and keeps its handle in a global, then the tails effect, whose routine
 * finds the souls through that handle and drops new particles at their positions. Apart from the
 * emitted souls, which have a real velocity and chase a bound object, souls keep the numbers of
 * their path in the velocity field. The tail tables are filled by the tail builders, and the sine
 * table has to be built before a routine reads it.
 */
#include "effects/zyp_souls.h"

#include "assets/section.h"
#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "pfx/vm_kill.h"
#include "pfx/vm_spawn.h"
#include "sound/snd_req.h"
#include "stage/cam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

const s32 low_soul_sounds[2] = {1364, 1365};
const s32 soul_sounds[2] = {1366, 1367};

qxitem high_flying_soul_process = {};
// Shared by the entrance's low souls and the flying souls, so whichever starts later takes over
// the handle and both tail routines follow it.
qxitem flying_soul_process = {};
qxitem orbiting_soul_process = {};
qxitem emitted_soul_proc_item = {};
qxitem emitted_soul_pfx_item = {};

f32 grounds_tail_sizes[GROUNDS_TAIL_LAST + 1] = {};
u32 grounds_tail_alphas[GROUNDS_TAIL_LAST + 1] = {};
f32 tail_sizes[PALACE_TAIL_LAST + 1] = {};
u32 tail_alphas[PALACE_TAIL_LAST + 1] = {};
f32 emitted_tail_sizes[EMITTED_TAIL_LAST + 1] = {};
u32 emitted_tail_alphas[EMITTED_TAIL_LAST + 1] = {};

u32 soul_sound_word(const void* handle) {
    // The index lives in the low six bits and is never 0 for a real sound.
    return static_cast<u32>(reinterpret_cast<std::uintptr_t>(handle));
}

namespace {

constexpr u32 kHighSouls = 0x800B, kHighTails = 0x800C;
constexpr u32 kGroundSouls = 0x8004, kGroundTails = 0x800A;
constexpr u32 kOrbitSouls = 0x8005, kOrbitTails = 0x800E;
constexpr u32 kEmittedSouls = 0x802F;

void keep(qxitem& h, pfx* e) {
    qxitem_set(&h, e ? &e->header : nullptr);
}

u32 white() {
    u32 c = 0;
    pfx_native_set_rgba(&c, 255.0f, 255.0f, 255.0f, 255.0f);
    return c;
}

// The divisor is last + 1, so the final entry stops short of a full fade. With last 9 and
// first_size 1.5, entry 0 has size 1.5 and alpha 255, and entry 9 has size 0.6 and alpha 25.5.
void fill_tail(f32* sizes, u32* colours, s32 last, f32 first_size) {
    const f32 n = static_cast<f32>(last + 1);
    for (s32 i = 0; i <= last; ++i) {
        const f32 u = static_cast<f32>(i) / n;
        sizes[i] = first_size - u;
        pfx_native_set_rgba(&colours[i], 255.0f, 255.0f, 255.0f, 255.0f - 255.0f * u);
    }
}

// The per-soul numbers kept in the velocity field.
struct soul_params {
    // Change of distance per tick for the low and high souls (negative, so they close in), turning
    // speed in table steps for the orbiting ones, final x for the flying ones.
    f32& p0;
    // Height factor for the low and high souls, climb per tick for the flying ones; the orbiting
    // ones leave it at 0.
    f32& p1;
    // Bearing in table steps for the low and high souls, starting radius for the orbiting ones,
    // base z speed for the flying ones.
    f32& p2;
};
soul_params params(const zyp_particles& w, s32 i) {
    f32* v = w.velocity(i);
    return {v[0], v[1], v[2]};
}
s32& sound_of(const zyp_particles& w, s32 i) {
    return *pfx_s32_at(w.bounce_i, w.ps, i);
}

// Starts one of the two sounds for a soul at p that has none yet, near enough to the camera,
// once the screen has loaded; at most SOUL_SOUNDS_PER_CALL per call of the routine.
void soul_sound(const zyp_particles& w, s32 i, const f32* p, const s32 sounds[2], s32& started) {
    if (!w.bounce_i || !f_load_finished || !(p[2] < 20.0f) || sound_of(w, i) != 0) return;
    qxhdr* c = qxitem_get(&camera_item);
    if (!c || started >= SOUL_SOUNDS_PER_CALL) return;
    const RwV3d at = {p[0], p[1], p[2]};
    const RwV3d& cam = reinterpret_cast<qxobj*>(c)->pos;
    const f32 dx = at.x - cam.x, dy = at.y - cam.y, dz = at.z - cam.z;
    if (!(dx * dx + dy * dy + dz * dz < 100.0f)) return;
    ++started;
    const s32 n = sounds[randu0(2)];
    // The stored word marks the soul as having had its sound, so later ticks do not start another;
    // a word of 0 would leave it free to try again.
    sound_of(w, i) = static_cast<s32>(soul_sound_word(pan_snd_req(n, get_pan_value(&at))));
}

template <class Pass>
void warm_passes(pfx* e, Pass pass) {
    zyp_warm_passes(&e->instance, pass);
}

RwV3d emitter_pos() {
    return apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
}

// A soul effect with its emitter at the point; 0 (and the effect ended) without an emitter.
pfx* start_souls(u32 id, f32 (*routine)(), s32 row, qxitem* handle, const RwV3d* at) {
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    if (handle) keep(*handle, e);
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    if (at) {
        o->pos = *at;
        o->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(o);
    }
    e->sort_bias = -1000.0f;
    return e;
}

pfx* start_tails(u32 id, f32 (*routine)(), s32 row, s32 life) {
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    e->sort_bias = -1000.0f;
    // The tail routine reads both words: the age past which a tail goes, and the time since the
    // last births.
    e->user[SOUL_TAIL_LIFE].i = life;
    e->user[SOUL_TAIL_TIMER].f = 0.0f;
    return e;
}

// The effect drawn a second time upside down below the floor.
void mirror(pfx* e, u32 oid) {
    pfx_clone* c = pfx_create_clone(e);
    if (!c) return;
    if (qxobj* o = pfx_clone_bind_render_to_new_obj(c, oid)) {
        o->motion_flags |= QXOBJ_SCALE;
        o->scale = {1.0f, -1.0f, 1.0f};
        update_qxobj(o);
    }
    c->sort_bias = 100.0f;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_soul_flying_low(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

void qxpfx_spawnupdate_soul_flying_high(pfx_instance* inst) {
    inst->name = "soul_fly_high";
    pfxvm_require_field(inst, PFXPP_VELOCITY);
    pfxvm_require_field(inst, PFXPP_AGE);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
    pfx_spawn_block* s = &inst->spawn;
    // The -2000 only parks a newborn far off; the next walk works out its position from distance
    // and bearing.
    pfxvm_spawn_box(s, PFXRF_POSITION, -2000.0f, 60.0f, -2000.0f, 0.0f, 40.0f, 0.0f);
    // Fills the soul's path numbers, not a motion: p0 comes out negative, so FLOAT5 falls from
    // 1000 until the kill rule below ends the soul under 3.
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.5f, 60.0f, 85.333f, -0.4f, 50.0f, 384.0f);
    pfxvm_spawn_value(s, PFXPP_FLOAT5, 1000.0f);
    pfxvm_spawn_value(s, PFXPP_AGE, 0.0f);
    pfxvm_kill_on_field_less_than(&inst->program, PFXPP_FLOAT5, 3.0f);
}

void qxpfx_spawnupdate_soul_orbiting(pfx_instance* inst) {
    inst->name = "soul_fly_orbit";
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_soul_flying(pfx_instance* inst) {
    inst->name = "soul_fly";
    pfxvm_require_field(inst, PFXPP_VELOCITY);
    pfxvm_require_field(inst, PFXPP_AGE);
    pfxvm_require_field(inst, PFXPP_INT7);
}

void qxpfx_spawnupdate_soul_emitted(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

void qxpfx_spawnupdate_yrvan_entrance_soul_tail(pfx_instance* inst) {
    inst->name = "soul_tail";
    fill_tail(grounds_tail_sizes, grounds_tail_alphas, GROUNDS_TAIL_LAST, 1.5f);
}

void qxpfx_spawnupdate_soul_tail(pfx_instance* inst) {
    inst->name = "soul_tail";
    fill_tail(tail_sizes, tail_alphas, PALACE_TAIL_LAST, 1.5f);
}

void qxpfx_spawnupdate_soul_tail_emitted(pfx_instance* inst) {
    inst->name = "soul_tail";
    fill_tail(emitted_tail_sizes, emitted_tail_alphas, EMITTED_TAIL_LAST, 0.75f);
}

// ---- set-ups ----

void start_pfx_yrvan_entrance_flying_souls() {
    build_sine_table();
    const RwV3d high_at = {-168.0f, 0.0f, 6.0f};
    if (!start_souls(kHighSouls, pfx_high_flying_soul_run, TRUV_SOUL_FLYING_HIGH,
                     &high_flying_soul_process, &high_at))
        return;
    if (!start_tails(kHighTails, pfx_high_flying_soul_tail_run, TRUV_YRVAN_ENTRANCE_SOUL_TAIL, 10))
        return;
    const RwV3d low_at = {-42.0f, 0.0f, -2.0f};
    if (!start_souls(kGroundSouls, pfx_low_flying_soul_run, TRUV_SOUL_FLYING_LOW,
                     &flying_soul_process, &low_at))
        return;
    start_tails(kGroundTails, pfx_low_flying_soul_tail_run, TRUV_YRVAN_ENTRANCE_SOUL_TAIL, 10);
}

void start_pfx_flying_soul() {
    build_sine_table();
    pfx* souls = nullptr;
    // No emitter is placed here: pfx_flying_soul_run works in fixed coordinates and does not read
    // one.
    if (!create_pfx(kGroundSouls, kGroundSouls, pfx_flying_soul_run, &souls,
                    &truv_pfx_table[TRUV_SOUL_FLYING]) ||
        !souls)
        return;
    keep(flying_soul_process, souls);
    souls->sort_bias = -1000.0f;
    mirror(souls, kGroundSouls);
    if (pfx* tails = start_tails(kGroundTails, pfx_flying_soul_tail_run, TRUV_SOUL_TAIL, 15))
        mirror(tails, kGroundTails);
}

void start_pfx_orbiting_soul() {
    const RwV3d at = {0.0f, 0.0f, -20.0f};
    if (!start_souls(kOrbitSouls, pfx_orbiting_soul_run, TRUV_SOUL_ORBITING,
                     &orbiting_soul_process, &at))
        return;
    start_tails(kOrbitTails, pfx_orbiting_soul_tail_run, TRUV_SOUL_TAIL, 15);
}

void start_pfx_emitted_soul_proc(qxobj* obj) {
    if (!obj) return;
    const s32 slot = zyp_shared_slot(obj);
    pfx* souls = nullptr;
    qxproc* p = create_pfx(kEmittedSouls, kEmittedSouls, pfx_soul_emitted_run, &souls,
                           &truv_pfx_table[TRUV_SOUL_EMITTED]);
    if (!p || !souls) return;
    zyp_handle_set({&emitted_soul_proc_item, &emitted_soul_pfx_item}, p, souls);
    pfx_user_item_set(souls, PFX_USER_OBJ, &obj->header);
    souls->instance.spawn.birth_rate = 0;
    set_pfx_texture(&souls->instance, slot, truv_pfx_table[TRUV_SOUL_EMITTED].texture_art);
    pfx* tails = start_tails(kGroundTails, pfx_emitted_soul_tail_run, TRUV_SOUL_TAIL_EMITTED, 10);
    if (tails)
        set_pfx_texture(&tails->instance, slot, truv_pfx_table[TRUV_SOUL_TAIL_EMITTED].texture_art);
}

void emit_soul(s32 count, const RwV3d* position) {
    pfx* e = zyp_handle_get({&emitted_soul_proc_item, &emitted_soul_pfx_item});
    if (!e || !position) return;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return;
    o->pos = *position;
    o->motion_flags |= QXOBJ_POS_DIRTY;
    update_qxobj(o);
    // Set, not added: the routine takes the count on its next run and then zeroes it, so of two
    // calls before that run only the second's count and position take effect.
    e->instance.spawn.birth_rate = count;
    e->sort_bias = -1000.0f;
}

// ---- the souls ----

f32 pfx_low_flying_soul_run() {
    pfx* e = apfx;
    const f32 gs = game_speed;
    const RwV3d E = emitter_pos();
    // Declared outside the passes, so the sound limit covers the whole call however many passes
    // run.
    s32 started = 0;
    warm_passes(e, [&](const zyp_particles& w, s32) {
        if (!w.usable() || !w.fade_f) return;
        zyp_hand_walk(
            w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.fade_of(i) < 1.0f; },
            [&](s32 i) {
                const soul_params q = params(w, i);
                f32& distance = w.fade_of(i);
                distance += q.p0 * gs;
                f32& age = w.age_of(i);
                // The age grows right after, so the choice is made at the soul's start. A bearing
                // under the threshold is turned to about step 256, where the sine is 1 and the
                // cosine 0: the soul then comes in from the +x side of the emitter, with a small
                // height factor.
                if (age == 0.0f && q.p2 < center_soul_threshold) {
                    q.p2 = 256.0f + static_cast<f32>(signrand(4));
                    q.p1 = 1.0f + frand(4.0f);
                }
                f32 y = 1.0f + distance * one_over_max_radius * q.p1;
                // Adds a hump near the emitter. Step 768 has sine -1, so the term is 0 where
                // distance * one_over_radius is 1; it peaks at 6 where that product is 1/6 (step
                // 1280, wrapped to 256) and is still about 5.4 close to distance 0.
                if (distance < 41.0f)
                    y += 3.0f * (1.0f + sine_at(768.0f + 614.4f * (1.0f - distance * one_over_radius)));
                // p0 is negative, so this is positive and faster souls wobble faster: at p0 -0.5
                // it gains 4 steps per tick of age, a full circle of radius 2.5 in 256 ticks.
                const f32 wob = -8.0f * q.p0;
                const f32 a = q.p2, b = age * wob;
                w.set_at(i, E.x + distance * sine_at(a) + 2.5f * sine_at(b), y,
                         E.z + distance * cosine_at(a) + 2.5f * cosine_at(b));
                soul_sound(w, i, w.at(i), low_soul_sounds, started);
                age += gs;
            });
        if (zyp_chance(30.0f) && w.free() > 0) {
            const s32 i = w.add();
            // The first walk replaces this whole point, height included; the real start is the
            // distance of 374 set below. At p0 -0.5 and game speed 1 that takes about 746 ticks to
            // run down to 1.
            w.set_at(i, -2000.0f, 60.0f + frand(40.0f), -2000.0f);
            w.age_of(i) = 0.0f;
            const soul_params q = params(w, i);
            q.p0 = -0.3f - frand(0.6f);
            q.p1 = 2.0f + frand(50.0f);
            q.p2 = frand(384.0f);
            // A word left over in a reused slot would keep the new soul silent.
            if (w.bounce_i) sound_of(w, i) = 0;
            w.fade_of(i) = 374.0f;
        }
    });
    return 1.0f;
}

f32 pfx_high_flying_soul_run() {
    pfx* e = apfx;
    const f32 gs = game_speed;
    const RwV3d E = emitter_pos();
    warm_passes(e, [&](const zyp_particles& w, s32 warm_left) {
        if (!w.usable() || !w.fade_f) return;
        for (s32 i = 0; i < w.inst->live_count; ++i) {
            const soul_params q = params(w, i);
            f32& distance = w.fade_of(i);
            distance += q.p0 * gs;
            const f32 a = q.p2, b = w.age_of(i) * (-8.0f * q.p0);
            // These souls climb as they close in: the height is 0 at distance 1000 and, with p1
            // 80, it is 40 at distance 500.
            w.set_at(i, E.x + distance * sine_at(a) + 5.0f * sine_at(b),
                     0.001f * (1000.0f - distance) * q.p1,
                     E.z + distance * cosine_at(a) + 5.0f * cosine_at(b));
            w.age_of(i) += gs;
        }
        // Applies the builder's kill rule after the distances have changed and before any births,
        // so a soul that has just fallen below 3 goes in this pass.
        pfx_generic_kill(e);
        // While warm_left is above 0 each pass runs the emitter, which fills the sky quickly;
        // after that about one pass in ten does.
        if (warm_left > 0 || randu0(10) == 0) pfx_emitter_run_frame(w.inst);
    });
    return 1.0f;
}

f32 pfx_orbiting_soul_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return 1.0f;
    const f32 gs = game_speed;
    const f32 k = std::pow(0.999f, gs);
    const RwV3d E = emitter_pos();
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > 150.0f; },
        [&](s32 i) {
            const soul_params q = params(w, i);
            f32& age = w.age_of(i);
            const f32 angle = age * q.p0;
            // The radius shrinks by 2 over the 150 ticks of life: with p2 7 it ends at 5. With p0
            // 3 the angle covers 450 steps, a little under half a turn.
            const f32 r = q.p2 - 2.0f * age / 150.0f;
            w.set_at(i, E.x + r * cosine_at(angle), w.at0(i)[1] * k, E.z + r * sine_at(angle));
            age += gs;
        });
    if (zyp_chance(20.0f) && w.free() > 0) {
        const s32 i = w.add();
        // Of this point only the height lasts: each walk takes x and z from the orbit but scales
        // the previous height.
        w.set_at(i, -2000.0f, 2.0f + frand(18.0f), -2000.0f);
        const soul_params q = params(w, i);
        q.p0 = 2.0f + frand(2.0f);
        q.p1 = 0.0f;
        q.p2 = 6.0f + frand(3.0f);
        w.age_of(i) = 0.0f;
    }
    return 1.0f;
}

f32 pfx_flying_soul_run() {
    pfx* e = apfx;
    const f32 gs = game_speed;
    s32 started = 0;
    warm_passes(e, [&](const zyp_particles& w, s32) {
        if (!w.usable()) return;
        zyp_hand_walk(
            w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.at0(i)[2] < -20.0f; },
            [&](s32 i) {
                const f32* P = w.at0(i);
                soul_sound(w, i, P, soul_sounds, started);
                const soul_params q = params(w, i);
                // t falls to 0 as z nears -20 and shapes the whole path. At t 0.25 the speed
                // factor is about 7.56, the sway reaches 20 * sine(384), about 14.1, and the
                // centre line is at half of p0, -3.5.
                const f32 t = (P[2] + 20.0f) * one_over_z_diff;
                const f32 y = P[1] + q.p1 * gs;
                // The factor grows from 1 at t 1 to 8 at t 0, so a soul speeds up as it comes.
                const f32 z = P[2] + gs * q.p2 * (1.0f + 7.0f * (1.0f - t * t));
                // Zero at both t 1 and t 0, so the path is widest midway and narrows at its ends.
                const f32 sway = 20.0f * sine_at(512.0f * (1.0f - t));
                // The test keeps a negative t out of the root, which would make the position NaN.
                const f32 s = t > 0.0f ? std::sqrt(t) : 0.0f;
                f32& age = w.age_of(i);
                w.set_at(i, (1.0f - s) * q.p0 + sway * sine_at(age), y, z);
                age += gs;
            });
        if (zyp_chance(30.0f) && w.free() > 0) {
            const s32 i = w.add();
            const f32 x = sfrand(0.05f);
            const f32 y = 1.0f + frand(1.0f);
            w.set_at(i, x, y, 101.0f - frand(2.0f));
            w.age_of(i) = 0.0f;
            const soul_params q = params(w, i);
            q.p0 = -7.0f;
            q.p1 = frand(0.01f);
            q.p2 = -0.02f - frand(0.05f);
            if (w.bounce_i) sound_of(w, i) = 0;
        }
    });
    return 1.0f;
}

f32 pfx_soul_emitted_run() {
    pfx* e = apfx;
    const f32 gs = game_speed;
    const f32 k = std::pow(0.97f, gs);
    const qxobj* bound = zyp_user_obj(e);
    // With the target gone there is nothing to chase, so the effect ends.
    if (!bound) return -1.0f;
    const RwV3d T = bound->pos;
    const zyp_particles w(&e->instance);
    if (!w.pos || !w.pos0 || !w.vel || !w.fade_f) return 1.0f; // no age: they live by distance
    auto length_to = [&](const f32* p, RwV3d* d) {
        *d = {T.x - p[0], T.y - p[1], T.z - p[2]};
        return std::sqrt(d->x * d->x + d->y * d->y + d->z * d->z);
    };
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.fade_of(i) < 0.2f; },
        [&](s32 i) {
            RwV3d d;
            const f32 dist = length_to(w.at0(i), &d);
            w.fade_of(i) = dist;
            f32* v = w.velocity(i);
            // At distance 0 there is no direction to pull in and the division would fail.
            // Otherwise the pull is 0.01 per tick at any distance; against the 0.97 damping the
            // speed toward the target settles near 0.32 at game speed 1.
            if (dist > 0.0f) {
                const f32 pull = 0.01f * gs / dist;
                v[0] += d.x * pull, v[1] += d.y * pull, v[2] += d.z * pull;
            }
            v[0] *= k, v[1] *= k, v[2] *= k;
            w.advance(i, gs);
        });
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
    const s32 n = std::clamp(e->instance.spawn.birth_rate, 0, std::max(w.free(), 0));
    const RwV3d E = emitter_pos();
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        w.set_at(i, E.x, E.y, E.z);
        f32* v = w.velocity(i);
        v[0] = sfrand(0.2f);
        v[1] = frand(0.1f);
        v[2] = sfrand(0.2f);
        RwV3d d;
        // Without a distance at birth the first removal test would read whatever the slot held.
        w.fade_of(i) = length_to(w.at(i), &d);
    }
    e->instance.spawn.birth_rate = 0;
    return 1.0f;
}

// ---- the tails ----

void generic_flying_soul_tail_run(pfx* souls, const f32* sizes, const u32* colours, s32 last) {
    pfx* e = apfx;
    if (!souls) return;
    const zyp_particles w(&e->instance);
    if (!w.pos || !w.pos0 || !w.age || !w.size || !w.col) return; // tails do not move
    const f32 gs = game_speed;
    const f32 life = static_cast<f32>(e->user[SOUL_TAIL_LIFE].i);
    // Old tails are aged and removed before the births, so the slots they free can be used in this
    // same run.
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > life; },
        [&](s32 i) {
            const s32 k = zyp_table_index(w.age_of(i), last);
            w.set_size(i, sizes[k]);
            w.set_colour(i, colours[k]);
            w.stay(i);
            w.age_of(i) += gs;
        });
    f32& timer = e->user[SOUL_TAIL_TIMER].f;
    timer += gs;
    if (timer < 1.0f) return;
    // Reset to 0, not reduced by 1, so any excess is dropped: at game speed 0.4 the timer reads
    // 0.4, 0.8, 1.2, and every third run gives births.
    timer = 0.0f;
    e->instance.spawn.birth_rate = souls->instance.live_count;
    // One new tail for each living soul, or as many as there are free slots; when slots run short,
    // only the first n souls get one.
    const s32 n = std::clamp(e->instance.spawn.birth_rate, 0, std::max(w.free(), 0));
    u8* from = pfx_get_field(&souls->instance, -2, PFXRF_POSITION);
    const s32 fs = pfx_get_struct_size(&souls->instance, PFXRF_POSITION);
    if (!from) return;
    const u32 c = white();
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        const f32* p = pfx_f32_at(from, fs, b);
        w.set_at(i, p[0], p[1], p[2]);
        w.age_of(i) = 0.0f;
        w.set_size(i, sizes[0]);
        w.set_colour(i, c);
    }
}

f32 pfx_low_flying_soul_tail_run() {
    generic_flying_soul_tail_run(zyp_record(flying_soul_process), grounds_tail_sizes,
                                 grounds_tail_alphas, GROUNDS_TAIL_LAST);
    return 1.0f;
}
f32 pfx_high_flying_soul_tail_run() {
    generic_flying_soul_tail_run(zyp_record(high_flying_soul_process), grounds_tail_sizes,
                                 grounds_tail_alphas, GROUNDS_TAIL_LAST);
    return 1.0f;
}
f32 pfx_orbiting_soul_tail_run() {
    generic_flying_soul_tail_run(zyp_record(orbiting_soul_process), tail_sizes, tail_alphas,
                                 PALACE_TAIL_LAST);
    return 1.0f;
}
f32 pfx_flying_soul_tail_run() {
    generic_flying_soul_tail_run(zyp_record(flying_soul_process), tail_sizes, tail_alphas,
                                 PALACE_TAIL_LAST);
    return 1.0f;
}
f32 pfx_emitted_soul_tail_run() {
    pfx* souls = zyp_handle_get({&emitted_soul_proc_item, &emitted_soul_pfx_item});
    // Ends the tails together with the souls they belong to.
    if (!souls) return -1.0f;
    generic_flying_soul_tail_run(souls, emitted_tail_sizes, emitted_tail_alphas, EMITTED_TAIL_LAST);
    return 1.0f;
}
