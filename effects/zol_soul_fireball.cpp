/*
 * Runs two families of particle effects: glows that pass from one fighter to the other, and the
 * flames, embers and sparks of a thrown ball. A start function fills the effect's user slots with
 * timers and an object. The tick routine finds its effect in apfx, walks the live particles, gives
 * birth, then counts down and returns 1 to go on or -1 to end. The steal tick itself starts the
 * absorb when its first glow reaches a hand. Trail and embers follow the ball, while the two
 * bursts stand on an object of their own and must destroy it whenever they return -1.
 */
#include "effects/zol_soul_fireball.h"

#include "effects/zol.h"
#include "effects/zol_smoke.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"

#include <algorithm>
#include <cmath>

// Read together with the end table: a segment's end bone is the next segment's start, so chain 0
// runs 24, 20, 15, 1, 4, 7 and chain 1 runs 25, 21, 17, 2, 5, 8. A change in one table needs the
// matching change in the other, or the glows jump between segments.
const s32 soul_absorb_start_bone_id[SOUL_ABSORB_CHAINS * SOUL_ABSORB_SEGMENTS] = {
    24, 20, 15, 1, 4, 25, 21, 17, 2, 5};
const s32 soul_absorb_end_bone_id[SOUL_ABSORB_CHAINS * SOUL_ABSORB_SEGMENTS] = {
    20, 15, 1, 4, 7, 21, 17, 2, 5, 8};

