/*
 * Raises stomp dust rings, a fire burst and a low explosion from particles stepped by hand. A
 * set-up call ends what its handles hold, creates two new effects, stores them in the handles and
 * builds the sine table that the births read; a firing call then moves the emitters and loads
 * birth counts and timers. Each tick a run routine takes its effect from apfx, walks the live
 * particles through the tables written by the spawnupdate builders, counts down the emission and
 * then adds new particles. The belly-slam ring shares the stomp routine but sits in no handle.
 */
#include "effects/zyp_ground.h"

#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "fight/move_primitives.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/texture_anim.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

qxitem fast_stomp_proc_item = {}, fast_stomp_pfx_item = {};
qxitem slow_stomp_proc_item = {}, slow_stomp_pfx_item = {};
qxitem fire_burst_proc_item = {}, fire_burst_pfx_item = {};
qxitem explosion_proc_item = {}, explosion_pfx_item = {};

// One entry per whole tick of age, and one more than the life, because a particle is removed only
// when its age is past the last index: at age 40 a stomp particle still reads entry 40.
f32 stomp_dust_sizes[STOMP_DUST_LIFE + 1] = {};
u32 stomp_dust_alphas[STOMP_DUST_LIFE + 1] = {};
f32 fire_burst_sizes[FIRE_BURST_LIFE + 1] = {};
u32 fire_burst_alphas[FIRE_BURST_LIFE + 1] = {};
f32 explosion_sizes[EXPLOSION_LIFE + 1] = {};
u32 explosion_alphas[EXPLOSION_LIFE + 1] = {};

