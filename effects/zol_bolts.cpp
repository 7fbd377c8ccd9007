/*
 * Spark and glow effects for three fighters' bolts: what trails a bolt, what bursts where it
 * strikes, and glows that cover a body's skeleton. A starter makes the record, sets its timers in
 * the user words and names the object to follow. The routine then runs each tick from apfx,
 * removing and moving old particles, giving birth while its source or emission lasts, and counting
 * down any timers. Two of the strike bursts share run_burst, whose burst_kind says which words
 * hold emission and life. Routines that end through zol_result_own take their own frame object
 * with them.
 */
#include "effects/zol_bolts.h"

#include "effects/zol.h"
#include "effects/zol_smoke.h" // the skeleton segments
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/utils.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <cmath>

namespace {

constexpr s32 kUlventTrailRow = 26;
constexpr s32 kUlventExplodeRow = 27;
constexpr s32 kWeskTrailRow = 36;
constexpr s32 kWeskExplodeRow = 37;
constexpr s32 kBodyRow = 38;
constexpr s32 kTailRow = 39;
constexpr s32 kZapExplodeRow = 40;

constexpr zol_flipbook kSparkBook = {64, 16, 16, 16, 4.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;

// Fighter 14's spark kinds in the integer field: a faller bounces up to three times, then rests;
// a flier never falls.
constexpr s32 kFaller = 0;
constexpr s32 kRests = 3;
constexpr s32 kFlier = 10;

constexpr u8 kPink[4] = {255, 200, 200, 255};
constexpr u8 kWhite[4] = {255, 255, 255, 255};

pfx* make(u32 id, f32 (*routine)(), s32 row, s32 slot, u32 art, const zol_flipbook* fb) {
    pfx* e = zol_create(id, routine, row);
    if (e) zol_texture(e, slot, art, fb);
    return e;
}

// The spread is a cube, not a sphere: with r 0.1 a corner lies about 0.17 from the centre.
RwV3d spread(f32 r) {
    RwV3d v;
    v.x = sfrand(r);
    v.y = sfrand(r);
    v.z = sfrand(r);
    return v;
}

RwV3d plus(const RwV3d& a, const RwV3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Nearer to the world origin than the arena's radius.
bool inside_arena(const f32* p) {
    // Height counts as well as x and z, but both callers ask this just for sparks under 0.05 or
    // 0.03. A point exactly at the radius is outside.
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < arena_radius;
}

// The common survivor of the bolt sparks: colour and size carried, ageing, moving.
void carry_and_move(const zol_particles& w, s32 i) {
    w.colour_forward(i);
    w.size_forward(i);
    w.age_of(i) += game_speed;
    // Moves from the previous position by the velocity, so a caller that changes either must do so
    // before calling.
    w.advance(i, game_speed);
}

// -1.0, with the own frame object gone, unless `go_on`.
// A point on segment s of the skeleton set, spread by its radius (up only on y).
RwV3d on_segment(qxobj* body, s32 set, s32 s) {
    // Set and segment together index the bone tables, the segment alone the radius table: set 1,
    // segment 3 reads bone entry SKELETON_SEGMENTS + 3 and radius entry 3. The mask turns any set
    // number into 0 or 1.
    const s32 k = (set & 1) * SKELETON_SEGMENTS + s;
    const RwV3d a = zol_bone_pos(body, skeleton_start_bone_id[k]);
    const RwV3d b = zol_bone_pos(body, skeleton_end_bone_id[k]);
    const f32 t = frand(1.0f);
    const f32 r = skeleton_radius_table[s];
    RwV3d p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    p.x += sfrand(r);
    p.y += frand(r);
    p.z += sfrand(r);
    return p;
}

// The explosions of fighters 10 and 4: sparks from the own frame object flying apart, fading by
// 10 a tick once the hold (user_float[3]) is over; births while the emission lasts.
struct burst_kind {
    s32 emission, life; // their user_float words
    f32 offset;         // birth at the object plus random in [0, offset] on each axis
    f32 spread;         // velocity random in [-spread, spread] on each axis
    const u8* colour;
    f32 size;
};
// The first two numbers must match the words the starters fill: emission in 0 and life in 2 here,
// emission in 1 and life in 0 for the other kind.
constexpr burst_kind kOktharBurst = {0, 2, 0.1f, 0.1f, kWhite, 0.25f};
constexpr burst_kind kWeskagholanBurst = {1, 0, 0.0f, 0.13f, kPink, 0.3f};

f32 run_burst(const burst_kind& k) {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return zol_result_own(e, false);
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const bool fading = !(user_float<3>(e) > 0.0f);
    // At game speed 1 the alpha falls from 255 to 25 in 23 passes, and the 24th, which would give
    // 15, removes the spark. Below game speed 0.1 the step truncates to 0 and nothing fades.
    const s32 fade = zol_step(10.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 20); },
        [&](s32 i) { carry_and_move(w, i); });
    // user_float needs a constant index, while these words are chosen by the kind at run time.
    f32& emission = e->user[PFX_USER_FLOAT + k.emission].f;
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    // The emission is tested before it is counted down, so 3.0 at game speed 1 allows births in
    // three ticks. A tick whose newborns do not all fit gets none.
    if (own && emission > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at = own->pos;
            if (k.offset > 0.0f) {
                at.x += frand(k.offset);
                at.y += frand(k.offset);
                at.z += frand(k.offset);
            }
            w.born(first + j, at, spread(k.spread), k.colour, k.size);
        }
    }
    zol_count_down(emission);
    zol_count_down(user_float<3>(e));
    return zol_result_own(e, zol_life_while_live(e, e->user[PFX_USER_FLOAT + k.life].f));
}

} // namespace

