/*
 * Throws a spear on a rope at the opponent, fixes it in him on a hit and brings it back to the
 * thrower. fire_vz_spear starts a process that steps through release, flight, hit or block, and
 * return; p_vz_spear_kill is the common end, where the spear is stowed again. vz_spear_prewake
 * sets the globals the stages read before each run and vz_spear_postsleep clears them. The rope is
 * a separate effect, redrawn by p_pfx_vz_spear from the thrower's hand and the object's position.
 * Other records can use make_vz_rope too if they begin with a vz_spear_pdata.
 */
#include "finishing/spear.h"

#include "assets/section.h"
#include "effects/yzu.h"
#include "fight/collision.h"
#include "fight/move_primitives.h"
#include "finishing/projectile3d.h"
#include "finishing/galdreth_bones.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr_create.h"
#include "rig/weapon.h"
#include "sound/snd_req.h"

#include <cmath>

vz_spear_pdata* pdata_vz_spear = nullptr;
qxobj* vz_spear_obj = nullptr;

namespace {

constexpr f32 kThrowSpeed = 0.15f;
constexpr s32 kThrowReaction = 123;
constexpr f32 kThrowDamage = 0.05f;
constexpr s32 kFighterBoss = 8;
constexpr u32 kRopeArt = 0x80820007;
constexpr u32 kFlashArt = 0x00010082;
constexpr f32 kObstacleRadius = 0.3f;
constexpr f32 kMatcherRate = 10.0f;
constexpr s32 kSoundHit = 147;
constexpr s32 kSoundBlocked = 148;
constexpr s32 kSoundRetract = 149;
// Factors on the throw's velocity, negative to reverse it: 0.15 a tick out becomes 0.3375 back, or
// 0.1275 in the finishing move.
constexpr f32 kReturnFast = -2.25f;
constexpr f32 kReturnFinishing = -0.85f;
constexpr f32 kMinReturnHeight = 1.0f;
// The cosine of about 41 degrees, the widest angle allowed between spear and thrower on the way
// back.
constexpr f32 kFacingDot = 0.75f;
constexpr s32 kGlopRow = 6;
constexpr s32 kHandRight = 25;
constexpr s32 kHandLeft = 24;

// The rope of the spear: width, first wave and its decay.
constexpr vz_rope_look kSpearRope = {kRopeArt, 0.1f, 1.0f, 0.975f, 0.96f, 5};

qxobj* obj_of(const qxitem* i) {
    return reinterpret_cast<qxobj*>(qxitem_get(i));
}
pfx* rope_of(const vz_spear_pdata* d) {
    return reinterpret_cast<pfx*>(qxitem_get(&d->rope));
}
bone_matcher* matcher_of(const vz_spear_pdata* d) {
    return reinterpret_cast<bone_matcher*>(qxitem_get(&d->matcher));
}
// Null when there is no owner record or its object is gone; the stages that need the thrower then
// go to p_vz_spear_kill.
qxobj* owner_obj(const vz_spear_pdata* d) {
    return d->owner_pdata ? obj_of(&d->owner_pdata->obj) : nullptr;
}

// The next stage after ticks; never returns to the caller.
f32 go(qxproc_code stage, f32 ticks) {
    jump_sleep(stage, ticks);
    return ticks;
}

void drop_matcher(vz_spear_pdata* d) {
    if (bone_matcher* m = matcher_of(d)) qxhdr_destroy(&m->header);
    qxitem_clear(&d->matcher);
}

// The matcher that holds the spear's bone 0 on the victim's bone.
bone_matcher* hold_on_victim(vz_spear_pdata* d, qxobj* spear, const RwV3d& offset, u8 flags) {
    // Without a victim nothing is attached. If the matcher cannot be started the handle is
    // emptied, and the spear just stays where it stopped.
    if (!d->victim.obj) return nullptr;
    bone_matcher* m = start_bone_matcher(d->victim.obj, u32(d->victim_bone), spear, 0, kMatcherRate);
    if (m) {
        m->offset_b = offset;
        m->flags |= flags;
    }
    qxitem_set(&d->matcher, m ? &m->header : nullptr);
    return m;
}

// The thrower's move waits for this: 0x4206 once the throw is over without a catch.
void end_throw_state(qxpdata_plyr* owner) {
    owner->projectile_in_flight = 0;
    if (owner->secondary_state == SEC_PROJECTILE_THROW) owner->state = ST_SPECIAL_MOVE;
    owner->secondary_state = 0;
}

// Bone 0 of the spear (its shaft) turned about its own up axis, its forward axis scaled.
void shape_shaft(qxobj* spear, f32 turn, f32 stretch) {
    // A model without this bone or its matrix keeps its shape.
    if (!spear->bones || spear->num_bones < 1 || !spear->bones[0].objmat) return;
    RwMatrix* m = spear->bones[0].objmat;
    if (turn != 0.0f) {
        const f32 c = std::cos(turn), s = std::sin(turn);
        // Both axes are copied first because each new one is mixed from both old ones. For a turn
        // of 90 degrees the new right is the old forward reversed, and the new forward is the old
        // right.
        const RwV3d r = m->right, a = m->at;
        m->right = {c * r.x - s * a.x, c * r.y - s * a.y, c * r.z - s * a.z};
        m->at = {s * r.x + c * a.x, s * r.y + c * a.y, s * r.z + c * a.z};
    }
    m->at = {m->at.x * stretch, m->at.y * stretch, m->at.z * stretch};
    // RenderWare needs this call after matrix fields have been written directly.
    RwMatrixUpdate(m);
}

const RwV3d* forward_of(qxobj* o) {
    if (!o || !o->frame) return nullptr;
    const RwMatrix* m = RwFrameGetLTM(o->frame);
    return m ? &m->at : nullptr;
}

void fly_back(qxobj* spear, f32 factor) {
    // Works from the velocity of the throw, which is still stored: the stages that stop the spear
    // clear only the motion flag. Code that zeroed vel on a hit would leave nothing to reverse.
    // Height is dropped, so the flight back is level.
    spear->vel = {spear->vel.x * factor, 0.0f, spear->vel.z * factor};
    spear->motion_flags |= QXOBJ_VELOCITY;
}

} // namespace

