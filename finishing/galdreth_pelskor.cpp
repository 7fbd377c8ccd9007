// Fighter 6's finishing move: a telescopic arm grows out of his body, seizes the victim and holds
// him while he bleeds, then draws him in part by part and spits out the remains.
#include "finishing/galdreth_pelskor.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "effects/zyp_body.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

#include <cmath>
#include <numbers>

using namespace galdreth_moves;

// Plays the whole finishing move as one routine that sleeps until set frames of the attacker's
// animation and fires sounds, blood and model changes between those waits. The arm is a separate
// object tied to his body by one bone matcher, while a second matcher ties the victim to the arm
// until the third slam is over. Growing and shrinking run in a small process of their own, so the
// main routine can go on waiting for frames meanwhile. The arm, the grip and the gushers are kept
// in qxitem handles, through which they are looked up or ended after the waits.
const s32 pelskor_tele_arm_bones[11] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
// Serves both as the scale the arm grows from and as the target it shrinks to. It has to stay
// below PELSKOR_ARM_HIDDEN_SCALE (0.005), or the scaling process would leave the shrunken arm
// visible.
constexpr f32 kArmSmall = 0.001f;
constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};
constexpr RwV3d kArmOffset[2] = {{0.0f, -0.036f, 0.1228f}, {0.0f, -0.02f, 0.13f}}; // by costume
constexpr RwV3d kHeadHold = {0.0f, 0.2f, 0.2f};
constexpr RwV3d kDrawIn = {-0.02f, -0.1f, -0.02f};
// The entry with bone -1 closes each list, so it must stay last when bones are added.
constexpr bone_stretch kThighs[3] = {{1, kDrawIn}, {2, kDrawIn}, {-1, kZero}};
constexpr bone_stretch kShins[3] = {{4, kDrawIn}, {5, kDrawIn}, {-1, kZero}};
constexpr bone_stretch kFeet[3] = {{7, kDrawIn}, {8, kDrawIn}, {-1, kZero}};
constexpr RwV3d kHoldGushers[4] = {{0.0f, 0.1f, 0.25f}, {0.0f, 0.1f, -0.25f}, {0.25f, 0.1f, 0.0f}, {-0.25f, 0.1f, 0.0f}};
constexpr RwV3d kMouthGusher = {0.0f, 0.1f, 0.25f};
constexpr RwV3d kSpitGushers[4] = {{0.0f, 0.0f, 1.0f}, {-0.2f, 0.5f, 1.0f}, {0.2f, 0.5f, 1.0f}, {0.2f, 0.5f, 1.0f}};

// The cast holds only for handles that were set from a qxobj's header. Callers test the result,
// since the object may be gone by the time they ask.
qxobj* obj_of(const qxitem* i) {
    return reinterpret_cast<qxobj*>(qxitem_get(i));
}

// The complement is computed as an int, so the cast narrows it back to the flag byte.
void set_scaled(qxobj* o, bool on) {
    if (!o) return;
    if (on)
        o->motion_flags |= QXOBJ_SCALE;
    else
        o->motion_flags &= u8(~QXOBJ_SCALE);
}

// The handle is cleared first, so a failed start leaves it empty instead of naming an earlier
// gusher. Clearing does not end that earlier gusher: call end_side_process before using the same
// handle again.
void gush(qxitem* handle, qxpdata_plyr* record, qxobj* obj, s32 bone, const RwV3d& dir) {
    qxitem_clear(handle);
    if (gusher_data* g = start_gusher(heart_beat, record, obj, bone, &kZero, &dir)) qxitem_set(handle, &g->header);
}

void end_all(qxitem* handles, s32 n) {
    for (s32 i = 0; i < n; ++i) end_side_process(&handles[i]);
}

void bleed() {
    plyr_bleed_small_cycle_ext(his_record(), 13, nullptr);
}

// The victim's grip point on the floor, where his blood falls.
RwV3d floor_under(qxobj* v, s32 bone) {
    RwV3d p = bone_world_pos(v, bone);
    p.y = 0.001f;
    return p;
}

// The victim slammed down again: his cry, the hit, the blood.
void slam() {
    set_grounded(him(), true);
    snd_req(231);
    {
        // The braces bound the swap's life: only the cry is made under it, and the hit and the
        // blood below run with the players as they were.
        galdreth_swap s;
        random_voice(7);
    }
    random_hit(1);
    bleed();
}