namespace {

constexpr zyp_handle kFastStomp = {&fast_stomp_proc_item, &fast_stomp_pfx_item};
constexpr zyp_handle kSlowStomp = {&slow_stomp_proc_item, &slow_stomp_pfx_item};
constexpr zyp_handle kFireBurst = {&fire_burst_proc_item, &fire_burst_pfx_item};
constexpr zyp_handle kExplosion = {&explosion_proc_item, &explosion_pfx_item};

constexpr s32 kLeftFoot = 10, kRightFoot = 11;
// Arenas outside the table raise a plain grey dust.
constexpr u8 kPlainDust[4] = {150, 140, 125, 200};

// The birth colour of the stomp dust, taken with its tables.
u32 g_stomp_colour = 0;

const u8* arena_dust() {
    return current_bgnd >= 0 && current_bgnd < NUM_BGNDS ? bgnd_table[current_bgnd].dust
                                                         : kPlainDust;
}

u32 packed(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

s32& birth_ticks(pfx* e) {
    return e->user[STOMP_BIRTH_TICKS].i;
}
s32& delay(pfx* e) {
    return e->user[STOMP_DELAY].i;
}
f32& speed_out(pfx* e) {
    return e->user[STOMP_SPEED].f;
}

// Fires a stomp dust already aimed: births for ten more ticks, at most twenty.
void fire_stomp(pfx* e, s32 births, f32 speed, s32 ticks_late) {
    e->instance.spawn.birth_rate = births;
    // Firings add up to the cap: with 6 ticks left the count becomes 16, with 14 left it becomes
    // 20 and not 24.
    birth_ticks(e) = std::min(birth_ticks(e) + 10, 20);
    e->sort_bias = -1000.0f;
    speed_out(e) = speed;
    delay(e) = ticks_late;
}

pfx* create_stomp_dust(const qxobj* art_of) {
    pfx* e = nullptr;
    if (!create_pfx(PID_STOMP_DUST, PID_STOMP_DUST, pfx_stomp_dust_run, &e,
                    &truv_pfx_table[TRUV_STOMP_DUST]) ||
        !e)
        return nullptr;
    set_pfx_texture(&e->instance, zyp_shared_art_slot(art_of), ART_STOMP_DUST);
    return e;
}

pfx* create_fire(s32 row, f32 (*routine)()) {
    pfx* e = nullptr;
    if (!create_pfx(PID_VEZHRAK_FIRE_BURST, PID_VEZHRAK_FIRE_BURST, routine, &e,
                    &truv_pfx_table[row]) ||
        !e)
        return nullptr;
    const pfx_template& t = truv_pfx_table[row];
    set_pfx_texture(&e->instance, zyp_shared_art_slot(plyr_obj), ART_VEZHRAK_FIRE);
    pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames,
                        t.fb_ticks);
    e->instance.flipbook.loop = t.fb_loop; // 0: the flame holds its last cell
    return e;
}

// A fighter made again within a screen runs his set-up again: the effects his handles still
// hold end, so that each set-up leaves one pair and a remade fighter gives his memory back.
void end_held(const zyp_handle& h) {
    if (!zyp_handle_get(h)) return;
    if (qxhdr* p = qxitem_get(h.proc)) qxhdr_destroy(p);
}

// A failed creation passes through as null, so the set-ups can store the result without a test of
// their own.
qxproc* proc_of(pfx* e) {
    return e ? reinterpret_cast<qxproc*>(qxitem_get(&e->proc)) : nullptr;
}

// The divisor is last + 1, so the fade stops just short of nothing. For the stomp dust (last 40,
// size 0.25, grow 5) the size runs from 0.25 to about 1.47, and an alpha of 200 falls to about
// 4.9.
void fill(f32* sizes, u32* colours, s32 last, f32 size, f32 grow, const u8 rgb[3], f32 alpha) {
    const f32 n = static_cast<f32>(last + 1);
    for (s32 a = 0; a <= last; ++a) {
        const f32 u = static_cast<f32>(a) / n;
        sizes[a] = size * (1.0f + grow * u);
        colours[a] = packed(rgb[0], rgb[1], rgb[2], alpha * (1.0f - u));
    }
}

// A unit vector in the floor plane at sine step k.
RwV3d around(s32 k) {
    // x is read 256 steps ahead of z, and both indexes wrap at the table's end. k must not be
    // negative, since the remainder could then be negative too.
    return {soul_sine[(k + 256) % SOUL_SINE_STEPS], 0.0f, soul_sine[k % SOUL_SINE_STEPS]};
}

// A new particle past the last live one: its velocity, position, age 0, size and colour.
void born(const zyp_particles& w, const RwV3d& v, const RwV3d& at, f32 size, u32 colour) {
    const s32 i = w.add();
    f32* pv = w.velocity(i);
    pv[0] = v.x, pv[1] = v.y, pv[2] = v.z;
    w.set_at(i, at.x, at.y, at.z);
    w.age_of(i) = 0.0f;
    w.set_size(i, size);
    w.set_colour(i, colour);
}

const RwV3d* emitter_at() {
    return apfx_emitter_obj ? &apfx_emitter_obj->pos : nullptr;
}

// The walk shared by the three: removal past life (the moved particle tested next), velocity by
// game_speed, then size and colour by the age before it grows.
template <class Push> void walk(const zyp_particles& w, const zyp_age_tables& t, Push push) {
    const f32 speed = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) > f32(t.last); },
        [&](s32 i) {
            push(w.velocity(i));
            w.advance(i, speed);
            zyp_age_step(w, i, t, speed);
        });
}

// The timed emission of the fire burst and the explosion: word 6 counts down by game_speed, at
// 0 the births stop.
void count_down(pfx* e) {
    // The timer is tested before it is lowered, and births follow this call in the same tick. At
    // game speed 1 a timer of 2 gives births on two ticks; the third finds 0 and clears the rate.
    if (zyp_emission_timer(e) > 0.0f)
        zyp_emission_timer(e) -= game_speed;
    else
        e->instance.spawn.birth_rate = 0;
}

} // namespace

// ---- fighter 20's stomps ----