namespace {

constexpr s32 kStealRow = 65;
constexpr s32 kAbsorbRow = 66;
constexpr s32 kTrailRow = 61;
constexpr s32 kExplodeRow = 62;
constexpr s32 kSparksRow = 63;
constexpr s32 kEmbersRow = 64;

constexpr s32 kHandA = 25; // target 0
constexpr s32 kHandB = 24; // target 1
// Must stay wide enough for kTopSpeed: at game_speed 1 a glow 0.3 from the hand steps 0.2 and
// lands 0.1 from it, inside this radius, instead of swinging to and fro across it.
constexpr f32 kArrival = 0.15f;
constexpr f32 kTopSpeed = 0.2f;

// A mask has to name the streams its routine touches: size_of goes with PFXRM_SIZE, rot_of with
// PFXRM_ROTATION, and likewise for the PFXPM flags.
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kFlames = kPosColSize | PFXRM_ROTATION;
constexpr zol_flipbook kFlameBook = {64, 16, 16, 16, 1.0f};
constexpr zol_flipbook kEmberBook = {64, 16, 16, 16, 1.5f};
// Trail flames and both bursts end by this age, in ticks, with no fade. The embers ignore it and
// end by their alpha.
constexpr f32 kFlameAge = 16.0f;
constexpr f32 kPi = 3.14159265f;

RwV3d sub(const RwV3d& a, const RwV3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
f32 dist(const RwV3d& a, const RwV3d& b) {
    const RwV3d d = sub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
// The accessors with a 0 read the particle as the last tick left it; those without write this
// tick's state.
RwV3d prev_at(const zol_particles& w, s32 i) {
    const f32* p = w.at0(i);
    return {p[0], p[1], p[2]};
}
// Expects a unit direction; a longer one would raise the speed above the one asked for.
void set_velocity(const zol_particles& w, s32 i, const RwV3d& dir, f32 speed) {
    f32* v = w.velocity(i);
    v[0] = dir.x * speed, v[1] = dir.y * speed, v[2] = dir.z * speed;
}

// Any object other than p1_obj yields p1_obj, so callers must pass one of the two fighters.
qxobj* fighter_opposite(const qxobj* o) {
    return o == p1_obj ? p2_obj : p1_obj;
}

// Fades after the hold (alpha down by trunc(10 x game_speed), gone at 20 or below).
bool faded_out(pfx* e, const zol_particles& w, s32 i, s32 step) {
    // The alpha lowered here is the previous state's, so the walk's update has to call
    // colour_forward to carry it into this tick.
    return zol_fade_after(user_float<2>(e), w.colour0(i)[3], step, 20);
}

// Emission and hold run down; the life decides the end.
f32 timers_and_end(pfx* e) {
    // Called after the births, so an emission time that is still above zero at the start of a tick
    // gives that whole tick its births.
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<2>(e));
    return zol_life_runs(e) ? 1.0f : -1.0f;
}

// The steal and the absorb: textured from the thief's shared art, bound to bone 0 of `on`,
// alive 200 ticks, giving birth for `emission` ticks, fading after `hold`.
pfx* start_soul_member(u32 id, f32 (*routine)(), s32 row, u32 art, qxobj* thief, qxobj* on,
                       f32 emission, f32 hold) {
    pfx* e = zol_create(id, routine, row);
    if (!e) return nullptr;
    // The art slot is the thief's even when the effect sits on the victim, as in the steal,
    // because both sheets belong to the thief.
    zol_texture(e, zol_shared_slot(thief), art, nullptr);
    if (on) pfx_bind_emitter_to_obj_bone(e, on, 0);
    set_user_obj(e, on);
    user_float<0>(e) = 200.0f;
    user_float<1>(e) = emission;
    user_float<2>(e) = hold;
    return e;
}

void start_absorb(qxobj* thief) {
    if (pfx* e = start_soul_member(SOUL_ABSORB_ID, pfx_yrvan_soul_absorb, kAbsorbRow,
                                   SOUL_ABSORB_ART, thief, thief, 15.0f, 20.0f)) {
        // user_int<0> is the segment now being filled and user_float<3> the fraction along it;
        // both start at the hand end of the chains.
        user_int<0>(e) = 0;
        user_float<3>(e) = 0.0f;
    }
}

// Gives the point at fraction t of a segment, 0 at its start bone and 1 at its end bone. Chain 1,
// segment 2 is index 7, which runs from bone 17 to bone 2.
RwV3d chain_point(qxobj* o, s32 chain, s32 segment, f32 t) {
    const s32 k = chain * SOUL_ABSORB_SEGMENTS + segment;
    const RwV3d s = zol_bone_pos(o, soul_absorb_start_bone_id[k]);
    const RwV3d d = sub(zol_bone_pos(o, soul_absorb_end_bone_id[k]), s);
    return {s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
}

} // namespace

// ---- soul steal ----

void start_yrvan_soul_steal() {
    qxobj* victim = plyr_obj;
    if (pfx* e = start_soul_member(SOUL_STEAL_ID, pfx_yrvan_soul_steal, kStealRow, SOUL_STEAL_ART,
                                   fighter_opposite(victim), victim, 6.0f, 25.0f)) {
        // user_int<0> is the skeleton set the next birth uses, user_int<1> the latch that lets the
        // absorb start just once.
        user_int<0>(e) = 0;
        user_int<1>(e) = 0;
    }
}

// Steers each glow afresh every tick toward the hand's present position, so the stream bends after
// a moving thief. A glow keeps its own speed in f5 and its chosen hand in i7.
f32 pfx_yrvan_soul_steal() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize,
                          PFXPM_VELOCITY | PFXPM_AGE | PFXPM_FLOAT5 | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* victim = user_obj(e);
    qxobj* thief = fighter_opposite(victim);
    const RwV3d hand[2] = {zol_bone_pos(thief, kHandA), zol_bone_pos(thief, kHandB)};
    const s32 fade = zol_step(10.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return faded_out(e, w, i, fade); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            // Shrinks from 1.0 by 0.01 a call and stops near 0.5, after about 50 calls; the step
            // does not scale with game_speed.
            w.size_of(i) = w.size0_of(i) > 0.5f ? w.size0_of(i) - 0.01f : w.size0_of(i);
            f32& speed = w.f5_of(i);
            // From 0.01 the speed reaches the cap after about 32 calls. It may pass it by part of
            // one step (0.196 to 0.202) before the next call sets it to 0.2.
            speed = speed < kTopSpeed ? speed + 0.006f : kTopSpeed;
            const RwV3d p = prev_at(w, i);
            const s32 target = w.i7_of(i) ? 1 : 0;
            if (dist(p, hand[target]) < kArrival) {
                // 20 is the removal limit in faded_out, so an arrived glow stays on dimly during
                // the hold and goes as soon as fading begins.
                w.colour(i)[3] = 20;
                // Sends the arrived glow toward the other hand but leaves i7 alone, so once it is
                // out of range again it is drawn back to its first hand.
                set_velocity(w, i, zol_unit(sub(hand[1 - target], p)), speed);
                if (user_int<1>(e) == 0) {
                    user_int<1>(e) = 1;
                    start_absorb(thief);
                }
            } else {
                set_velocity(w, i, zol_unit(sub(hand[target], p)), speed);
            }
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 set = user_int<0>(e) ? 1 : 0;
        const s32 first = inst->live_count;
        zol_each_birth(inst, births, [&](s32 i) {
            const s32 j = i - first;
            // Spreads the births over the twelve segments of the current set: birth 13 with set 1
            // takes segment 12 + 1 = 13 of the tables.
            const s32 seg = set * SKELETON_SEGMENTS + j % SKELETON_SEGMENTS;
            const RwV3d a = zol_bone_pos(victim, skeleton_start_bone_id[seg]);
            const RwV3d b = zol_bone_pos(victim, skeleton_end_bone_id[seg]);
            const f32 t = frand(1.0f);
            const RwV3d at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
            w.set_at(i, at);
            w.f5_of(i) = 0.01f;
            w.i7_of(i) = randu0(2);
            // Must agree with the start speed in f5, since the walk does not touch this glow
            // before the next tick.
            set_velocity(w, i, zol_unit(sub(hand[w.i7_of(i) ? 1 : 0], at)), 0.01f);
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 1.0f;
            w.age_of(i) = 0.0f;
        });
        // Flips only on a tick that really gave birth, so neither skeleton set is passed over when
        // there is no room.
        user_int<0>(e) = 1 - set;
    }
    return timers_and_end(e);
}

// ---- soul absorb ----

f32 pfx_yrvan_soul_absorb() {
    // The glows have no velocity. Each remembers its chain, segment and fraction, and is placed
    // again from the bones every tick, so it sticks to the skeleton as the thief moves.
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize,
                          PFXPM_AGE | PFXPM_FLOAT5 | PFXPM_INT7 | PFXPM_INT8);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* o = user_obj(e);
    const s32 fade = zol_step(10.0f);
    auto place = [&](s32 i) {
        const s32 chain = w.i7_of(i) & 1;
        // Keeps the table index inside the chain whatever segment number the particle holds.
        const s32 seg = std::clamp(w.i8_of(i), 0, SOUL_ABSORB_SEGMENTS - 1);
        w.set_at(i, chain_point(o, chain, seg, w.f5_of(i)));
    };
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return faded_out(e, w, i, fade); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            place(i);
        });
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = inst->live_count;
        zol_each_birth(inst, births, [&](s32 i) {
            const s32 j = i - first;
            // Splits the births of one tick evenly between the two chains, both at the same
            // segment and fraction, so the glows advance along both arms together.
            w.i7_of(i) = j % SOUL_ABSORB_CHAINS;
            w.i8_of(i) = user_int<0>(e);
            w.f5_of(i) = user_float<3>(e);
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.6f;
            w.age_of(i) = 0.0f;
            place(i);
        });
        f32& t = user_float<3>(e);
        // Births fall at 0, 0.3 and 0.6 of a segment; the third step reaches 0.9 and moves on to
        // the next. Five segments of three steps take 15 birth ticks, which is the emission time
        // set in start_absorb, so changing either one alone stops the run short or piles glows on
        // the last segment.
        t += 0.3f;
        if (t >= 0.9f) {
            t = 0.0f;
            user_int<0>(e) = std::min(user_int<0>(e) + 1, SOUL_ABSORB_SEGMENTS - 1);
        }
    }
    return timers_and_end(e);
}