// The victim lifted again: the grip sounds.
void lift(s32 snd) {
    set_grounded(him(), false);
    bleed();
    snd_req(snd);
}

void bursts() {
    start_sweatblood_pfx_explode(3, 9, his_record(), 0.25f);
    start_sweatblood_pfx_explode(4, 9, his_record(), 0.25f);
}

void spit(s32 row) {
    spat_chunks(plyr_obj, 9, {0.0f, 0.0f, 0.5f}, {0.0f, 0.05f, 0.2f}, row, 60, 0.05f);
}

// Returns the arm inserted but hidden, or null. The animation process is created last in the test,
// so an arm without a script or a bone table is destroyed before any process refers to it.
qxobj* make_arm(qxitem* anim_proc) {
    qxobj* arm = load_model_for_plyr(ART_PELSKOR_TELE_ARM, OID_PELSKOR_TELE_ARM,
                                     plyr_pdata ? plyr_pdata->player_number : -1);
    if (!arm) return nullptr;
    obj_create_sobjs(arm);
    qxpdata_anim* p = nullptr;
    qxproc* proc = nullptr;
    const qxa_hdr* a = special_anim(34);
    if (!a || !build_bones_tbl(arm, pelskor_tele_arm_bones) ||
        !(proc = create_qxproc_anim(PID_ANIM, p_animate, &p)) || !p) {
        destroy_qxobj(arm);
        return nullptr;
    }
    qxitem_set(&p->obj, &arm->header);
    set_anim_script(p, a, 3);
    p->cur.rate = 1.0f;
    set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
    qxitem_set(anim_proc, &proc->header);
    // The arm takes the attacker's light mask so that the two are lit alike.
    arm->light_mask = plyr_obj ? plyr_obj->light_mask : 4;
    insert_fgnd_qxobj(arm);
    hide_obj(arm);
    return arm;
}

} // namespace

f32 p_pelskor_scale_tele_arm() {
    for (;;) {
        // Data and object are fetched afresh on each pass, so the process ends by itself once the
        // object is gone. The code below dereferences o and so relies on qxproc_die not returning.
        auto* d = reinterpret_cast<pelskor_scale_pdata*>(apdata);
        qxobj* o = d ? obj_of(&d->object) : nullptr;
        if (!o) qxproc_die();
        // The sign of step picks the direction of the test. Growing from 0.001 to 1 by 0.05 takes
        // 20 steps at game speed 1, reaching 1.001, and the next pass sets exactly 1. A step of 0
        // would not end while current is at or below target.
        const bool going = d->step >= 0.0f ? d->current <= d->target : d->current >= d->target;
        if (!going) {
            o->scale = {d->target, d->target, d->target};
            if (d->target < PELSKOR_ARM_HIDDEN_SCALE) hide_obj(o);
            qxproc_die();
        }
        d->current += d->step * game_speed;
        o->scale = {d->current, d->current, d->current};
        qxproc_sleep(1.0f);
    }
}

