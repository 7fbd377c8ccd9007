/*
 * Sparks, arcs and smoke around the victim of a finishing move. A starter creates the effect,
 * keeps a handle to it and binds its emitter to the victim; the matching stopper finds it through
 * that handle and sets its birth rate to 0. Each tick the routines first walk the particles
 * already out, then add new ones around the emitter, and return -1 to end the effect. Sparks and
 * smoke colour their particles from tables that the builders must have filled.
 */
#include "effects/zyp_okthar.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/texture_anim.h"

#include <algorithm>

u32 okthar_qz_spark_alphas[OKTHAR_SPARK_FADE_LAST + 1] = {};
u32 okthar_qz_smoke_alphas[OKTHAR_SMOKE_LAST + 1] = {};
qxitem okthar_spark_pfx = {};
qxitem okthar_electric_arc_pfx = {};
qxitem okthar_smoke_pfx = {};

namespace {

constexpr u32 kSparkId = 0x8036, kArcId = 0x8037, kSmokeId = 0x8035;

// An effect that has already ended has no record any more, so a late stop does nothing.
void stop(const qxitem& h) {
    if (pfx* e = zyp_record(h)) e->instance.spawn.birth_rate = 0;
}

// The handle is set even when creation fails, and is then emptied, so a later stop cannot reach an
// earlier effect. It follows the newest start only.
pfx* start(u32 id, f32 (*routine)(), s32 row, qxitem& h) {
    pfx* e = nullptr;
    create_pfx(id, id, routine, &e, &truv_pfx_table[row]);
    qxitem_set(&h, e ? &e->header : nullptr);
    if (e) e->sort_bias = -1000.0f;
    return e;
}

// The row's texture from the attacker's shared art, with the row's flip-book.
void dress(pfx* e, const qxobj* attacker, s32 row) {
    const pfx_template& t = truv_pfx_table[row];
    set_pfx_texture(&e->instance, zyp_shared_slot(attacker), t.texture_art);
    pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames, t.fb_ticks);
    e->instance.flipbook.loop = t.fb_loop;
}

// The bound matrix comes first, then the emitter object's position, then the world origin, so a
// birth has a point in any case.
RwV3d emitter_pos() {
    if (apfx && apfx->instance.spawn.emitter_matrix) return apfx->instance.spawn.emitter_matrix->pos;
    return apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
}

// A new particle about the victim: at E + (Rs(0.6), Rs(0.2), Rs(0.6)) with velocity
// (Rs(side), up + R(rise), Rs(side)), age 0 and the colour; its index.
s32 add_about(const zyp_particles& w, const RwV3d& E, f32 side, f32 up, f32 rise, u32 colour) {
    // The draws are separate statements because C++ leaves the order of function arguments open,
    // and another order would give other positions from the same random stream. Bounce count and
    // fade age are not set here; the spark routine does that itself.
    const s32 i = w.add();
    const f32 x = sfrand(0.6f), y = sfrand(0.2f), z = sfrand(0.6f);
    w.set_at(i, E.x + x, E.y + y, E.z + z);
    f32* v = w.velocity(i);
    v[0] = sfrand(side);
    v[1] = up + frand(rise);
    v[2] = sfrand(side);
    w.age_of(i) = 0.0f;
    w.set_colour(i, colour);
    return i;
}

