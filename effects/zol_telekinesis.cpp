/*
 * Makes four particle effects: glows at a fighter's head and hands, glows over a held body, a ring
 * of lift smoke and a stream of kiss sparkles. A start routine creates the effect, picks its art
 * and writes counters and the object to follow into the user slots. The matching pfx_ routine then
 * runs on apfx: it walks the live particles, makes births and counts the slots down. user_float<1>
 * is the time births go on; fading waits for user_float<3> in the glows and user_float<2> in the
 * smoke and the kiss, so both halves must agree on the slot numbers.
 */
#include "effects/zol_telekinesis.h"

#include "effects/zol.h"
#include "effects/zol_moves.h"
#include "effects/zol_smoke.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"

#include <cmath>

namespace {

constexpr s32 kKissRow = 49;
constexpr s32 kSmokeRow = 50;
constexpr s32 kGlowRow = 51;
constexpr s32 kHeldRow = 52;
constexpr s32 kHeadBone = 16;
constexpr zol_flipbook kSmokeBook = {64, 16, 16, 16, 4.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u8 kGlow[4] = {150, 150, 255, 150};
constexpr u8 kPale[4] = {255, 255, 255, 175};

// The fading rule of the glows: once the hold has run out alpha falls by trunc(10 x speed).
bool glow_dies(pfx* e, const zol_particles& w, s32 i, s32 fade) {
    // The order of the test matters: zol_fade lowers the alpha it is given, so it must not run
    // while the hold lasts. At speed 1 a glow goes from alpha 150 to the limit of 20 in 13 steps
    // of 10.
    return !(user_float<3>(e) > 0.0f) && zol_fade(w.colour0(i)[3], fade, 20);
}

// A point of segment s of the skeleton kind, a random way from its start bone to its end bone.
RwV3d segment_point(qxobj* obj, s32 kind, s32 s) {
    // The bone tables hold one run of SKELETON_SEGMENTS entries for each kind, picked by the low
    // bit. s has to stay below SKELETON_SEGMENTS, which is why the callers take it modulo that
    // count.
    const s32 k = (kind & 1) * SKELETON_SEGMENTS + s;
    const RwV3d a = zol_bone_pos(obj, skeleton_start_bone_id[k]);
    const RwV3d b = zol_bone_pos(obj, skeleton_end_bone_id[k]);
    // One t for all three axes keeps the point on the line between the bones: y 1 and y 2 with t
    // 0.25 give y 1.25.
    const f32 t = frand(1.0f);
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

qxobj* opponent_of(const qxobj* obj) {
    return obj == p1_obj ? p2_obj : p1_obj;
}

} // namespace

// ---- the glows at head and hands ----

void start_orbelth_supermove(s32 mode, qxobj* obj, f32 hold) {
    if (!obj) return;
    pfx* e = zol_create(ORBELTH_SUPERMOVE_ID, pfx_orbelth_supermove, kGlowRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(obj), ORBELTH_GLOW_ART, nullptr);
    zol_bind_to_obj(e, obj);
    user_float<0>(e) = 1000.0f;
    user_float<1>(e) = 1.0f;
    user_float<3>(e) = hold;
    set_user_obj(e, obj);
    // The birth rate decides how many bones get a glow, as a batch takes them in the order head,
    // int slot 0, int slot 1. Mode 1 therefore needs no hand bones, and mode 3 keeps the row's
    // rate of 3.
    if (mode == 1) {
        e->instance.spawn.birth_rate = 1;
    } else if (mode == 3) {
        user_int<0>(e) = 39;
        user_int<1>(e) = 38;
    } else {
        user_int<0>(e) = am_i_flipped() ? 39 : 38;
        e->instance.spawn.birth_rate = 2;
    }
}

// Searches the running processes instead of keeping a pointer, so the caller gets the first glow
// effect that still runs for obj, or null once it has ended.
pfx* orbelth_supermove_of(const qxobj* obj) {
    if (!obj) return nullptr;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        // The held fighter's glows share the id but not the routine.
        if (!p || p->pid != ORBELTH_SUPERMOVE_ID || p->code != pfx_orbelth_supermove) continue;
        qxhdr* d = first_qxhdr(&p->data_list);
        // The data item may be cast to pfx only after its vtable has shown that it is one.
        pfx* e = d && d->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(d) : nullptr;
        if (e && user_obj(e) == obj) return e;
    }
    return nullptr;
}

f32 pfx_orbelth_supermove() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    qxobj* me = user_obj(e);
    const s32 bones[3] = {kHeadBone, user_int<0>(e), user_int<1>(e)};
    const s32 fade = zol_step(10.0f);
    s32 k = 0; // particles visited, the dying ones included
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return ++k, glow_dies(e, w, i, fade); },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            // The slot follows the order of visits, not the index i. If the first particle visited
            // dies, the next one is visited with k = 2 and so still takes slot 1, a hand, instead
            // of jumping to the head.
            const s32 slot = k - 1;
            if (me && slot < 3) {
                RwV3d p = zol_bone_pos(me, bones[slot]);
                if (slot == 0) p.y += 0.1f;
                w.set_at(i, p);
            } else {
                // With no bone to follow the glow stays put, but its position must still be
                // written for this tick.
                const f32* p = w.at0(i);
                w.set_at(i, {p[0], p[1], p[2]});
            }
        });
    const s32 births = inst->spawn.birth_rate;
    // n0 was read before the walk, so 0 means the effect began the tick empty: that batch is born
    // at size 0.8, a later one at 0.4.
    if (user_float<1>(e) > 0.0f && me && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j)
            zol_born(w, first + j, zol_jitter(zol_bone_pos(me, bones[j % 3]), 0.1f), kGlow,
                     n0 == 0 ? 0.8f : 0.4f);
    }
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<3>(e));
    return zol_life_result(e);
}