void qxpfx_spawnupdate_stomp_dust(pfx_instance*) {
    // The arena is read only when this builder runs, so a change of arena shows in the dust only
    // after it runs again. g_stomp_colour equals table entry 0, so a newborn particle matches its
    // first walk.
    const u8* c = arena_dust();
    fill(stomp_dust_sizes, stomp_dust_alphas, STOMP_DUST_LIFE, 0.25f, 5.0f, c, c[3]);
    g_stomp_colour = packed(c[0], c[1], c[2], c[3]);
}

void start_pfx_stomp_dust_proc() {
    end_held(kFastStomp);
    end_held(kSlowStomp);
    pfx* fast = create_stomp_dust(plyr_obj);
    pfx* slow = create_stomp_dust(plyr_obj);
    zyp_handle_set(kFastStomp, proc_of(fast), fast);
    zyp_handle_set(kSlowStomp, proc_of(slow), slow);
    build_sine_table();
}

// Needs the set-up to have run: with the fast handle empty nothing happens. If only the slow ring
// is gone, the fast one still goes out, but without the sound, which is requested last.
void start_pfx_stomp_dust(qxobj* obj) {
    if (!obj || !zyp_handle_get(kFastStomp)) return;
    const s32 bone = am_i_flipped() ? kRightFoot : kLeftFoot;
    const RwV3d foot = obj->bones && bone < obj->num_bones ? obj->bones[bone].world.pos : obj->pos;
    const RwV3d at = {foot.x, 0.0f, foot.z};
    pfx* fast = zyp_reaim(kFastStomp, at, true);
    if (!fast) return;
    fire_stomp(fast, 20, 0.3f, 0);
    if (!zyp_handle_get(kSlowStomp)) return;
    pfx* slow = zyp_reaim(kSlowStomp, at, true);
    if (!slow) return;
    // While a delay is left the run routine returns before it counts birth ticks, so the slow ring
    // waits ten ticks and still has all its birth ticks afterwards.
    fire_stomp(slow, 10, 0.1f, 10);
    snd_req(SND_STOMP);
}

// Makes a new effect for each call, so rings can overlap, and a later set-up does not end them.
// The caller gets the effect, or null on failure.
pfx* start_pfx_belly_slam_ring(qxobj* obj) {
    if (!obj) return nullptr;
    pfx* e = create_stomp_dust(obj);
    if (!e) return nullptr;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    o->pos = {obj->pos.x, 0.0f, obj->pos.z};
    o->motion_flags |= QXOBJ_POS_DIRTY;
    update_qxobj(o);
    fire_stomp(e, 20, 0.3f, 0);
    return e;
}

f32 pfx_stomp_dust_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    // Raised to the game speed so that the drag does not depend on the step: two ticks at speed
    // 0.5 slow a particle as much as one at speed 1.
    const f32 d = std::pow(0.95f, game_speed);
    if (delay(e) != 0) {
        // Frozen: this tick's frame shows the particles where the last one left them.
        --delay(e);
        if (e->instance.live_count > 0)
            std::memcpy(w.pos, w.pos0, static_cast<size_t>(e->instance.live_count) * size_t(w.rs));
        return 1.0f;
    }
    walk(w, {stomp_dust_sizes, stomp_dust_alphas, STOMP_DUST_LIFE, false}, [d](f32* v) {
        v[0] *= d;
        v[2] *= d;
    });
    // From 10, ten ticks give births and the eleventh clears the rate; game_speed does not scale
    // this count.
    if (birth_ticks(e) != 0)
        --birth_ticks(e);
    else
        e->instance.spawn.birth_rate = 0;
    const RwV3d* from = emitter_at();
    if (e->instance.spawn.birth_rate == 0 || !from) return 1.0f;
    const s32 n = zyp_burst_births(w);
    const f32 s = speed_out(e);
    for (s32 b = 0; b < n; ++b) {
        const RwV3d dir = around(s32(randu0(SOUL_SINE_STEPS)));
        const RwV3d v = {s * dir.x, 0.0f, s * dir.z};
        // The start lies one step of velocity out from the centre, so the fast ring begins 0.3
        // away from it. The height is fixed, whatever the emitter's own.
        born(w, v, {from->x + v.x, 0.125f, from->z + v.z}, 0.25f, g_stomp_colour);
    }
    return 1.0f;
}