qxproc* start_vezhrak_spear(s32 victim_bone) {
    qxpdata_plyr* r = plyr_pdata;
    if (!r || !plyr_obj || !his_obj) return nullptr;
    RwV3d v;
    // The direction is taken in the ground plane, so the throw is level whatever the heights of
    // the fighters.
    xz_unit_vector(&v, &plyr_obj->pos, &his_obj->pos);
    v = {v.x * kThrowSpeed, v.y * kThrowSpeed, v.z * kThrowSpeed};
    return fire_vz_spear(r, &v, victim_bone, 0);
}

qxproc* fire_vz_spear(qxpdata_plyr* r, const RwV3d* velocity, s32 victim_bone, s32 finishing) {
    if (!r || !velocity) return nullptr;
    qxobj* spear = obj_of(&r->aux_weapon);
    if (!spear) return nullptr;
    // A stowed spear is first taken into the hand. One that is neither stowed nor held is refused.
    if (spear->oid == OID_VZ_SPEAR_STOWED) {
        spear->oid = OID_VZ_SPEAR_HELD;
        plyr_aux_weapon_grab(r, spear);
    }
    if (spear->oid != OID_VZ_SPEAR_HELD) return nullptr;
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_VZ_SPEAR, PRIORITY_VZ_SPEAR, p_vz_spear0,
                                              sizeof(vz_spear_pdata), &data);
    if (!p || !data) return nullptr;
    zero_pdata_payload(sizeof(vz_spear_pdata), data);
    vz_spear_pdata* d = reinterpret_cast<vz_spear_pdata*>(data);
    d->victim = {r->his_proc, r->his_pdata, r->his_obj};
    d->victim_bone = victim_bone;
    // Only the value 1 marks a finishing throw. The flag decides on the hit, the way back and the
    // facing test.
    if (finishing == 1) d->spear_flags = VZ_SPEAR_FINISHING;
    // The velocity is stored but not yet active: the spear stays in the hand until p_vz_spear1
    // releases it and sets the flag.
    spear->motion_flags &= u8(~QXOBJ_VELOCITY);
    spear->vel = *velocity;
    p->prewake = vz_spear_prewake;
    p->postsleep = vz_spear_postsleep;
    d->owner_pdata = r;
    qxitem_set(&d->obj, &spear->header);
    return p;
}