// ---- fire-ball trail and embers ----

void start_yrvan_fire_ball_trail(qxobj* proj, u32 art) {
    // Starts trail and embers as two effects on the same ball. If the embers cannot be created the
    // trail still runs; without the trail no embers are tried.
    pfx* e = zol_create(FIRE_BALL_TRAIL_ID, pfx_yrvan_fire_ball_trail, kTrailRow);
    if (!e) return;
    const s32 slot = zol_shared_slot(plyr_obj);
    zol_texture(e, slot, art, &kFlameBook);
    if (proj) zol_bind_to_obj(e, proj);
    user_float<0>(e) = 300.0f;
    user_float<1>(e) = 0.0f;
    user_int<0>(e) = 0;
    set_user_obj(e, proj);

    pfx* m = zol_create(FIRE_BALL_EMBERS_ID, pfx_yrvan_fire_ball_embers, kEmbersRow);
    if (!m) return;
    zol_texture(m, slot, art, &kEmberBook);
    if (proj) zol_bind_to_obj(m, proj);
    user_float<0>(m) = 300.0f;
    // With no hold the embers begin to fade at birth.
    user_float<1>(m) = 0.0f;
    // Holds the thrower here, unlike the trail, whose user object is the ball; the embers' tick
    // gets the ball from its emitter instead.
    set_user_obj(m, plyr_obj);
}