// ---- fighter 0's fire burst and explosion ----

void qxpfx_spawnupdate_fire_burst_vezhrak(pfx_instance*) {
    const u8 white[3] = {255, 255, 255};
    fill(fire_burst_sizes, fire_burst_alphas, FIRE_BURST_LIFE, 0.6f, 2.0f, white, 255.0f);
}

void qxpfx_spawnupdate_explosion_vezhrak(pfx_instance*) {
    const u8 white[3] = {255, 255, 255};
    fill(explosion_sizes, explosion_alphas, EXPLOSION_LIFE, 0.35f, 2.0f, white, 128.0f);
}

void start_pfx_vezhrak_fire_burst_proc() {
    end_held(kFireBurst);
    end_held(kExplosion);
    pfx* burst = create_fire(TRUV_FIRE_BURST_VEZHRAK, pfx_vezhrak_fire_burst_run);
    pfx* blast = create_fire(TRUV_EXPLOSION_VEZHRAK, pfx_vezhrak_explosion_run);
    zyp_handle_set(kFireBurst, proc_of(burst), burst);
    zyp_handle_set(kExplosion, proc_of(blast), blast);
    build_sine_table();
}

// If the burst cannot be fired the explosion is not tried, and the sound comes only when both went
// off.
void start_pfx_vezhrak_fire_burst(const RwV3d* point) {
    if (!point) return;
    const RwV3d at = {point->x, 0.0f, point->z};
    if (!zyp_fire_timed(kFireBurst, at, true, 3, 20.0f, 40.0f)) return;
    if (!zyp_fire_timed(kExplosion, at, true, 10, 10.0f, 20.0f)) return;
    snd_req(SND_FIRE_BURST);
}

f32 pfx_vezhrak_fire_burst_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    // Over 90 ticks at game speed 1 this takes about 0.027 off a rise that starts at 0.06 or more,
    // so the flames slow down but do not sink back.
    const f32 fall = 0.0003f * game_speed;
    walk(w, {fire_burst_sizes, fire_burst_alphas, FIRE_BURST_LIFE, false},
         [fall](f32* v) { v[1] -= fall; });
    count_down(e);
    const RwV3d* from = emitter_at();
    if (e->instance.spawn.birth_rate == 0 || !from) return 1.0f;
    const s32 n = zyp_engine_births(w);
    const u32 white = packed(255, 255, 255, 255);
    for (s32 b = 0; b < n; ++b) {
        // One draw after another: the spread, the direction, the rise.
        const f32 r = 0.005f + frand(0.01f);
        const RwV3d dir = around(s32(randu0(SOUL_SINE_STEPS)));
        const RwV3d v = {r * dir.x, 0.06f + frand(0.06f), r * dir.z};
        born(w, v, {from->x + v.x, from->y + v.y, from->z + v.z}, 0.6f, white);
    }
    return 1.0f;
}

f32 pfx_vezhrak_explosion_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    // The empty push leaves the velocity as born: at 0.075 a tick a particle drifts about 4.5
    // units outward in 60 ticks, at a constant height.
    walk(w, {explosion_sizes, explosion_alphas, EXPLOSION_LIFE, false}, [](f32*) {});
    count_down(e);
    const RwV3d* from = emitter_at();
    if (e->instance.spawn.birth_rate == 0 || !from) return 1.0f;
    const s32 n = zyp_engine_births(w);
    const u32 glow = packed(255, 255, 239, 128);
    for (s32 b = 0; b < n; ++b) {
        const RwV3d dir = around(s32(randu0(SOUL_SINE_STEPS)));
        const RwV3d v = {0.075f * dir.x, 0.0f, 0.075f * dir.z};
        born(w, v, {from->x + v.x, 0.175f, from->z + v.z}, 0.35f, glow);
    }
    return 1.0f;
}