void vz_spear_prewake(qxproc* p) {
    if (!p || p->pid != PID_VZ_SPEAR) qxproc_die();
    pdata_vz_spear = reinterpret_cast<vz_spear_pdata*>(apdata);
    if (!pdata_vz_spear) qxproc_die();
    vz_spear_obj = obj_of(&pdata_vz_spear->obj);
    // The stages use vz_spear_obj without testing it, so a process whose spear is gone ends here.
    if (!vz_spear_obj) qxproc_die();
    his_pdata = pdata_vz_spear->victim.pdata;
    his_obj = pdata_vz_spear->victim.obj;
}

void vz_spear_postsleep(qxproc*) {
    pdata_vz_spear = nullptr;
    vz_spear_obj = nullptr;
    his_pdata = nullptr;
    his_obj = nullptr;
}

f32 p_vz_spear0() {
    return go(p_vz_spear1, 1.0f);
}

f32 p_vz_spear1() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    qxobj* owner = owner_obj(d);
    if (!owner) return go(p_vz_spear_kill, 0.0f);
    // Released from the hand before it gets its own motion.
    plyr_aux_weapon_release(d->owner_pdata);
    spear->motion_flags |= QXOBJ_VELOCITY | QXOBJ_ANG_DIRTY;
    spear->ang = {0.0f, owner->ang.y, kQxHalfPi};
    const s32 hand = owner->state_flags & QXOBJ_MIRRORED ? kHandLeft : kHandRight;
    // The result is not checked: the spear can fly without a rope, and the later stages test for
    // one before they touch it.
    make_vz_rope(d, spear, hand, kSpearRope);
    return go(p_vz_spear2, 1.0f);
}

f32 p_vz_spear2() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    qxobj* owner = owner_obj(d);
    if (!owner) return go(p_vz_spear_kill, 0.0f);
    qxpdata_plyr* o = d->owner_pdata;
    // The flight is reported in the thrower's record on each tick, and the ways out of this stage
    // have to clear it again.
    o->projectile_pos[0] = spear->pos.x;
    o->projectile_pos[1] = spear->pos.z;
    o->projectile_in_flight = 1;
    const RwV3d target = d->victim.obj ? d->victim.obj->pos : spear->pos;
    // Squares again: a hit lies within about 0.45 units and the range is about 14.1. Mode 0 leaves
    // the last limit unused.
    const s32 r = simple_3d_projectile_collision(&owner->pos, &target, &spear->pos, 0, 0.2f,
                                                 200.0f, 0.25f);
    col_shape sphere;
    build_col_shape_sphere(&sphere, &spear->pos, kObstacleRadius);
    test_collision_vs_obstacles(spear, &sphere);
    if (r == PROJ_TOUCHES && d->victim.obj) {
        // A victim with this state bit set is not hit; the spear flies on and is tested again next
        // tick.
        if (d->victim.pdata && (d->victim.pdata->state & 0x100)) return 1.0f;
        if (pfx* rope = rope_of(d)) {
            // Makes the wave die out quickly after the impact, to 0.75 of itself at each step
            // instead of the slower rate of the throw.
            rope->user[ROPE_DECAY].f = 0.75f;
            rope->user[ROPE_SHAPE_GROWTH].f = 0.005f;
        }
        const bool finishing = d->spear_flags & VZ_SPEAR_FINISHING;
        if (!finishing) {
            reaction_from_missile(d->victim, kThrowReaction, 0, kThrowDamage);
            // The dispatch may have moved the fighter context: the stage's own records hold.
            d = pdata_vz_spear;
            spear = vz_spear_obj;
            // Only a reaction can be blocked: the finishing throw never reads a stale result.
            if (d->owner_pdata->contact_result == 2) {
                snd_req(kSoundBlocked);
                spear->motion_flags &= u8(~QXOBJ_VELOCITY);
                d->spear_flags |= VZ_SPEAR_BLOCKED;
                // Counts the flashes of the rope in p_vz_spear_blocked.
                d->flash_count = 8;
                end_throw_state(d->owner_pdata);
                return go(p_vz_spear_blocked, 0.0f);
            }
        }
        snd_req(kSoundHit);
        spear->motion_flags &= u8(~QXOBJ_VELOCITY);
        d->owner_pdata->projectile_in_flight = 0;
        if (!finishing) {
            hold_on_victim(d, spear, {0.0f, 0.0f, 0.4f}, 0);
            // Fighter 8 gets the spear pulled straight out after 25 ticks. For others it stays
            // fixed in the victim through the blood stage and the 50 ticks after it.
            const bool boss = d->victim.pdata && d->victim.pdata->fighter_id == kFighterBoss;
            return go(boss ? p_vz_spear_retract : p_vz_spear3_pre, 25.0f);
        }
        const bool mirrored = d->victim.obj->state_flags & QXOBJ_MIRRORED;
        // The shaft is doubled in length for the finishing hold and turned by a quarter, the side
        // depending on which way the victim is mirrored.
        shape_shaft(spear, mirrored ? -kQxHalfPi : kQxHalfPi, 2.0f);
        hold_on_victim(d, spear, {0.0f, -0.1f, 0.2f}, BM_FRAME_LIKE_A);
        // The finishing throw sent no reaction above, so the victim's process is moved to its own
        // routine here.
        xfer_player_proc(reinterpret_cast<qxproc*>(qxitem_get(&d->victim.proc)),
                         vz_galdreth_his_react_1);
        return go(p_vz_spear3, 120.0f);
    }
    // A miss: the thrower may go on while the spear keeps flying, until it is out of range and the
    // last stage stows it.
    if (r == PROJ_PASSED) {
        end_throw_state(o);
        return 1.0f;
    }
    if (r == PROJ_BEYOND) return go(p_vz_spear_kill, 0.0f);
    return 1.0f;
}