// ---- the held fighter's glows ----

void start_orbelth_supermove_reaction(qxobj* obj, f32 hold) {
    if (!obj) return;
    pfx* e = zol_create(ORBELTH_SUPERMOVE_ID, pfx_orbelth_supermove_reaction, kHeldRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(opponent_of(obj)), ORBELTH_GLOW_ART, nullptr);
    pfx_bind_emitter_to_obj_bone(e, obj, 0);
    user_float<0>(e) = 1000.0f;
    user_float<1>(e) = 2.0f;
    user_float<3>(e) = hold;
    user_int<0>(e) = 0;
    set_user_obj(e, obj);
}

// Each live glow gets a new random point on its segment every tick, so the glows flicker along the
// limbs and follow the pose.
f32 pfx_orbelth_supermove_reaction() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* held = user_obj(e);
    zol_hold_fade_walk(
        w, user_float<3>(e), 10.0f, 20,
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            if (held) {
                w.set_at(i, segment_point(held, user_int<0>(e), i % SKELETON_SEGMENTS));
            } else {
                const f32* p = w.at0(i);
                w.set_at(i, {p[0], p[1], p[2]});
            }
        });
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && held && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j)
            zol_born(w, first + j, segment_point(held, user_int<0>(e), j % SKELETON_SEGMENTS),
                     kGlow, 0.7f);
        // Flipped only after a batch was made, so a failed birth does not skip a set of segments.
        // The walk reads the same slot, so a flip also moves the glows already alive to the other
        // set.
        if (first >= 0) user_int<0>(e) ^= 1;
    }
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<3>(e));
    return zol_life_result(e);
}

// ---- the lift smoke ----

void start_orbelth_lift_smoke(u32 id) {
    qxobj* me = plyr_obj;
    if (!me) return;
    pfx* e = zol_create(ORBELTH_SUPERMOVE_ID, pfx_orbelth_lift_smoke, kSmokeRow);
    if (!e) return;
    zol_texture(e, 0, SMOKE_PUFF_ART, &kSmokeBook);
    pfx_bind_emitter_to_obj_bone(e, me, 0);
    // Replaces the row's 12 and 360. Seven batches of 24 fill the 168, which is the short lift's
    // whole birth window at speed 1.
    zol_set_rates(e, 24, 168);
    // Id 27 smokes for 20 ticks and holds its alpha for 10; with the other ids the hold is 0 and
    // puffs fade from the start.
    const bool long_lift = id == 27;
    user_float<0>(e) = 50.0f;
    user_float<1>(e) = long_lift ? 20.0f : 7.0f;
    user_float<2>(e) = long_lift ? 10.0f : 0.0f;
    user_int<0>(e) = 0;
    set_user_obj(e, me);
}

