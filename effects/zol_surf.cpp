/*
 * Drives three separate particle effects: a surf with its smoke under a held victim, a cloud that
 * carries on a ball's flight, and a mist round a charging fighter. The start functions fill the
 * user slots, with life in user_float<0> and emission in user_float<1>; the tick routines fade and
 * move the live particles, give birth while emission lasts, then count down. The surf also puts
 * the victim into a state at its start and lets him go when its life ends. The mist goes with a
 * program-wide flag and a camera shake, and the cloud moves an object of its own.
 */
#include "effects/zol_surf.h"

#include "assets/section.h"
#include "effects/zol.h"
#include "effects/zol_smoke.h" // the skeleton segments
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"
#include "stage/cam.h"

#include <algorithm>

// Goes to 1 when the charge mist is started and back to 0 when the mist's life runs out. There is
// one flag for the program, not one per fighter.
s32 volkrash_charge_running = 0;

namespace {

constexpr s32 kMistRow = 5;
constexpr s32 kSurfRow = 7;
constexpr s32 kSurfSmokeRow = 8;
constexpr s32 kCloudRow = 9;
constexpr f32 kPi = 3.14159265f;
constexpr zol_flipbook kCloudBook = {16, 8, 8, 4, 3.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u32 kVelAge = PFXPM_VELOCITY | PFXPM_AGE;

// The fighter record whose object is obj, or 0.
qxpdata_plyr* record_of(const qxobj* obj) {
    // Compares the item behind the record's handle with the object's header, so a record whose
    // handle now names something else does not match.
    for (qxpdata_plyr* r : {p1_pdata, p2_pdata})
        if (obj && r && qxitem_get(&r->obj) == &obj->header) return r;
    return nullptr;
}

// ---- the surf and its smoke ----

struct surf_kind {
    s32 fade, floor; // alpha falls by trunc(fade x game_speed), removal at or below floor
    bool smoke;      // rises from the patches
};
// At game_speed 1 a patch falls from 255 by 25 a tick and is gone after 9 ticks (30 is below 35);
// the smoke, by 15 a tick, after 16. Steady births keep the surf visible in between.
constexpr surf_kind kSurf = {25, 35, false};
constexpr surf_kind kSurfSmoke = {15, 25, true};

// Clears *out first, so the caller can tell by null that no effect was made. Surf and smoke get
// the same timers: life 200, emission 90 and no hold, so particles fade from birth.
void start_surf_part(u32 id, f32 (*routine)(), s32 row, s32 slot, u32 art, qxobj* victim,
                     pfx** out) {
    *out = nullptr;
    pfx* e = zol_create(id, routine, row);
    if (!e) return;
    zol_texture(e, slot, art, nullptr);
    if (victim) pfx_bind_emitter_to_obj_bone(e, victim, 0);
    user_float<0>(e) = 200.0f;
    user_float<1>(e) = 90.0f;
    user_float<2>(e) = 0.0f;
    user_int<0>(e) = 0;
    set_user_obj(e, victim);
    *out = e;
}

// The end of the surf: the victim held by it is let go (state 0), only while he is still held.
void release_victim(qxobj* victim) {
    qxpdata_plyr* r = record_of(victim);
    // A victim who has since gone into another state is left alone, so the end of the surf cannot
    // break off what he is doing now.
    if (!r || r->state != VOLKRASH_SURF_STATE) return;
    // set_my_state works on the current fighter's record, and an effect's tick does not run in the
    // victim's context, so the record is swapped in and put back afterwards.
    qxpdata_plyr* const saved = plyr_pdata;
    plyr_pdata = r;
    set_my_state(0);
    plyr_pdata = saved;
}

// One tick for both parts: the patches lie still and keep their rotation, the smoke has a velocity
// instead. The streams asked for differ in the same way, so a new access has to stay within the
// matching branch.
f32 run_surf(const surf_kind& k) {
    pfx* e = apfx;
    const u32 render = kPosColSize | (k.smoke ? 0u : PFXRM_ROTATION);
    const zol_particles w(&e->instance, render, PFXPM_AGE | (k.smoke ? PFXPM_VELOCITY : 0u));
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* victim = user_obj(e);
    const bool fading = !(user_float<2>(e) > 0.0f);
    const s32 fade = zol_step(f32(k.fade));
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) { return fading && zol_fade(w.colour0(i)[3], fade, k.floor); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.size_forward(i);
            if (k.smoke) {
                w.advance(i, game_speed);
            } else {
                w.rot_of(i) = w.rot0_of(i);
                const f32* p = w.at0(i);
                w.set_at(i, {p[0], p[1], p[2]});
            }
        });
    const s32 births = inst->spawn.birth_rate;
    if (victim && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const s32 set = user_int<0>(e) & 1;
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            // The twelve segments of one set are shared out among the births, and the sets
            // alternate between birth ticks.
            const s32 s = set * SKELETON_SEGMENTS + j % SKELETON_SEGMENTS;
            const RwV3d a = zol_bone_pos(victim, skeleton_start_bone_id[s]);
            const RwV3d b = zol_bone_pos(victim, skeleton_end_bone_id[s]);
            const f32 t = frand(1.0f);
            // Only x and z come from the skeleton; the height is set below, so the patches trace
            // the victim's outline on a floor at height 0.
            RwV3d p = {a.x + (b.x - a.x) * t, 0.0f, a.z + (b.z - a.z) * t};
            w.set_colour(i, 255, 255, 255, 255);
            w.age_of(i) = 0.0f;
            if (k.smoke) {
                p.y = 0.01f + frand(0.05f);
                w.set_velocity(i, {0.0f, 0.04f, 0.0f});
                w.size_of(i) = 0.2f;
            } else {
                p.y = 0.01f;
                w.size_of(i) = 0.5f;
                w.rot_of(i) = sfrand(kPi);
            }
            w.set_at(i, p);
        }
        user_int<0>(e) = set ^ 1;
    }
    zol_count_down(user_float<2>(e));
    zol_count_down(user_float<1>(e));
    if (zol_life_left(e)) return 1.0f;
    // Only the surf lets the victim go, since the smoke would otherwise do it a second time. This
    // comes at the end of the 200-tick life, well after the last patches have faded at about tick
    // 100.
    if (!k.smoke) release_victim(victim);
    return -1.0f;
}

} // namespace

