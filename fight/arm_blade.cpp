/*
 * Runs the arm-blade move as a script that sleeps between steps: the door opens, the arm object
 * scales out, a lengthening cylinder is tested against the opponent on each pass, then the arm
 * shrinks and the door closes. The door flag and the arm_scale_proc item hold the progress in the
 * fighter's data, so the two explicit clean-ups can tell what is left to undo.
 */
#include "fight/arm_blade.h"

#include "fight/collision.h"
#include "fight/move_primitives.h"
#include "fight/moves_native.h"
#include "fight/reactions.h"
#include "fight/vyk.h"
#include "finishing/galdreth_pelskor.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

#include <algorithm>

namespace {

constexpr f32 kArmScaleMin = 0.001f;
constexpr f32 kReachGrowth = 0.3f;
constexpr f32 kReachMax = 2.2f;
constexpr f32 kTurnRate = 0.02f;
constexpr f32 kTurnLimit = 0.3f;
constexpr f32 kCounterEnd = 90.0f;
constexpr f32 kRetractAt = 80.0f;
constexpr s32 kScaleWaitTicks = 120;
constexpr f32 kArmHeight = 0.35f; // the blade leaves from the shoulder, above the root

qxobj* my_arm() {
    return plyr_pdata ? reinterpret_cast<qxobj*>(qxitem_get(&plyr_pdata->weapon1)) : nullptr;
}

qxproc* my_scale_proc() {
    return plyr_pdata ? reinterpret_cast<qxproc*>(qxitem_get(&plyr_pdata->arm_scale_proc)) : nullptr;
}

bool door_open() {
    return plyr_pdata && (plyr_pdata->plyr_flags & PLYR_FLAG_ARM_DOOR_OPEN);
}

void set_door(bool open) {
    if (!plyr_pdata) return;
    if (open) plyr_pdata->plyr_flags |= PLYR_FLAG_ARM_DOOR_OPEN;
    else plyr_pdata->plyr_flags &= u8(~PLYR_FLAG_ARM_DOOR_OPEN);
}

// Starts the arm's scaling from one scale to another; the process, or 0.
qxproc* scale_arm(qxobj* arm, f32 from, f32 to, f32 rate) {
    qxproc* p = start_pelskor_scale(arm, to, rate, from);
    if (!p) return nullptr;
    arm->motion_flags |= QXOBJ_SCALE;
    // The wait at the end of the extension and the retract clean-up read this item to learn
    // whether a scaling is still running.
    qxitem_set(&plyr_pdata->arm_scale_proc, &p->header);
    return p;
}

// The blade's reach from the shoulder along the fighter's facing, tilted by the arm's turn.
s32 blade_touches(f32 turn, f32 reach) {
    const qxobj* o = plyr_obj;
    if (!o) return 0;
    const RwV3d base = {o->pos.x, o->pos.y + kArmHeight, o->pos.z};
    const RwV3d angles = {turn, o->ang.y, 0.0f};
    return collide_cylinder_vs_plyr(plyr_pdata == p1_pdata ? 1 : 0, &base, &angles, 0.2f, reach);
}

} // namespace

f32 pelskor_slice_and_dice() {
    if (!plyr_pdata) return continue_at(j_exit);
    register_my_special(60);
    set_my_state(ST_ARM_BLADE_SLICE);
    set_my_secondary_state(SEC_GRAPPLE_SPECIAL);
    blend_to_ani(my_own_anim(3), 3, 0.1f);
    set_door(true);
    snd_req(217);
    ani_to_blend_frame(10.0f);
    blend_to_ani(my_own_anim(4), 0, 0.1f);
    pelskor_arm_extend();
    set_my_state(ST_SPECIAL_MOVE);
    // The flag is tested again because the extension sleeps many times; if the door was closed
    // meanwhile, the closing animation is skipped.
    if (door_open()) {
        blend_to_ani(my_own_anim(5), 3, 0.1f);
        snd_req(222);
        ani_to_end();
        set_door(false);
    }
    disable_this_move_exec(ST_ARM_BLADE_SLICE, 90);
    blend_to_stance(0.1f);
    set_my_state(ST_NORMAL);
    return continue_at(j_exit);
}

void pelskor_arm_extend() {
    qxpdata_plyr* r = plyr_pdata;
    if (!r) return;
    r->attack_height = 0;
    qxobj* arm = my_arm();
    if (!arm) return;
    snd_req(223);
    unhide_obj(arm);
    scale_arm(arm, kArmScaleMin, 1.0f, 0.1f);
    qxproc_sleep(5.0f);
    // Cleared before the loop, so the blade lands at most one hit and a result still 0 afterwards
    // counts as a miss.
    plyr_pdata->contact_result = 0;
    f32 counter = 0.0f, reach = 0.0f, turn = 0.0f;
    bool retracting = false;
    while (counter <= kCounterEnd) {
        turn = std::clamp(turn + kTurnRate * game_speed, -kTurnLimit, kTurnLimit);
        // The arm is fetched anew after each sleep, since the item may no longer give an object.
        if ((arm = my_arm())) arm->ang.x = turn;
        // Grows once per pass: 0.3 on the first, 2.1 on the seventh, held at 2.2 from the eighth.
        reach = std::min(reach + kReachGrowth, kReachMax);
        if (plyr_pdata->contact_result == 0 && !retracting && blade_touches(turn, reach)) {
            trial_hit_mine();
            plyr_pdata->contact_result = 1;
            if (!reaction_xfer_him(179, 0, 0.13f)) snd_req(224);
        }
        // At game speed 1 this fires when the counter is 81, leaving ten passes up to 90; the
        // latch starts the shrinking once and ends the hit tests.
        if (counter > kRetractAt && !retracting) {
            retracting = true;
            set_my_state(ST_ARM_BLADE_RETRACT);
            snd_req(226);
            if ((arm = my_arm())) scale_arm(arm, 1.0f, kArmScaleMin, -0.1f);
        }
        counter += game_speed;
        qxproc_sleep(1.0f);
    }
    if (plyr_pdata->contact_result == 0) trial_miss_mine();
    // Lets the shrinking finish before the arm is hidden, but gives up after 120 passes so the
    // move cannot hang on it.
    for (s32 t = 0; t < kScaleWaitTicks && my_scale_proc(); ++t)
        qxproc_sleep(1.0f);
    if ((arm = my_arm())) hide_obj(arm);
}

void pelskor_door_close_explicit() {
    if (!door_open()) return;
    blend_to_ani(my_own_anim(5), 3, 0.1f);
    if (qxpdata_anim* p = plyr_anim_pdata) {
        p->cur.rate = 1.0f;
        set_ani_speed(1.0f);
    }
    snd_req(222);
    ani_to_end();
    set_door(false);
}

void pelskor_retract_arm_explicit() {
    qxobj* arm = my_arm();
    // A hidden arm needs no retracting, and a scaling already in progress is left to run rather
    // than joined by a second.
    if (!arm || (arm->state_flags & QXOBJ_HIDDEN) || my_scale_proc()) return;
    snd_req(226);
    // With no process to shrink it, the arm is hidden at once.
    if (!scale_arm(arm, 1.0f, kArmScaleMin, -0.05f)) hide_obj(arm);
}