f32 pfx_yrvan_fire_ball_trail() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kFlames, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* p = user_obj(e);
    // Taken before the walk removes flames; the choice of birth point below depends on the count
    // at the start of the tick.
    const s32 n0 = inst->live_count;
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) >= kFlameAge; },
        [&](s32 i) {
            w.colour_forward(i);
            // Every stream of a surviving flame has to be carried over, even one that never
            // changes.
            w.rot_of(i) = w.rot0_of(i);
            const f32 s = w.size0_of(i);
            // While there is a ball a flame shrinks by 0.01 a call; once the object is null the
            // remaining flames swell to 0.7 and, with no more births, die by age.
            w.size_of(i) = !p ? 0.7f : s > 0.2f ? s - 0.01f : s;
            w.age_of(i) += game_speed;
            w.set_at(i, prev_at(w, i));
        });
    const s32 births = inst->spawn.birth_rate;
    if (p && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        auto flame = [&](const RwV3d& at, f32 size) {
            // The room test above covers only the regular births; the two opening flames come on
            // top, so each flame checks for its own place.
            const s32 i = zol_births(inst, 1);
            if (i < 0) return;
            w.set_at(i, at);
            w.size_of(i) = size;
            w.set_colour(i, 255, 255, 255, 170);
            w.age_of(i) = 0.0f;
            w.rot_of(i) = sfrand(kPi);
        };
        // Both opening flames, one above and one below the ball's centre, are born in the same
        // tick, because the first step sets the state that the second one tests. State 2 then
        // stays for good.
        s32& state = user_int<0>(e);
        if (state == 0) {
            flame({p->pos.x, p->pos.y + 0.2f, p->pos.z}, 0.7f);
            state = 1;
        }
        if (state == 1) {
            flame({p->pos.x, p->pos.y - 0.3f, p->pos.z}, 0.7f);
            state = 2;
        }
        // When no flame was alive at the start of the tick, the flames go two velocity steps back:
        // a ball at x = 1 moving 0.1 a tick gets them at 0.8. Otherwise they are born at the ball
        // itself.
        const RwV3d at = n0 == 0 ? RwV3d{p->pos.x - 2.0f * p->vel.x, p->pos.y - 2.0f * p->vel.y,
                                         p->pos.z - 2.0f * p->vel.z}
                                 : p->pos;
        for (s32 j = 0; j < births; ++j)
            flame(at, 0.4f);
    }
    return zol_life_runs(e) ? 1.0f : -1.0f;
}

f32 pfx_yrvan_fire_ball_embers() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kFlames, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* p = zol_emitter_obj(e);
    const s32 fade = zol_step(4.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            // At game_speed 1 the alpha goes from 170 by 4 a tick to the limit of 14 in 39 ticks,
            // so embers linger well after the flames of the same moment.
            return zol_fade_after(user_float<1>(e), w.colour0(i)[3], fade, 14);
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.rot_of(i) = w.rot0_of(i);
            w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    if (p && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        // Starts the embers one and a half velocity steps behind the ball, so they appear in its
        // wake and not in front of it.
        const RwV3d q = {p->pos.x - 1.5f * p->vel.x, p->pos.y - 1.5f * p->vel.y,
                         p->pos.z - 1.5f * p->vel.z};
        zol_each_birth(inst, births, [&](s32 i) {
            const f32 x = q.x + sfrand(0.08f), y = q.y + sfrand(0.08f), z = q.z + sfrand(0.08f);
            w.set_at(i, {x, y, z});
            f32* v = w.velocity(i);
            v[0] = sfrand(0.025f), v[1] = sfrand(0.025f), v[2] = sfrand(0.025f);
            w.set_colour(i, 255, 255, 255, 170);
            w.size_of(i) = 0.12f + frand(0.12f);
            w.age_of(i) = 0.0f;
            w.rot_of(i) = sfrand(kPi);
        });
    }
    zol_count_down(user_float<1>(e));
    return zol_life_runs(e) ? 1.0f : -1.0f;
}