// ---- the fly-ball cloud ----

void start_keshult_flyball_explode(qxpdata_plyr* thrower, qxobj* ball) {
    pfx* e = zol_create(KESHULT_FLYBALL_CLOUD_ID, pfx_keshult_flyball_explode, kCloudRow);
    if (!e) return;
    zol_texture(e, get_shared_art_section_for_plyr_pdata(thrower), KESHULT_FLYBALL_CLOUD_ART,
                &kCloudBook);
    // Set after zol_texture, which is handed the flip-book.
    e->instance.flipbook.loop = 1;
    zol_set_rates(e, 100, 500);
    user_float<0>(e) = 120.0f;
    user_float<1>(e) = 5.0f;
    user_float<2>(e) = 20.0f;
    set_user_obj(e, ball);
    if (qxobj* o = zol_emitter_obj(e)) {
        if (ball) {
            // The cloud takes over the ball's position and velocity and from then on no longer
            // needs the ball.
            o->pos = ball->pos;
            o->vel = ball->vel;
        }
        // It drifts by this routine alone, unscaled.
        o->motion_flags &= u8(~QXOBJ_VELOCITY);
        update_qxobj(o);
    }
}

// Particles burst out in random directions for the first 5 ticks from an object that is itself
// still gliding, so the cloud is drawn out along the ball's path.
f32 pfx_keshult_flyball_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR, kVelAge);
    if (!w.ok) {
        // The object is the effect's own and must not outlive it, even when the tick cannot run.
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    const s32 fade = zol_step(10.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 20); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    qxobj* o = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (o && user_float<1>(e) > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const RwMatrix* m = RwFrameGetMatrix(o->frame);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            w.set_at(i, o->pos);
            RwV3d v;
            v.x = sfrand(0.15f);
            v.y = sfrand(0.15f);
            v.z = sfrand(0.15f);
            RwV3d t;
            // The random velocity is drawn in the object's own axes and put through its frame
            // matrix before it is stored.
            v3_x_mat(&t, &v, m);
            w.set_velocity(i, t);
            w.set_colour(i, 106, 81, 28, 255);
            w.age_of(i) = 0.0f;
        }
    }
    if (o) {
        // Drag comes before the move: a velocity of 0.1 gives steps of 0.088, 0.077 and so on,
        // about 0.73 in total. The births above used the position from before this move.
        o->vel = {o->vel.x * 0.88f, o->vel.y * 0.88f, o->vel.z * 0.88f};
        o->pos = {o->pos.x + o->vel.x, o->pos.y + o->vel.y, o->pos.z + o->vel.z};
        update_qxobj(o);
    }
    zol_count_down(user_float<1>(e));
    zol_count_down(user_float<2>(e));
    return zol_end_own(e);
}