qxproc* start_pelskor_scale(qxobj* obj, f32 target, f32 step, f32 current) {
    if (!obj) return nullptr;
    qxhdr* data = nullptr;
    // The fields are filled in after the process is created, so this relies on its first run
    // coming later.
    qxproc* p = create_qxproc_generic_tinystack(PID_PELSKOR_ARM_SCALE, PRIORITY_PELSKOR_ARM_SCALE,
                                                p_pelskor_scale_tele_arm, sizeof(pelskor_scale_pdata), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<pelskor_scale_pdata*>(data);
    qxitem_set(&d->object, &obj->header);
    d->target = target;
    d->current = current;
    d->step = step;
    return p;
}

s32 pelskor_arm_root_bone(bool costume2) {
    return costume2 ? 6 : 9;
}

void pelskor_galdreth_runtime() {
    const bool c2 = plyr_pdata && (plyr_pdata->select_flags & PLYR_SEL_COSTUME2);
    qxitem arm_anim = {};
    qxobj* arm = make_arm(&arm_anim);
    if (!arm) return;
    bone_matcher* carry = start_bone_matcher(plyr_obj, u32(pelskor_arm_root_bone(c2)), arm, 0, 0.0f);
    if (!carry) return;
    carry->share = 0.0f;
    carry->flags |= BM_FRAME_LIKE_A;
    carry->offset_a = kArmOffset[c2 ? 1 : 0];

    position_players_and_run_camera_script(5);
    qxobj* v = him();
    qxitem arm_item = {};
    qxitem_set(&arm_item, &arm->header);

    ani_to_frame_x(50.0f);
    random_foot(1);
    snd_req(217);
    unhide_obj(arm);
    // The small scale and the scale flag are set only when the process has started; otherwise the
    // arm would stay at 0.001 with nothing to grow it. No wait separates this from the unhide, so
    // the arm is not shown at full size first.
    if (start_pelskor_scale(arm, 1.0f, 0.05f, kArmSmall)) {
        arm->scale = {kArmSmall, kArmSmall, kArmSmall};
        set_scaled(arm, true);
    }
    ani_to_frame_x(71.0f);
    snd_req(227);

    ani_to_frame_x(82.0f);
    // The growth needs about 20 ticks and began at frame 50, so it is over by now and the arm can
    // go back to being drawn unscaled.
    set_scaled(obj_of(&arm_item), false);
    // The victim's script is entered at frame 82, the frame the attacker has just reached, so both
    // animations run in step from here.
    if (qxpdata_anim* h = galdreth_his_anim())
        if (const qxa_hdr* a = special_anim(38)) set_anim_script_frame(h, a, 3, 82.0f);
    if (v && plyr_obj) v->ang.y = plyr_obj->ang.y;
    qxitem hold = {};
    // From here bone 4 of the arm and the victim's bone 16 are matched, with kHeadHold as the
    // offset. The slams and lifts up to frame 407 depend on this hold.
    bone_matcher* grip = obj_of(&arm_item) ? start_bone_matcher(obj_of(&arm_item), 4, v, 16, 5.0f) : nullptr;
    if (!grip) return;
    grip->share = 0.0f;
    grip->offset_a = kHeadHold;
    qxitem_set(&hold, &grip->header);
    qxitem gushers[4] = {};
    for (s32 i = 0; i < 4; ++i) gush(&gushers[i], his_record(), v, 13, kHoldGushers[i]);
    snd_req(228);
    {
        galdreth_swap s;
        random_voice(3);
    }

    ani_to_frame_x(100.0f);
    snd_req(229);
    ani_to_frame_x(110.0f);
    set_grounded(v, false);
    end_all(gushers, 4);
    snd_req(230);

    ani_to_frame_x(187.0f);
    slam();
    const RwV3d p = floor_under(v, 13);
    RwV3d u = bone_world_pos(v, 13);
    const RwV3d root = bone_world_pos(v, 0);
    // Only the floor direction from root to bone 13 matters, so the height is dropped before the
    // length is taken.
    u = {u.x - root.x, 0.0f, u.z - root.z};
    const f32 len = std::sqrt(u.x * u.x + u.z * u.z);
    // A victim whose neck stands straight over his root lies along his facing.
    u = len > 1e-6f ? RwV3d{u.x / len, 0.0f, u.z / len} : RwV3d{std::sin(v ? v->ang.y : 0.0f), 0.0f, std::cos(v ? v->ang.y : 0.0f)};
    // The angle is measured from the z axis toward x, the same sense as the sin/cos fallback
    // above. It is kept for the decal of the second slam too.
    const f32 a = gxMathArcTanYX(u.x, u.z);
    // Turning the unit direction by a quarter gives points one unit to each side of the body. With
    // u = (0, 1) in x and z, left is p.x - 1 and right is p.x + 1.
    const RwV3d left = {p.x - u.z, 0.001f, p.z + u.x}, right = {p.x + u.z, 0.001f, p.z - u.x};
    start_single_z_decal(13, &left, his_record(), a + kPi / 2.0f);
    start_single_z_decal(13, &right, his_record(), a - kPi / 2.0f);
    start_big_blood_pool(10, &p, his_record(), 2.0f, 2.0f, 0.01f);
    ani_to_frame_x(193.0f);
    lift(229);
    ani_to_frame_x(200.0f);
    bleed();
    snd_req(230);

    ani_to_frame_x(293.0f);
    slam();
    {
        const RwV3d q = floor_under(v, 13), r0 = bone_world_pos(v, 0);
        // The decal lies as far beyond bone 13 as the root lies before it: root x at 1 and bone x
        // at 3 put it at 5. Both bones are read anew because he has moved since the first slam.
        const RwV3d at = {q.x + (q.x - r0.x), 0.001f, q.z + (q.z - r0.z)};
        start_single_z_decal(13, &at, his_record(), a - kPi);
        start_big_blood_pool(10, &q, his_record(), 2.25f, 2.25f, 0.01f);
    }
    ani_to_frame_x(299.0f);
    lift(229);
    ani_to_frame_x(307.0f);
    bleed();
    snd_req(230);

    ani_to_frame_x(401.0f);
    slam();
    for (s32 b : {13, 3}) {
        const RwV3d q = bone_world_pos(v, b);
        start_big_blood_pool(9, &q, his_record(), 1.5f, 2.75f, 0.01f);
    }
    ani_to_frame_x(407.0f);
    // The grip ends before the last lift, which leaves the victim's root free for the matcher
    // started at frame 536.
    end_side_process(&hold);
    lift(229);
    ani_to_frame_x(426.0f);
    bleed();

    ani_to_frame_x(490.0f);
    snd_req(232);
    // Going down from 1 by 0.03 takes 34 steps; the process then hides the arm, because its target
    // is below the hiding limit.
    if (qxobj* o = obj_of(&arm_item); o && start_pelskor_scale(o, kArmSmall, -0.03f, 1.0f)) set_scaled(o, true);
    ani_to_frame_x(519.0f);
    start_sweatblood_pfx_trail_ext(7, plyr_obj, 9, his_record(), -1.0f, 0.25f, 0.4f);
    bursts();
    snd_req(428);
    ani_to_frame_x(522.0f);
    // Bones 16, 9, 6 and 3 vanish one after another within ten frames, before the root is pulled
    // in and the remaining bones are stretched pair by pair.
    hide_bone(v, 16);
    bursts();
    ani_to_frame_x(525.0f);
    hide_bone(v, 9);
    snd_req(429);
    ani_to_frame_x(529.0f);
    hide_bone(v, 6);
    ani_to_frame_x(531.0f);
    random_foot(1);
    bursts();
    snd_req(429);
    ani_to_frame_x(532.0f);
    hide_bone(v, 3);

    ani_to_frame_x(536.0f);
    if (bone_matcher* m = start_bone_matcher(plyr_obj, 6, v, 0, 5.0f)) m->share = 0.0f;
    start_bone_stretcher(v, kThighs, 10);
    snd_req(428);
    ani_to_frame_x(545.0f);
    start_bone_stretcher(v, kShins, 10);
    ani_to_frame_x(555.0f);
    snd_req(217);
    random_foot(1);
    bursts();
    ani_to_frame_x(557.0f);
    start_bone_stretcher(v, kFeet, 10);

    ani_to_frame_x(560.0f);
    // The auxiliary weapon is an object of its own, so it has to be hidden separately from the
    // player.
    if (qxpdata_plyr* r = his_record()) {
        hide_player(r);
        if (qxobj* w = obj_of(&r->aux_weapon)) hide_obj(w);
    }
    // This also hides the arm when no shrinking process could be started, and takes off the scale
    // flag in either case.
    if (qxobj* o = obj_of(&arm_item)) {
        hide_obj(o);
        set_scaled(o, false);
    }

    ani_to_frame_x(573.0f);
    random_foot(1);
    snd_req(233);
    qxitem mouth = {};
    gush(&mouth, his_record(), plyr_obj, 6, kMouthGusher);
    ani_x_more_frames(30.0f);
    end_side_process(&mouth);
    // The three rounds take 90 frames after the first 30, so the second gush starts near frame 693
    // and runs until frame 742.
    for (s32 i = 0; i < 3; ++i) {
        plyr_bleed_small_cycle_ext(plyr_pdata, 6, his_record());
        ani_x_more_frames(30.0f);
    }
    gush(&mouth, his_record(), plyr_obj, 6, kMouthGusher);

    ani_to_frame_x(742.0f);
    end_galdreth();
    end_side_process(&mouth);
    ani_to_frame_x(761.0f);
    random_foot(1);
    ani_to_frame_x(773.0f);
    snd_req(217);
    // The four handles from the hold are used again; their earlier gushers were ended at frame
    // 110.
    for (s32 i = 0; i < 4; ++i) gush(&gushers[i], his_record(), plyr_obj, 6, kSpitGushers[i]);
    ani_to_frame_x(781.0f);
    snd_req(234);
    random_foot(1);
    start_sweatblood_pfx_trail_ext(7, plyr_obj, 9, his_record(), -1.0f, 0.25f, 0.4f);
    bursts();
    spit(20);
    ani_x_more_frames(20.0f);
    spit(19);
    ani_to_frame_x(840.0f);
    snd_req(222);
    end_all(gushers, 4);
    ani_to_frame_x(878.0f);
    random_foot(1);
    ani_to_end();
}