u32 rgba(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_spark_okthar_qz(pfx_instance* inst) {
    // Indexed by fade age, not by age. Alpha falls from 255 at entry 0 to about 2.8 at entry 90
    // (255 / 91), so it never quite reaches zero in the table.
    for (s32 i = 0; i <= OKTHAR_SPARK_FADE_LAST; ++i)
        okthar_qz_spark_alphas[i] = rgba(200, 200, 255, 255.0f * (1.0f - static_cast<f32>(i) / 91.0f));
    // The spark routine gives up at once if the bounce or fade arrays are missing, so both extra
    // fields are requested here.
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

void qxpfx_spawnupdate_smoke_okthar_qz(pfx_instance*) {
    for (s32 i = 0; i <= OKTHAR_SMOKE_LAST; ++i) {
        // k drops below 0 after entry 13, and the floor of 100 then holds the colour. Red and
        // green reach the floor at entry 5 (150 * 8 / 13 is about 92), blue at entry 8 (255 * 5 /
        // 13 is about 98), so the blue smoke turns an even grey while its alpha goes on falling.
        const f32 k = 1.0f - static_cast<f32>(i) / 13.0f;
        okthar_qz_smoke_alphas[i] = rgba(std::max(100.0f, 150.0f * k), std::max(100.0f, 150.0f * k),
                                         std::max(100.0f, 255.0f * k),
                                         200.0f * (1.0f - static_cast<f32>(i) / 61.0f));
    }
}

// Nothing to prepare: the arc's routine uses no colour table, bounce count or fade age.
void qxpfx_spawnupdate_electric_arc(pfx_instance*) {}

// ---- starters and stoppers ----

void start_pfx_spark_okthar_qz(qxobj* attacker, qxobj* victim) {
    if (!victim) return;
    pfx* e = start(kSparkId, pfx_okthar_qz_spark_run, TRUV_SPARK_OKTHAR_QZ, okthar_spark_pfx);
    if (!e) return;
    pfx_bind_emitter_to_obj(e, victim, 0);
    dress(e, attacker, TRUV_SPARK_OKTHAR_QZ);
    // A spark comes to rest on its third bounce. The emitted flag starts at 0 so that the effect
    // cannot end before its first spark.
    e->user[OKTHAR_SPARK_BOUNCES].i = 3;
    e->user[OKTHAR_SPARK_EMITTED].i = 0;
}

void start_pfx_electric_arc(qxobj* attacker, qxobj* victim, s32 bone) {
    if (!victim) return;
    pfx* e = start(kArcId, pfx_electric_arc_run, TRUV_ELECTRIC_ARC, okthar_electric_arc_pfx);
    if (!e) return;
    pfx_bind_emitter_to_obj_bone(e, victim, bone);
    dress(e, attacker, TRUV_ELECTRIC_ARC);
}

// Takes no attacker, since it makes no dress call for his shared art.
void start_pfx_smoke_okthar_qz(qxobj* victim) {
    if (!victim) return;
    pfx* e = start(kSmokeId, pfx_okthar_qz_smoke_run, TRUV_SMOKE_OKTHAR_QZ, okthar_smoke_pfx);
    if (!e) return;
    pfx_bind_emitter_to_obj(e, victim, 0);
    e->user[OKTHAR_SMOKE_EMITTED].i = 0;
}

void stop_pfx_spark_okthar_qz() {
    stop(okthar_spark_pfx);
}
void stop_pfx_electric_arc() {
    stop(okthar_electric_arc_pfx);
}
void stop_pfx_smoke_okthar_qz() {
    stop(okthar_smoke_pfx);
}

// ---- per-tick routines ----

f32 pfx_okthar_qz_spark_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.fade_f || !w.bounce_i) return -1.0f;
    const f32 gs = game_speed;
    const f32 g = 0.002f * gs;
    const s32 limit = e->user[OKTHAR_SPARK_BOUNCES].i;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.fade_of(i) >= f32(OKTHAR_SPARK_FADE_LAST); },
        [&](s32 i) {
            f32* v = w.velocity(i);
            // Only a falling spark bounces, so one still under 0.1 on its way up is not counted
            // again. It keeps 30 percent of its speed: -0.05 becomes 0.015.
            if (w.at0(i)[1] < 0.1f && v[1] < 0.0f) {
                ++w.bounces_of(i);
                v[1] *= -0.3f;
            }
            // With a limit of 3, the bounce that raises the count to 3 brings the spark to rest in
            // the same step. It is then held in place, and its vertical speed is cleared while its
            // fade age is still 0.
            const bool resting = w.bounces_of(i) >= limit;
            if (resting && w.fade_of(i) == 0.0f) v[1] = 0.0f;
            if (resting) {
                w.stay(i);
            } else {
                w.advance(i, gs);
                v[1] -= g;
            }
            // The colour is read before the fade age grows. That age grows only at rest, so a
            // spark in flight keeps entry 0 at full alpha however long it flies.
            w.set_colour(i, okthar_qz_spark_alphas[zyp_table_index(w.fade_of(i), OKTHAR_SPARK_FADE_LAST)]);
            w.age_of(i) += gs;
            if (resting) w.fade_of(i) += gs;
        });
    const s32 n = zyp_engine_births(w);
    // Flagged from the first spark on, so a stopped effect ends with its last spark.
    if (n >= 1) e->user[OKTHAR_SPARK_EMITTED].i = 1;
    const RwV3d E = emitter_pos();
    const u32 first = rgba(200, 200, 255, 255);
    for (s32 b = 0; b < n; ++b) {
        const s32 i = add_about(w, E, 0.02f, 0.02f, 0.04f, first);
        w.bounces_of(i) = 0;
        w.fade_of(i) = 0.0f;
    }
    // Tested after the births, so a spark added this tick keeps the effect alive.
    return e->instance.live_count == 0 && e->user[OKTHAR_SPARK_EMITTED].i ? -1.0f : 1.0f;
}

f32 pfx_electric_arc_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return -1.0f;
    const f32 gs = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > OKTHAR_ARC_LIFE; },
        [&](s32 i) {
            w.advance(i, gs);
            w.age_of(i) += gs;
        });
    // A failed draw ends the tick here, before both the births and the end test, so the effect can
    // only end on a tick whose draw succeeds.
    if (!zyp_chance(5.0f)) return 1.0f;
    const s32 n = zyp_burst_births(w);
    const RwV3d E = emitter_pos();
    for (s32 b = 0; b < n; ++b) {
        const s32 i = w.add();
        // Arcs appear 0.05 to 0.07 above the bone and up to 0.3 to either side, then drift
        // sideways and slightly down.
        const f32 x = sfrand(0.3f), y = 0.05f + frand(0.02f), z = sfrand(0.3f);
        w.set_at(i, E.x + x, E.y + y, E.z + z);
        f32* v = w.velocity(i);
        v[0] = sfrand(0.02f);
        v[1] = -frand(0.002f);
        v[2] = sfrand(0.02f);
        w.age_of(i) = 0.0f;
    }
    return e->instance.live_count == 0 ? -1.0f : 1.0f;
}

f32 pfx_okthar_qz_smoke_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return -1.0f;
    const f32 gs = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(OKTHAR_SMOKE_LAST); },
        [&](s32 i) {
            w.advance(i, gs);
            w.set_colour(i, okthar_qz_smoke_alphas[zyp_table_index(w.age_of(i), OKTHAR_SMOKE_LAST)]);
            w.age_of(i) += gs;
        });
    const s32 n = zyp_engine_births(w);
    if (n > 0) e->user[OKTHAR_SMOKE_EMITTED].i = 1;
    const RwV3d E = emitter_pos();
    // The same colour as entry 0 of the smoke table, so there is no jump when the walk first
    // colours the particle.
    const u32 first = rgba(150, 150, 255, 200);
    for (s32 b = 0; b < n; ++b) add_about(w, E, 0.04f, 0.01f, 0.04f, first);
    return e->instance.live_count == 0 && e->user[OKTHAR_SMOKE_EMITTED].i ? -1.0f : 1.0f;
}