// ---- the surf ----

void start_volkrash_surf() {
    qxobj* me = plyr_obj;
    qxobj* victim = zol_other_fighter();
    pfx* surf = nullptr;
    start_surf_part(VOLKRASH_SURF_ID, pfx_volkrash_surf, kSurfRow, zol_shared_slot(me),
                    VOLKRASH_SURF_ART, victim, &surf);
    // The victim is held only when the surf exists, because it is the surf's end that releases
    // him; holding him without it would leave him stuck.
    if (surf) {
        // Flat on the floor, nudged down as the splat's quads are.
        mkpfx_build_fatman_barf_splat(&surf->instance);
        // Makes the victim the current fighter until the end of this block, so the state and the
        // freeze fall on him and not on the attacker.
        his_context_guard him;
        set_my_state(VOLKRASH_SURF_STATE);
        freeze_player();
    }
    pfx* smoke = nullptr;
    // The smoke's art comes from slot 0, not from the fighter's shared art as the surf's does.
    start_surf_part(VOLKRASH_SURF_SMOKE_ID, pfx_volkrash_surf_smoke, kSurfSmokeRow, 0,
                    VOLKRASH_SURF_SMOKE_ART, victim, &smoke);
}

f32 pfx_volkrash_surf() {
    return run_surf(kSurf);
}

f32 pfx_volkrash_surf_smoke() {
    return run_surf(kSurfSmoke);
}

// ---- the charge mist ----

void start_volkrash_charge_mist() {
    qxobj* me = plyr_obj;
    if (pfx* e = zol_create(VOLKRASH_CHARGE_MIST_ID, pfx_volkrash_charge_mist_proc, kMistRow)) {
        zol_texture(e, zol_shared_slot(me), VOLKRASH_MIST_ART, nullptr);
        if (me) pfx_bind_emitter_to_obj_bone(e, me, 0);
        zol_set_rates(e, 5, 240);
        user_float<0>(e) = 200.0f;
        user_float<1>(e) = 100.0f;
        set_user_obj(e, me);
    }
    volkrash_charge_running = 1;
    shake_camera(20, 0.008f);
}

// Mist puffs are born round the fighter's position and then drift on their own, so a moving
// fighter leaves them behind. The tick also watches his record in order to end the charge early.
f32 pfx_volkrash_charge_mist_proc() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, kVelAge);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    qxobj* me = user_obj(e);
    // A reference into the user slot, so the early cut and the countdown below both last into the
    // next tick.
    f32& emission = user_float<1>(e);
    if (const qxpdata_plyr* r = record_of(me))
        if ((r->contact_result != 0 || (r->plyr_flags & PLYR_FLAG_FROZEN)) && emission > 20.0f) {
            emission = 20.0f;
            destroy_qxprocs_pid(PID_SHAKE_CAMERA);
        }
    const s32 fade = zol_step(5.0f);
    // At game_speed 1 the alpha takes 48 ticks from 255 to the limit of 15, while the size reaches
    // its least value of 0.15 after about 40.
    zol_walk(
        w, ZOL_MOVED_UPDATED, [&](s32 i) { return zol_fade(w.colour0(i)[3], fade, 15); },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            const f32 s = w.size0_of(i);
            w.size_of(i) = s > 0.15f ? s - 0.005f * game_speed : s;
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    if (me && emission > 0.0f && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d p = me->pos;
            p.x += sfrand(0.1f);
            p.y += 0.4f + sfrand(0.1f);
            p.z += sfrand(0.1f);
            w.set_at(i, p);
            RwV3d v;
            v.x = sfrand(0.03f);
            v.y = sfrand(0.03f);
            v.z = sfrand(0.03f);
            w.set_velocity(i, v);
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.35f;
            w.age_of(i) = 0.0f;
        }
    }
    zol_count_down(emission);
    if (zol_life_left(e)) return 1.0f;
    // The flag and the shake are cleared when the life ends, not when emission does, so the charge
    // counts as running until the last of the 200 ticks, even after an early cut.
    volkrash_charge_running = 0;
    destroy_qxprocs_pid(PID_SHAKE_CAMERA);
    return -1.0f;
}