// ---- fighter 10 ----

void start_okthar_zap_tail(qxobj* bolt) {
    pfx* e = make(OKTHAR_ZAP_ID, pfx_okthar_zap_tail, kTailRow, 0, BOLT_SPARK_ART, &kSparkBook);
    if (!e) return;
    if (bolt) zol_bind_to_obj(e, bolt);
    set_user_obj(e, bolt);
}

f32 pfx_okthar_zap_tail() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const s32 fade = zol_step(10.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 20); },
        [&](s32 i) { carry_and_move(w, i); });
    qxobj* bolt = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (bolt && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            RwV3d at;
            generate_sphere_table(1, &bolt->pos, 0, &at, 0.1f, 0.1f);
            // Born at rest: the sparks stay where they are in the world as the bolt moves on, and
            // that forms the tail.
            w.born(first + j, at, {0.0f, 0.0f, 0.0f}, kWhite, 0.25f);
        }
    }
    // No life of its own: it lasts while the bolt does, then fades out.
    return inst->live_count > 0 ? 1.0f : -1.0f;
}

void start_okthar_zap_explode(qxobj* bolt, qxobj* owner) {
    pfx* e = make(OKTHAR_ZAP_ID, pfx_okthar_zap_explode, kZapExplodeRow, 0, BOLT_SPARK_ART,
                  &kSparkBook);
    if (!e) return;
    // Any owner other than p1_obj, null included, makes p1_obj the victim.
    qxobj* victim = owner == p1_obj ? p2_obj : p1_obj;
    zol_place_own_obj(e, zol_strike_point(victim, bolt));
    user_float<0>(e) = 2.0f;   // emission
    user_float<2>(e) = 100.0f; // life
}

f32 pfx_okthar_zap_explode() {
    return run_burst(kOktharBurst);
}

void start_okthar_body_explode(qxobj* body, f32 hold) {
    pfx* e = make(OKTHAR_BODY_ID, pfx_okthar_body_explode, kBodyRow, 0, BOLT_SPARK_ART,
                  &kSparkBook);
    if (!e) return;
    // A null body is accepted: nothing is bound here, and the routine then finds no body and gives
    // no births.
    if (body) pfx_bind_emitter_to_obj_bone(e, body, 0);
    user_float<0>(e) = 200.0f; // life
    user_float<1>(e) = 3.0f;   // emission
    user_float<2>(e) = hold;
    user_int<0>(e) = 0; // skeleton set
    set_user_obj(e, body);
}

f32 pfx_okthar_body_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // A body that has gone leaves its glows where they were and gets no more.
    qxobj* body = user_obj(e);
    const s32 set = user_int<0>(e);
    const bool fading = !(user_float<2>(e) > 0.0f);
    const s32 fade = zol_step(10.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, 20); },
        [&](s32 i) {
            // While the body exists, a survivor jumps to a new random point on the segment its
            // slot number gives, so the glows flicker along the moving body. A particle moved into
            // a freed slot takes over that slot's segment. Without a body, advancing by 0 carries
            // the old position into the current frame.
            w.colour_forward(i);
            w.size_forward(i);
            // The flip-book stays on its first cell: AGE is left alone.
            if (body)
                w.set_at(i, on_segment(body, set, i % SKELETON_SEGMENTS));
            else
                w.advance(i, 0.0f);
        });
    const s32 births = inst->spawn.birth_rate;
    if (body && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        // Newborns are spread by j, later ticks by slot number. The two agree when first is a
        // multiple of SKELETON_SEGMENTS; otherwise a glow changes segment in its second tick.
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j)
            w.born(first + j, on_segment(body, set, j % SKELETON_SEGMENTS), {0.0f, 0.0f, 0.0f},
                 kWhite, 0.25f);
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    return zol_life_unless_empty(e, user_float<0>(e)) ? 1.0f : -1.0f;
}