f32 pfx_orbelth_lift_smoke() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    zol_hold_fade_walk(
        w, user_float<2>(e), 5.0f, 15,
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_of(i) = zol_grow_to(w.size0_of(i), 0.05f * game_speed, 0.5f);
            f32* v = w.velocity(i);
            // The sideways drag is a fixed 0.9 per tick. Starting from 0.05, a puff drifts outward
            // by less than 0.5 in all, while its slow rise is not damped.
            v[0] *= 0.9f;
            v[2] *= 0.9f;
            w.advance(i, 1.0f);
        });
    qxobj* me = user_obj(e);
    qxhdr* eh = qxitem_get(&e->emitter_obj);
    qxobj* emitter = eh && eh->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(eh) : nullptr;
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && me && emitter &&
        zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            const RwV3d p = segment_point(me, user_int<0>(e), j % SKELETON_SEGMENTS);
            // The spread is the radius of segment j mod 10, as the game has it.
            const f32 r = skeleton_radius_table[j % 10];
            RwV3d at;
            at.x = p.x + sfrand(r);
            // Only x and z come from the body; a puff starts within 0.2 of the floor however high
            // the body hangs.
            at.y = frand(0.2f);
            at.z = p.z + sfrand(r);
            zol_born(w, i, at, kPale, 0.2f);
            // The direction is a unit vector in three dimensions, so height uses up part of it:
            // for (0.6, -0.8, 0) the sideways speed is 0.03, not 0.05.
            const RwV3d out = zol_unit({at.x - emitter->pos.x, at.y - emitter->pos.y,
                                        at.z - emitter->pos.z});
            f32* v = w.velocity(i);
            v[0] = 0.05f * out.x;
            v[1] = 0.005f;
            v[2] = 0.05f * out.z;
        }
        if (first >= 0) user_int<0>(e) ^= 1;
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    // Ends the effect as soon as no puff is left, without waiting for the slots to run out.
    if (inst->live_count == 0) return -1.0f;
    return zol_life_result(e);
}

// ---- the kiss ----

void start_irbeth_kiss() {
    qxobj* me = plyr_obj;
    if (!me) return;
    pfx* e = zol_create(IRBETH_KISS_ID, pfx_irbeth_kiss, kKissRow);
    if (!e) return;
    zol_texture(e, zol_shared_slot(me), IRBETH_KISS_ART, nullptr);
    const s32 hand = am_i_flipped() ? 25 : 24;
    pfx_bind_emitter_to_obj_bone(e, me, hand);
    user_int<0>(e) = hand;
    user_float<0>(e) = 200.0f;
    user_float<1>(e) = 15.0f;
    // The hold outlasts the 15 ticks of births by 5, so fading starts only after the stream has
    // stopped.
    user_float<2>(e) = 20.0f;
    set_user_obj(e, me);
}

f32 pfx_irbeth_kiss() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Raised to game_speed so that two ticks at speed 0.5 slow a sparkle as much as one at speed
    // 1.
    const f32 drag = std::pow(0.925f, game_speed);
    zol_hold_fade_walk(
        w, user_float<2>(e), 4.0f, 14,
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            // The test comes before the step, so growth from 0.01 passes 0.39 and stops at 0.41.
            w.size_of(i) = s < 0.4f ? s + 0.02f : s; // per tick, whatever the speed
            f32* v = w.velocity(i);
            v[1] += 0.0003f * game_speed;
            v[0] *= drag;
            v[2] *= drag;
            w.advance(i, 1.0f);
        });
    qxobj* me = user_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (user_float<1>(e) > 0.0f && me && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 first = zol_births(inst, births);
        const s32 hand = user_int<0>(e);
        RwV3d a = zol_bone_pos(me, hand);
        a.y += 0.05f;
        // Forward comes from the body, flattened to the floor plane, so the pose of the hand does
        // not steer the stream.
        const RwV3d f =
            me->frame ? zol_flat_unit(RwFrameGetMatrix(me->frame)->at) : RwV3d{0.0f, 0.0f, 1.0f};
        const RwMatrix* hm = zol_bone_matrix(me, hand);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            zol_born(w, i, a, kPale, 0.01f);
            // Three sparkles in ten are slow, below 0.1 with half the vertical spread; the rest
            // fly at 0.1 to 0.2. The mix stretches the stream out.
            const bool slow = randu0(10) < 3;
            const f32 speed = slow ? frand(0.1f) : 0.1f + frand(0.1f);
            RwV3d v = {f.x * speed, f.y * speed, f.z * speed};
            v.y += slow ? sfrand(0.005f) : sfrand(0.01f);
            // A small spread along the hand's own z axis, turned into world space before it is
            // added.
            const RwV3d side = {0.0f, 0.0f, sfrand(0.009f)};
            RwV3d turned;
            v3_x_mat(&turned, &side, hm);
            f32* vel = w.velocity(i);
            vel[0] = v.x + turned.x, vel[1] = v.y + turned.y, vel[2] = v.z + turned.z;
        }
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    return zol_life_result(e);
}