f32 p_vz_spear_blocked() {
    vz_spear_pdata* d = pdata_vz_spear;
    pfx* rope = rope_of(d);
    // The stage only flashes the rope, so without one it goes straight to the end.
    if (!rope) return go(p_vz_spear_kill, 0.0f);
    qxpdata_plyr* o = d->owner_pdata;
    o->projectile_in_flight = 0;
    // Odd counts show the flash texture and even ones the rope's own. From 8 down to 1 each count
    // lasts 3 ticks, 24 in all, and at 0 the rope has its own texture back before the spear
    // returns.
    if (d->flash_count & 1)
        zol_pfx_set_texture(&rope->instance, kFlashArt);
    else
        set_pfx_texture(&rope->instance, get_shared_art_section_for_plyr_pdata(o), kRopeArt);
    if (d->flash_count == 0) {
        o->state &= ~STATE_ATTACKING;
        fly_back(vz_spear_obj, kReturnFast);
        return go(p_vz_spear4, 1.0f);
    }
    --d->flash_count;
    return 3.0f;
}

f32 p_vz_spear_retract() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    if (d->owner_pdata) d->owner_pdata->projectile_in_flight = 0;
    // The matcher goes first, or it would keep holding the spear on the victim's bone while the
    // velocity pulls it away.
    drop_matcher(d);
    if (d->spear_flags & VZ_SPEAR_FINISHING) {
        // Undoes the doubling from the finishing hit (2 times 0.5 is 1); the quarter turn is left
        // as it is.
        shape_shaft(spear, 0.0f, 0.5f);
        fly_back(spear, kReturnFinishing);
    } else {
        fly_back(spear, kReturnFast);
    }
    // The flight back is level, so a spear that starts low would stay low all the way; it is
    // lifted to 1 first.
    if (spear->pos.y < kMinReturnHeight) spear->pos.y = kMinReturnHeight;
    snd_req(kSoundRetract);
    return go(p_vz_spear4, 1.0f);
}

f32 p_vz_spear3_pre() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    RwV3d angles = {0.0f, 0.0f, 0.0f};
    // The blood is aimed along the spear. Without a frame the angles stay zero.
    if (const RwV3d* fwd = forward_of(spear)) v3_to_xy_ang(&angles, fwd);
    start_blood_pfx_glop(kGlopRow, spear, &spear->pos, 0, &angles, d->victim.pdata);
    return go(p_vz_spear3, 50.0f);
}