void vordask_body_burst_both(f32 hold) {
    start_okthar_body_explode(plyr_obj, hold);
    start_okthar_body_explode(zol_other_fighter(), hold);
}

void vordask_body_burst_self(f32 hold) {
    start_okthar_body_explode(plyr_obj, hold);
}

// ---- fighter 4 ----

void start_weskagholan_zap_trail(qxobj* bolt) {
    pfx* e = make(WESKAGHOLAN_ZAP_FX_ID, pfx_weskagholan_zap_trail, kWeskTrailRow, 0,
                  BOLT_SPARK_ART, &kSparkBook);
    if (!e) return;
    user_float<0>(e) = 350.0f; // life
    user_float<3>(e) = 0.0f;   // hold
    set_user_obj(e, bolt);
}

f32 pfx_weskagholan_zap_trail() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return zol_result_own(e, false);
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const bool fading = !(user_float<3>(e) > 0.0f);
    // From 255 at game speed 1, the 122nd pass would give 11 and removes the spark. Below game
    // speed 0.5 the step is 0 and sparks do not fade.
    const s32 fade = zol_step(2.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            if (!fading) return false;
            // A spark falling at 0.02 or faster keeps its alpha until it lands, which zeroes its
            // velocity, or passes below -0.05. Vertical speed is drawn between -0.03 and 0.01, so
            // some sparks qualify from birth.
            const bool sinks_fast = w.velocity(i)[1] <= -0.02f && !(w.at0(i)[1] < -0.05f);
            return !sinks_fast && zol_fade(w.colour0(i)[3], fade, 12);
        },
        [&](s32 i) {
            w.colour_forward(i);
            f32* v = w.velocity(i);
            f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
            // A height of exactly 0.05 marks a landed spark: its zero velocity preserves that
            // value, so it enters neither branch again and its AGE stands still. Sparks sinking at
            // 0.01 or slower take the first branch and age, without a floor test.
            if (v[1] >= -0.01f && p0[1] != 0.05f) {
                w.age_of(i) += game_speed;
            } else if (p0[1] < 0.05f && inside_arena(p0)) {
                // Landed: it lies on the floor from now on.
                v[0] = v[1] = v[2] = 0.0f;
                p0[1] = 0.05f;
            }
            w.size_forward(i);
            w.advance(i, game_speed);
        });
    qxobj* bolt = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (bolt && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const RwV3d behind = {bolt->pos.x - 1.3f * bolt->vel.x, bolt->pos.y - 1.3f * bolt->vel.y,
                              bolt->pos.z - 1.3f * bolt->vel.z};
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const RwV3d at = plus(behind, spread(0.08f));
            RwV3d v;
            v.x = sfrand(0.015f);
            v.y = -0.01f + sfrand(0.02f);
            v.z = sfrand(0.015f);
            w.born(first + j, at, v, kPink, 0.2f);
        }
    }
    zol_count_down(user_float<3>(e));
    return zol_result_own(e, zol_life_while_live(e, user_float<0>(e)));
}

void start_weskagholan_zap_explode(qxobj* bolt, qxobj* victim) {
    pfx* e = make(WESKAGHOLAN_ZAP_FX_ID, pfx_weskagholan_zap_explode, kWeskExplodeRow, 0,
                  BOLT_SPARK_ART, &kSparkBook);
    if (!e) return;
    zol_place_own_obj(e, zol_strike_point(victim, bolt));
    user_float<0>(e) = 50.0f; // life
    user_float<1>(e) = 3.0f;  // emission
    user_float<3>(e) = 0.0f;  // hold
}

f32 pfx_weskagholan_zap_explode() {
    return run_burst(kWeskagholanBurst);
}

// ---- fighter 14 ----

void start_ulvent_zap_trail(qxobj* bolt, qxobj* owner) {
    pfx* e = make(ULVENT_ZAP_TRAIL_ID, pfx_ulvent_zap_trail, kUlventTrailRow,
                  zol_shared_slot(owner), ULVENT_GLOW_ART, nullptr);
    if (!e) return;
    // Following the bolt without owning it: the bolt outlives its trail.
    if (bolt) zol_bind_to_obj(e, bolt);
    user_float<0>(e) = 150.0f; // life
    user_float<2>(e) = 1.0f;   // delay
    // user_obj holds the owner here; the routine reaches the bolt through the emitter instead.
    set_user_obj(e, owner);
}