// ---- fire-ball explosion and sparks ----

namespace {

// The explosion and the sparks share one effect id and differ by routine, row and emission time.
// The life of 100 ticks far outlasts the emission plus kFlameAge, so no flame is cut off at the
// end.
void start_burst(qxobj* proj, u32 art, f32 (*routine)(), s32 row, f32 emission) {
    pfx* e = zol_create(FIRE_BALL_EXPLODE_ID, routine, row);
    if (!e) return;
    zol_texture(e, zol_shared_slot(plyr_obj), art, &kFlameBook);
    user_float<0>(e) = 100.0f;
    user_float<1>(e) = emission;
    set_user_obj(e, plyr_obj);
    if (qxobj* o = zol_emitter_obj(e)) {
        const qxobj* other = zol_other_fighter();
        // Puts the burst at the other fighter's x and z but at the ball's height. Without a
        // fighter the ball gives the whole position, and without either the object stays where it
        // is.
        const RwV3d base = other ? other->pos : proj ? proj->pos : o->pos;
        o->pos = {base.x, proj ? proj->pos.y : base.y, base.z};
        update_qxobj(o);
    }
}

// The explosion's and the sparks' tick; sparks move, flames stand.
f32 burst_tick(bool moving) {
    pfx* e = apfx;
    // The velocity stream is asked for only when the particles move; the code below must not touch
    // it otherwise.
    const zol_particles w(&e->instance, kFlames, PFXPM_AGE | (moving ? PFXPM_VELOCITY : 0u));
    if (!w.ok) {
        // The frame object belongs to this effect, so it has to go on this early way out as well
        // as at the normal end.
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) >= kFlameAge; },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.rot_of(i) = w.rot0_of(i);
            w.age_of(i) += game_speed;
            if (moving)
                w.advance(i, game_speed);
            else
                w.set_at(i, prev_at(w, i));
        });
    const s32 births = inst->spawn.birth_rate;
    qxobj* o = zol_emitter_obj(e);
    // Tested before the countdown, so the sparks' emission time of 1 still gives them their one
    // burst of births on the first tick.
    if (o && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        zol_each_birth(inst, births, [&](s32 i) {
            const f32 x = o->pos.x + sfrand(0.5f), y = o->pos.y + sfrand(0.5f),
                      z = o->pos.z + sfrand(0.5f);
            w.set_at(i, {x, y, z});
            if (moving) {
                f32* v = w.velocity(i);
                v[0] = sfrand(0.15f), v[1] = sfrand(0.15f), v[2] = sfrand(0.15f);
            }
            w.set_colour(i, 255, 255, 255, 170);
            // The sparks are 0.1 to 0.2 in size, the standing flames 0.9 to 1.2.
            w.size_of(i) = moving ? 0.1f + frand(0.1f) : 0.9f + frand(0.3f);
            w.age_of(i) = 0.0f;
            w.rot_of(i) = sfrand(kPi);
        });
    }
    zol_count_down(user_float<1>(e));
    if (zol_life_runs(e)) return 1.0f;
    zol_destroy_own_obj(e);
    return -1.0f;
}

} // namespace

// Two independent effects; if one cannot be created the other still shows.
void start_yrvan_fire_ball_explode(qxobj* proj, u32 art) {
    start_burst(proj, art, pfx_yrvan_fire_ball_explode, kExplodeRow, 10.0f);
    start_burst(proj, art, pfx_yrvan_fire_ball_explode_sparkies, kSparksRow, 1.0f);
}

f32 pfx_yrvan_fire_ball_explode() {
    return burst_tick(false);
}

f32 pfx_yrvan_fire_ball_explode_sparkies() {
    return burst_tick(true);
}