f32 p_vz_spear3() {
    if (pfx* rope = rope_of(pdata_vz_spear)) {
        // Starts a fresh wave for the pull, since the fast decay after the hit has flattened the
        // old one. The shape growth set on impact is switched off again.
        rope->user[ROPE_AMPLITUDE].f = 1.0f;
        rope->user[ROPE_PHASE].f = 0.0f;
        rope->user[ROPE_DECAY].f = 0.95f;
        rope->user[ROPE_SHAPE].f = 0.96f;
        rope->user[ROPE_SHAPE_GROWTH].f = 0.0f;
        rope->user[ROPE_WAVES].i = 1;
    }
    return go(p_vz_spear4, 0.0f);
}

f32 p_vz_spear4() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    qxobj* owner = owner_obj(d);
    if (!owner) return go(p_vz_spear_kill, 0.0f);
    // The thrower is both start and target, so the target distance is 0 and the answers for
    // falling short cannot occur. A touch, within about 1.22 units of him, means the spear is
    // back.
    const s32 r = simple_3d_projectile_collision(&owner->pos, &owner->pos, &spear->pos, 1, 1.5f,
                                                 200.0f, 0.25f);
    if (r == PROJ_TOUCHES) {
        trial_state_collision_check(1, d->victim.pdata ? d->victim.pdata->player_number : 0);
        return go(p_vz_spear_kill, 0.0f);
    }
    if (d->spear_flags & VZ_SPEAR_FINISHING) return 1.0f;
    const RwV3d* a = forward_of(spear);
    const RwV3d* b = forward_of(owner);
    // Both axes come from the world matrices. A spear turned more than about 41 degrees away from
    // the thrower's facing is put away at once instead of flying on; the finishing throw has
    // already returned above.
    if (a && b && a->x * b->x + a->y * b->y + a->z * b->z < kFacingDot)
        return go(p_vz_spear_kill, 0.0f);
    return 1.0f;
}

// Rope and matcher are removed before the weapon is grabbed, so nothing else holds the spear when
// it goes back to the fighter. The stowed id is what lets fire_vz_spear take it for the next
// throw, and -1 ends the process.
f32 p_vz_spear_kill() {
    vz_spear_pdata* d = pdata_vz_spear;
    qxobj* spear = vz_spear_obj;
    if (pfx* rope = rope_of(d)) qxhdr_destroy(&rope->header);
    qxitem_clear(&d->rope);
    drop_matcher(d);
    spear->motion_flags &= u8(~QXOBJ_VELOCITY);
    spear->oid = OID_VZ_SPEAR_STOWED;
    if (d->owner_pdata) {
        plyr_aux_weapon_grab(d->owner_pdata, spear);
        d->owner_pdata->projectile_in_flight = 0;
    }
    return -1.0f;
}

// ---- The rope.

pfx* make_vz_rope(vz_spear_pdata* d, qxobj* obj, s32 hand_bone, const vz_rope_look& look) {
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, ROPE_CAPACITY, PFXRM_POSITION, 0, nullptr, PID_VZ_ROPE,
                                 p_pfx_vz_spear, &e) ||
        !e)
        return nullptr;
    // The record keeps the rope by handle, which is how the stages find it to change its wave. The
    // owner must already be in the record, because the texture is looked up through him.
    qxitem_set(&d->rope, &e->header);
    pfx_bind_emitter_to_obj(e, obj, 0);
    // The link back to the record: the rope ends itself when the record or its thrower can no
    // longer be found.
    pfx_user_item_set(e, ROPE_OWNER, &d->header);
    e->user[ROPE_HAND_BONE].i = hand_bone;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(d->owner_pdata), look.texture_art);
    inst->iflags |= PFXI_GLOBAL_SIZE;
    inst->global_size = look.size;
    e->user[ROPE_AMPLITUDE].f = look.amplitude;
    e->user[ROPE_PHASE].f = 0.0f;
    e->user[ROPE_DECAY].f = look.decay;
    e->user[ROPE_SHAPE].f = look.shape;
    e->user[ROPE_SHAPE_GROWTH].f = 0.0f;
    e->user[ROPE_WAVES].i = look.waves;
    e->user[ROPE_NEXT_TICK].i = 1;
    e->sort_bias = -2000.0f;
    return e;
}

