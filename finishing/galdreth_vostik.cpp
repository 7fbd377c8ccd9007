// Fighter 7's finishing move: the laser cuts the victim in two. A copy of his model stays behind
// as the lower half while his own body, legs hidden, falls as the upper half.
#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "effects/yzu_moves.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_copy.h"
#include "finishing/galdreth_fighters.h"
#include "finishing/galdreth_moves.h"
#include "finishing/galdreth_steps.h"
#include "kernel/qx_obj.h"
#include "pfx/qx_particle.h"
#include "rig/anim_proc.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/plyr_hooks.h"
#include "rig/qx_anim.h"
#include "sound/snd_req.h"

using namespace galdreth_moves;

// The length is passed separately as 10 to copy_takes_victim_pose, so a change to the list must
// change that number too.
const s32 vostik_bones_to_leave[10] = {0, 1, 2, 3, 4, 5, 7, 8, 10, 11};
qxitem vostik_looser_smoker = {};

namespace {

constexpr RwV3d kZero = {0.0f, 0.0f, 0.0f};
constexpr RwV3d kTorsoCarry = {0.0f, -0.1f, 0.0f};

// The globals of the move, cleared when it ends.
victim_copy vostik_copy = {};
// These are globals because the attacker's routine fills them and the victim's reactions use them
// on another process.
qxobj* vostik_torsochunk = nullptr;
qxobj* vostik_hipchunk = nullptr;
qxitem vostik_torso_carry = {};

// Parks the model at the hidden height, ready before the cut. A failed load returns null, and the
// one user of the torso piece tests for it.
qxobj* load_chunk(u32 art, u32 oid) {
    qxobj* o = load_model_for_plyr(art, oid, plyr_pdata ? plyr_pdata->player_number : -1);
    if (!o) return nullptr;
    o->pos = {0.0f, GALDRETH_CHUNK_HIDDEN_Y, 0.0f};
    o->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(o);
    return o;
}

// Lets the attacker follow the victim's progress by the routine his process is running. It is
// false once that process is gone.
bool victim_runs(qxproc_code routine) {
    const qxproc* p = galdreth_proc(&his_proc);
    return p && p->code == routine;
}

// Only forgets the pointers and handles and destroys nothing, so anything still running must be
// ended first.
void clear_vostik_globals() {
    vostik_copy = {};
    vostik_torsochunk = nullptr;
    vostik_hipchunk = nullptr;
    qxitem_clear(&vostik_torso_carry);
    qxitem_clear(&vostik_looser_smoker);
}

void blood_pool_under_me(s32 row, f32 start, f32 target, f32 rate) {
    if (plyr_obj) start_big_blood_pool(row, &plyr_obj->pos, plyr_pdata, start, target, rate);
}

} // namespace

f32 vostik_galdreth_his_react_1() {
    ani_to_frame_x(20.0f);
    random_voice(16);
    {
        // The smoke is started with the attacker active, although this runs on the victim's
        // process.
        galdreth_swap s;
        qxobj* smoke = start_galdreth_vostik_burn_looser();
        if (smoke) qxitem_set(&vostik_looser_smoker, &smoke->header);
        else qxitem_clear(&vostik_looser_smoker);
    }
    ani_to_end();
    // Moving on to the next routine is also the signal that ends the attacker's laser loop.
    return continue_at(vostik_galdreth_his_react_2);
}

f32 vostik_galdreth_his_react_2() {
    blend_own_anim(39, 0, 0.1f);
    // The copy gets the same animation, mode and blend as his own body, so the two halves match
    // until the cut. He then sleeps until the attacker restarts him at the third reaction.
    copy_follows_victim(&vostik_copy, 39, 0, 0.1f);
    ani_to_blend_frame(10.0f);
    return player_sleep_forever();
}

