/*
 * Sets up particle effects for weapon blocks and blade strikes, then moves, fades and refills them
 * tick by tick. The block starters share one path that tests the weapon, creates the effect, binds
 * its emitter and refreshes the common flash offset; the lengths they store in the effect's user
 * floats steer the routines later. Each routine takes its effect from apfx, walks the live
 * particles, adds births after that, and counts its hold or birth timer down last. Both spark
 * routines are one body run with different settings, which saves the emitter position for the next
 * tick's carrying.
 */
#include "effects/zol_weapon.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_moves.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/plyr.h"
#include "rig/weapon.h"
#include "stage/bgnd.h"

#include <cmath>

RwV3d g_flashPoint = {0.0f, 0.0f, 0.0f};
RwV3d old_emitter_pos = {0.0f, 0.0f, 0.0f};
RwV3d old_emitter_pos2 = {0.0f, 0.0f, 0.0f};

namespace {

constexpr s32 kFlashRow = 32;
constexpr s32 kSparkRow = 33;
constexpr s32 kBouncyRow = 34;
constexpr s32 kSwipeRow = 35;
constexpr s32 kWeaponStyle = 2;
constexpr s32 kGoreEntry = 10;
constexpr zol_flipbook kSwipeBook = {64, 16, 16, 16, 1.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr u8 kWhite[4] = {255, 255, 255, 255};

// The vtbl is compared before the cast because a reference can lead to another kind of object; an
// empty reference and a wrong kind both give null.
qxobj* obj_in(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// The translation of the emitter's matrix; false (nothing written) once its object has gone.
bool emitter_pos(pfx* e, RwV3d* out) {
    // The matrix is a plain pointer with no liveness of its own, so the emitter object's reference
    // has to hold before it is read.
    const RwMatrix* m = e->instance.spawn.emitter_matrix;
    if (!m || !obj_in(e->emitter_obj)) return false;
    *out = m->pos;
    return true;
}

RwV3d plus(const RwV3d& a, const RwV3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
RwV3d minus(const RwV3d& a, const RwV3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// Steps 1 to 4 of the three block effects: the weapon tests, the effect, the emitter and the
// flash point. which: the weapon row's art word asked for.
pfx* start_block_member(u32 id, f32 (*routine)(), s32 row, s32 which) {
    // Every refusal comes before zol_create, so a failed weapon test leaves no effect behind and
    // g_flashPoint as it was.
    qxpdata_plyr* r = plyr_pdata;
    if (!r || !plyr_check_has_weapon(r)) return nullptr;
    qxobj* weapon = obj_in(r->weapon1);
    if (!weapon || !weapon_fetch_plyrs_wpn_id(r, which)) return nullptr;
    pfx* e = zol_create(id, routine, row);
    if (!e) return nullptr;
    // Fighter 1 outside style slot 2 emits from his own object although he holds a weapon; in slot
    // 2, and for every other fighter, the weapon emits.
    qxobj* on = r->fighter_id == 1 && r->active_style_slot != kWeaponStyle ? plyr_obj : weapon;
    pfx_bind_emitter_to_obj_bone(e, on, 0);
    if (!e->instance.spawn.emitter_matrix) zol_bind_to_obj(e, on); // a weapon without bones
    weapon_fetch_flash_point(r, &g_flashPoint);
    return e;
}

void start_spark_member(u32 id, f32 (*routine)(), s32 row, qxobj* obj, f32 life, f32 hold) {
    pfx* e = start_block_member(id, routine, row, 1);
    if (!e) return;
    zol_texture(e, 0, WEAPON_SPARK_ART, nullptr);
    // Word 0 is the effect's life and word 3 the time its sparks are held before fading; run_spark
    // reads both each tick.
    user_float<0>(e) = life;
    user_float<3>(e) = hold;
    set_user_obj(e, obj);
}

// The spark kinds: alpha step and floor, the life while births and the emitter's movement
// count, and the previous emitter position they share.
struct spark_kind {
    f32 fade;
    s32 floor;
    f32 carry_life;
    bool bouncy;
    RwV3d* old_pos;
};

f32 run_spark(const spark_kind& k) {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    // Read before the walk, which can change the count, because the room test below is given the
    // number at the start of the tick.
    const s32 n0 = inst->live_count;
    RwV3d here = {0.0f, 0.0f, 0.0f};
    const bool placed = emitter_pos(e, &here);
    const f32 life = user_float<0>(e);
    // Sparks ride along with the emitter only while life is above carry_life; after that they fly
    // free of it.
    const bool carried = placed && life > k.carry_life;
    const RwV3d moved = carried ? minus(here, *k.old_pos) : RwV3d{0.0f, 0.0f, 0.0f};
    // Without a stage table the radius is 0, and since no distance is below 0, nothing bounces.
    const f32 radius = bgnd_table_global ? bgnd_table_global->radius : 0.0f;
    zol_hold_fade_walk(
        w, user_float<3>(e), k.fade, k.floor,
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.age_of(i) += game_speed;
            f32* v = w.velocity(i);
            if (k.bouncy) {
                f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
                const f32 d = std::sqrt(p0[0] * p0[0] + p0[1] * p0[1] + p0[2] * p0[2]);
                // The distance is taken from the world origin, so sparks past the stage radius
                // drop on through floor level. The old position is the one lifted, because advance
                // runs after this and must start from above the floor.
                if (p0[1] < 0.0f && d < radius) {
                    p0[1] = 0.01f;
                    // Reverses the fall and keeps 65 percent of it, while the sideways speed grows
                    // by a tenth: a fall of 0.1 becomes a rise of 0.065.
                    v[1] *= -0.65f;
                    v[0] *= 1.1f;
                    v[2] *= 1.1f;
                }
                v[1] -= 0.003f * game_speed;
            }
            w.advance(i, game_speed);
            // The emitter's movement goes on top of the spark's own flight, so it has to follow
            // advance, which sets the new position.
            if (carried) {
                f32* p = w.at(i);
                p[0] += moved.x, p[1] += moved.y, p[2] += moved.z;
            }
        });
    const s32 births = inst->spawn.birth_rate;
    if (placed && life > k.carry_life && zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d at = plus(here, g_flashPoint);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            zol_born(w, i, at, kWhite, 0.3f);
            f32* v = w.velocity(i);
            if (k.bouncy) {
                v[1] = 2.0f * sfrand(0.04f);
                v[0] = 1.5f * sfrand(0.025f);
                v[2] = 1.5f * sfrand(0.025f);
            } else {
                v[1] = 2.0f * sfrand(0.03f) - 0.02f;
                v[0] = 2.0f * sfrand(0.025f);
                v[2] = 2.0f * sfrand(0.025f);
                // Pushes each component 0.02 further from zero so no spark hangs still: 0.01
                // becomes 0.03, -0.01 becomes -0.03, and exactly 0 becomes -0.02.
                for (s32 a = 0; a < 3; ++a)
                    v[a] += v[a] > 0.0f ? 0.02f : -0.02f;
            }
        }
    }
    // Saved only after the walk has used the old value; while the emitter is gone the last known
    // position stays.
    if (placed) *k.old_pos = here;
    zol_count_down(user_float<3>(e));
    return zol_life_result(e);
}

} // namespace

// ---- the flash ----

void start_weapon_flash() {
    pfx* e = start_block_member(WEAPON_FLASH_ID, pfx_weapon_flash, kFlashRow, 0);
    if (!e) return;
    zol_texture(e, 0, WEAPON_FLASH_ART, nullptr);
    user_float<0>(e) = 22.0f;
    user_float<2>(e) = 0.0f;
    user_float<3>(e) = 0.0f;
    set_user_obj(e, plyr_obj);
}

f32 pfx_weapon_flash() {
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    // While the delay runs the tick ends here, so no particle is walked or born and the hold does
    // not count down.
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    delay = 0.0f;
    const zol_particles w(&e->instance, kPosColSize | PFXRM_ROTATION, PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    RwV3d here = {0.0f, 0.0f, 0.0f};
    const bool placed = emitter_pos(e, &here);
    // Meaningful only when placed is true; both uses below check that first.
    const RwV3d at = plus(here, g_flashPoint);
    const bool held = user_float<3>(e) > 0.0f;
    const f32 life = user_float<0>(e);
    // Size and spin move in whole steps: a speed of 1.5 counts as 1, and below 1 both stand still.
    const f32 whole = std::trunc(game_speed);
    const s32 fade = zol_step(15.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            w.size_forward(i);
            // The new state starts from last tick's rotation, which the spin below then adds to.
            w.rot_of(i) = w.rot0_of(i);
            if (held) return false;
            f32& s = w.size_of(i);
            // Returning true drops the particle. Until life falls to 16.5 the flash grows, at
            // speed 1 from 0.4 to 1.2 to 2.0, and then keeps its size. Below 16.5 it shrinks by a
            // whole step per tick and goes once its size is no larger than that step.
            if (life < 16.5f && s > whole)
                s -= whole;
            else if (life >= 16.5f && s < 2.0f)
                s += 0.8f * whole;
            else if (life < 16.5f)
                return true;
            return life < 10.0f && zol_fade(w.colour0(i)[3], fade, 25);
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.age_of(i) += game_speed;
            w.rot_of(i) += 0.2f * whole;
            // The flash is set on the flash point anew each tick so it follows the weapon; once
            // the emitter has gone it stays where it last was.
            if (placed)
                w.set_at(i, at);
            else {
                const f32* p = w.at0(i);
                w.set_at(i, {p[0], p[1], p[2]});
            }
        });
    const s32 births = inst->spawn.birth_rate;
    if (placed && zol_room(inst, ZOL_ROOM_START, n0, births)) {
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            zol_born(w, first + j, at, kWhite, 0.4f);
            // A random turn of up to a full circle keeps the flashes from looking alike.
            w.rot_of(first + j) = frand(6.28f);
        }
    }
    zol_count_down(user_float<3>(e));
    return zol_life_result(e);
}

// ---- the sparks ----

void start_weapon_spark(qxobj* obj) {
    start_spark_member(WEAPON_SPARK_ID, pfx_weapon_spark, kSparkRow, obj, 30.0f, 15.0f);
}

void start_weapon_bouncy_spark(qxobj* obj) {
    start_spark_member(WEAPON_BOUNCY_SPARK_ID, pfx_weapon_bouncy_spark, kBouncyRow, obj, 90.0f,
                       70.0f);
}

f32 pfx_weapon_spark() {
    // Life starts at 30 and births need more than 22, so new sparks come only in the first 8 units
    // of it.
    return run_spark({35.0f, 45, 22.0f, false, &old_emitter_pos});
}

f32 pfx_weapon_bouncy_spark() {
    // Life starts at 90 against a limit of 83, so births take the first 7 units and the rest is
    // left for bouncing.
    return run_spark({30.0f, 40, 83.0f, true, &old_emitter_pos2});
}

// ---- the blood swipe ----

void start_weapon_blood_swipe(qxobj*, qxobj* struck, s32 bone) {
    if (blood_type_level < blood_type_list[kGoreEntry]) return;
    pfx* e = zol_create(WEAPON_BLOOD_SWIPE_ID, pfx_weapon_blood_swipe, kSwipeRow);
    if (!e) return;
    qxpdata_plyr* r = plyr_pdata;
    zol_texture(e, get_shared_art_section_for_plyr_pdata(r), get_art_id_by_blood_type(r, 4),
                &kSwipeBook);
    // With no struck object the emitter stays unbound, and the routine then makes no drops.
    if (struck) pfx_bind_emitter_to_obj_bone(e, struck, bone);
    user_float<0>(e) = 120.0f;
    user_float<1>(e) = 10.0f;
    user_float<3>(e) = is_he_flipped() ? 1.0f : 0.0f;
    set_user_obj(e, struck);
    set_user_rec(e, r);
}

f32 pfx_weapon_blood_swipe() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 n0 = inst->live_count;
    qxpdata_plyr* rec = user_rec(e);
    zol_walk(
        w, ZOL_MOVED_UPDATED,
        [&](s32 i) {
            f32* p0 = pfx_f32_at(w.pos0, w.rs, i);
            // Tests last tick's height. A drop at or below the floor is always removed, and about
            // one in ten leaves a splat, lifted to 0.01 so it lies just above the floor.
            if (p0[1] > 0.0f) return false;
            if (randu0(100) < 10) {
                p0[1] = 0.01f;
                const RwV3d at = {p0[0], p0[1], p0[2]};
                spawn_bld_splat(get_art_id_by_blood_type(rec, 8), rec, &at, w.colour0(i), 150,
                                0.1f, 0.5f, 0.1f);
            }
            return true;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.velocity(i)[1] -= 0.005f * game_speed;
            w.advance(i, game_speed);
        });
    qxobj* struck = user_obj(e);
    qxobj* emitter = obj_in(e->emitter_obj);
    const s32 births = inst->spawn.birth_rate;
    // Word 1 starts at 10 and is counted down at the end, so drops are born only early in the
    // effect's life of 120.
    if (user_float<1>(e) > 0.0f && struck && emitter &&
        zol_room(inst, ZOL_ROOM_START_PLUS1, n0, births)) {
        const s32 first = zol_births(inst, births);
        const RwV3d from = zol_bone_pos(struck, 0);
        const RwMatrix* m = emitter->frame ? RwFrameGetMatrix(emitter->frame) : nullptr;
        // The sideways direction is mirrored for a fighter who was not flipped when the swipe
        // began.
        const bool negate = user_float<3>(e) == 0.0f;
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            zol_born(w, i, from, kWhite, 0.05f);
            RwV3d d;
            d.x = frand(0.06f);
            d.y = 0.04f;
            d.z = frand(0.06f);
            if (negate) d.x = -d.x;
            RwV3d v = d;
            // The direction is meant in the emitter's own axes and is turned by its matrix;
            // without a frame it is used as it stands.
            if (m) v3_x_mat(&v, &d, m);
            f32* vel = w.velocity(i);
            vel[0] = v.x, vel[1] = v.y, vel[2] = v.z;
        }
    }
    zol_count_down(user_float<1>(e));
    return zol_life_result(e);
}