f32 p_pfx_vz_spear() {
    pfx* e = apfx;
    qxobj* emitter = apfx_emitter_obj;
    if (!emitter) qxproc_die();
    const vz_spear_pdata* d = reinterpret_cast<const vz_spear_pdata*>(pfx_user_item_get(e, ROPE_OWNER));
    qxobj* owner = d ? owner_obj(d) : nullptr;
    if (!owner) return -1.0f;

    RwV3d h, dir;
    get_bone_world_pos(owner, e->user[ROPE_HAND_BONE].i, &h);
    const RwV3d at = emitter->pos;
    // Points from the hand to the object; the drawing below runs the other way, from the object
    // back to the hand.
    dir = {at.x - h.x, at.y - h.y, at.z - h.z};
    const f32 len = normalize_v3_length(&dir);

    f32 a = e->user[ROPE_AMPLITUDE].f;
    f32 wave = 0.0f, step = len;
    if (a > 0.0f) {
        // The wave moves on only when the rope's age passes the mark. At game speed 1 the mark
        // rises by 2 each time.
        if (e->time_lived > f32(e->user[ROPE_NEXT_TICK].i)) {
            e->user[ROPE_NEXT_TICK].i += s32(game_speed) + 1;
            a *= e->user[ROPE_DECAY].f;
            e->user[ROPE_AMPLITUDE].f = a;
            // Each rope point multiplies the wave by this shape. Below 1 the wave fades toward the
            // hand, above 1 it grows, and the cap of 1.02 limits that growth.
            e->user[ROPE_SHAPE].f = std::fmin(e->user[ROPE_SHAPE].f + e->user[ROPE_SHAPE_GROWTH].f, 1.02f);
            // With 5 waves a full turn takes 10.5 steps. Each completed turn adds one wave, so the
            // waves get shorter as the rope settles.
            f32 phase = e->user[ROPE_PHASE].f + kQxTwoPi / (f32(e->user[ROPE_WAVES].i) + 5.5f);
            if (phase >= kQxTwoPi) {
                phase -= kQxTwoPi;
                ++e->user[ROPE_WAVES].i;
            }
            e->user[ROPE_PHASE].f = phase;
        }
        wave = a * std::sin(e->user[ROPE_PHASE].f);
        // A rope whose wave count was never set lies straight rather than dividing by nothing.
        const s32 waves = e->user[ROPE_WAVES].i;
        step = waves > 0 ? len / f32(waves) : len;
    }

    pfx_instance* inst = &e->instance;
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    if (!pos) return -1.0f;
    const s32 stride = pfx_get_struct_size(inst, PFXRF_POSITION);
    const bool flat = d->spear_flags & VZ_SPEAR_BLOCKED;
    const f32 shape = e->user[ROPE_SHAPE].f;
    f32 t = 0.0f, u = 0.0f;
    s32 i = 0;
    // Stops just short of the hand or when the particles run out. A straight rope of 3 units takes
    // about 60 points at 0.05 apart.
    for (; i < inst->capacity && t <= len - 0.05f; ++i) {
        f32 dt = 0.05f;
        if (a > 0.0f) {
            const f32 w = std::fabs(wave);
            // The angle along the rope moves more slowly where the wave is high or the wave length
            // long.
            u += 0.31415927f / (kQxPi * w + step);
            const f32 s = std::fabs(std::sin(u));
            wave *= shape;
            // Spaces points by the curve: with no wave dt is 0.05. At a wave of 0.5 it is 0.05 on
            // a crest (s is 1) but about 0.017 at a crossing (s is 0), where the curve is steep
            // and needs more points. At a wave of 1 a crossing gives 0, and the capacity then
            // bounds the loop.
            dt = (0.05f * (1.0f - w) + 0.1f * s * w) / (1.0f + w);
        }
        t += dt;
        f32* p = pfx_f32_at(pos, stride, i);
        p[0] = at.x - dir.x * t;
        p[2] = at.z - dir.z * t;
        if (flat) {
            // A blocked spear's rope is drawn level at the spear's height, without wave or slope.
            p[1] = at.y;
        } else {
            const f32 y0 = a > 0.01f ? at.y + wave * std::sin(u) : at.y;
            // Slopes the line from the object's height to the hand's: from 1.5 to 1.1 the middle
            // point lies at 1.3. The length is tested first to keep the division valid.
            p[1] = len > 0.0f ? y0 - t * (y0 - h.y) / len : y0;
        }
    }
    // Only the points placed this tick count as live, so a shortening rope leaves no old points
    // behind.
    inst->live_count = i;
    return 1.0f;
}