f32 vostik_galdreth_his_react_3() {
    snd_req(239);
    if (vostik_torsochunk && plyr_obj)
        if (qz_fleshchunk_pdata* c = qz_start_plyr_attach(vostik_torsochunk, plyr_obj, 0, &kTorsoCarry))
            qxitem_set(&vostik_torso_carry, &c->header);
    blend_own_anim(40, 3, 0.1f);
    set_grounded(plyr_obj, false);
    set_ani_speed(0.4f);
    hide_bone(plyr_obj, 1);
    hide_bone(plyr_obj, 2);
    ani_to_frame_x(18.0f);
    galdreth_sound_the_end();
    // The finish is announced at frame 18, while the upper half is still falling. The attacker's
    // routine goes on until this process reaches p_anim_idle.
    f_galdreth_finished = 1;
    shake_hit_voice(2, 9, 10, 0.02f);
    // Fetched through the handle, since the smoke may already have ended by itself.
    if (qxhdr* smoke = qxitem_get(&vostik_looser_smoker)) destroy_qxobj(reinterpret_cast<qxobj*>(smoke));
    qxitem_clear(&vostik_looser_smoker);
    set_ani_speed(0.7f);
    blood_pool_under_me(10, 0.5f, 2.0f, 0.15f);
    ani_to_frame_x(37.0f);
    shake_hit_voice(2, 9, 10, 0.02f);
    ani_to_frame_x(40.0f);
    blood_pool_under_me(9, 0.5f, 2.0f, 0.15f);
    set_grounded(plyr_obj, true);
    ani_to_end();
    if (set_own_anim(41, 3)) {
        // One pool is laid before each 30-frame wait. With a last frame of 100 the targets are 30,
        // 60 and 90, so three pools appear. The player is tested on every round because it could
        // vanish during the sleep.
        for (f32 f = 30.0f; plyr_anim_pdata && f < plyr_anim_pdata->cur.hi_frame; f += 30.0f) {
            blood_pool_under_me(9, 0.05f, 1.75f, 0.015f);
            ani_to_frame_x(f);
        }
        ani_to_end();
    }
    if (set_own_anim(42, 3)) ani_to_end();
    end_side_process(&vostik_torso_carry);
    // Going idle tells the attacker that the globals are no longer needed, so the torso's carry is
    // ended just before.
    return continue_at(p_anim_idle);
}

void vostik_galdreth_runtime() {
    clear_vostik_globals();
    position_players_and_run_camera_script(3);
    vostik_torsochunk = load_chunk(ART_VOSTIK_TORSOCHUNK, OID_VOSTIK_TORSOCHUNK);
    vostik_hipchunk = load_chunk(ART_VOSTIK_HIPCHUNK, OID_VOSTIK_HIPCHUNK);
    make_victim_copy(&vostik_copy);

    victim_to_anim(38, 3, 0.1f);
    victim_reaction(vostik_galdreth_his_react_1);
    // The attacker plays at half speed and the victim at a quarter until the attacker's animation
    // ends. The victim then speeds up to 0.75.
    set_ani_speed(0.5f);
    set_victim_anim_rate(0.25f);
    ani_to_end();
    set_victim_anim_rate(0.75f);

    if (!set_own_anim(34, 0)) return clear_vostik_globals();
    const vorqSoundHandle laser_sound = snd_req(238);
    qxitem laser = {};
    if (pfx* l = start_vostik_galdreth_laser_beam()) qxitem_set(&laser, &l->header);
    // Animation 34 loops while the victim burns: the cut falls the tick he moves on.
    while (victim_runs(vostik_galdreth_his_react_1)) qxproc_sleep(1.0f);

    // Must come before the third reaction, which changes his animation and hides his legs: the
    // copy has to take the pose he holds at the cut.
    copy_takes_victim_pose(&vostik_copy, vostik_bones_to_leave, 10);
    qxobj* lower = copy_obj(&vostik_copy);
    if (lower) heart_gusher(his_record(), lower, 1, kZero, {0.3f, 0.5f, 0.0f});
    victim_reaction(vostik_galdreth_his_react_3);
    end_side_process(&laser);
    // The handle is checked again because the sound may have ended on its own during the loop.
    if (laser_sound && vorqSoundIsValid(laser_sound)) snd_stop(laser_sound);

    if (set_own_anim(35, 3)) {
        ani_x_more_frames(10.0f);
        // The copy is looked up afresh, since it may have gone during the ten frames slept above.
        if ((lower = copy_obj(&vostik_copy))) heart_gusher(his_record(), lower, 2, kZero, {-0.3f, 0.5f, 0.0f});
        ani_to_end();
    }
    while (galdreth_proc(&his_proc) && !victim_runs(p_anim_idle)) qxproc_sleep(10.0f);
    // Safe only after the wait, because the third reaction still uses the torso piece and its
    // carry handle until it goes idle.
    clear_vostik_globals();
}