f32 pfx_ulvent_zap_trail() {
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 fade = zol_step(20.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            if (zol_fade(w.colour0(i)[3], fade, 30)) return true;
            // Size is what ends a glow at game speed 1: 0.8 shrinks by a tenth each tick to about
            // 0.383 after seven updates, and the eighth test removes it while its alpha is still
            // 95.
            return w.age_of(i) > 30.0f || w.size0_of(i) < 0.4f;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.advance(i, 0.0f);
            // A tick of its own, whatever the game speed.
            w.age_of(i) += 1.0f;
            const f32 s = w.size0_of(i);
            w.size_of(i) = s > 0.4f ? s * 0.9f : s;
        });
    qxobj* bolt = zol_emitter_obj(e); // followed, not owned
    const s32 births = inst->spawn.birth_rate;
    if (bolt && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j)
            w.born(first + j, bolt->pos, {0.0f, 0.0f, 0.0f}, kWhite, 0.8f);
    }
    return zol_life_while_live(e, user_float<0>(e)) ? 1.0f : -1.0f;
}

void start_ulvent_zap_explode(qxobj* bolt, qxobj* owner) {
    pfx* e = make(ULVENT_ZAP_EXPLODE_ID, pfx_ulvent_zap_explode, kUlventExplodeRow,
                  zol_shared_slot(owner), ULVENT_GLOW_ART, nullptr);
    if (!e) return;
    if (qxobj* own = zol_emitter_obj(e); own && bolt) {
        own->pos = bolt->pos;
        own->vel = bolt->vel;
        update_qxobj(own);
    }
    user_float<0>(e) = 300.0f; // life
    user_float<1>(e) = 3.0f;   // emission
}

f32 pfx_ulvent_zap_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge | PFXPM_INT7);
    if (!w.ok) return zol_result_own(e, false);
    pfx_instance* inst = &e->instance;
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            const s32 c = w.i7_of(i);
            const bool fell_off = c < kRests && w.at0(i)[1] < -1.0f;
            // Sparks still bouncing keep their full alpha and are removed when they drop below
            // -1.0, as those past the arena's edge do, having no floor there.
            if (c < kRests && !fell_off) return false;
            // The kind doubles as the fade speed. At game speed 1 a resting spark loses 3 a tick
            // and goes at 13 or below, in pass 81 from 255; a flier loses 10 and goes at 20 or
            // below, in pass 24. The last term removes a fallen spark whatever its alpha.
            return zol_fade(w.colour0(i)[3], zol_step(f32(c)), c + 10) || c < kRests;
        },
        [&](s32 i) {
            s32& c = w.i7_of(i);
            f32* v = w.velocity(i);
            f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
            if (c != kFlier) v[1] -= 0.005f * game_speed;
            if (p0[1] < 0.03f && c < kRests && inside_arena(p0)) {
                // A spark falling at 0.105 after gravity leaves upwards at 0.0525, with x and z
                // halved. The third hit makes the kind 3, yet the spark still moves with that
                // bounce in this tick; the next one stops it and pins it at 0.03.
                ++c;
                p0[1] = 0.03f;
                v[1] *= -0.5f;
                v[0] *= 0.5f;
                v[2] *= 0.5f;
            } else if (c == kRests) {
                v[0] = v[1] = v[2] = 0.0f;
                p0[1] = 0.03f;
            }
            carry_and_move(w, i);
        });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (own && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwMatrix* m = RwFrameGetMatrix(own->frame);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d local;
            local.x = sfrand(0.15f);
            local.y = sfrand(0.18f);
            local.z = sfrand(0.15f);
            RwV3d v;
            v3_x_mat(&v, &local, m);
            s32 c = kFaller;
            // Births 0, 3, 6 and so on are fallers and the rest fliers, so 6 births give 2 and 4.
            // A flier's downward speed is flipped after the matrix turn, so it is the world's
            // vertical that counts.
            if (j % 3 != 0) {
                c = kFlier;
                if (v.y < 0.0f) v.y = -v.y;
            }
            w.born(i, own->pos, v, kWhite, 0.15f);
            w.i7_of(i) = c;
        }
    }
    if (own) {
        // It drifts on with the bolt's last velocity, slowing, whatever the game speed.
        own->vel = {own->vel.x * 0.88f, own->vel.y * 0.88f, own->vel.z * 0.88f};
        // The velocity is cut before the move, so the steps are 0.88, 0.774 and so on of the
        // bolt's, and the whole drift stays within about 7.33 times its velocity. As this follows
        // the births, new sparks start from the position before the move.
        own->pos = plus(own->pos, own->vel);
        update_qxobj(own);
    }
    zol_count_down(user_float<1>(e));
    return zol_result_own(e, zol_life_unless_empty(e, user_float<0>(e)));
}
