/*
 * Building blocks for the finishing routines: finding the attacker's own animations, steering the
 * victim's animation player and processes, switching bones and grounding, and waiting on or ending
 * side processes. The victim's processes and player are looked up again on each call, because a
 * pointer kept across a sleep could outlive its record. A routine typically starts a matcher or
 * stretcher, keeps it in a handle, waits by frames, then ends it through that handle.
 */
#include "finishing/galdreth_steps.h"

#include "fight/game.h"
#include "finishing/galdreth.h"
#include "kernel/main.h"
#include "rig/plyr.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "rig/qx_anim.h"
#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"

#include <cassert>

namespace {

// By fighter id 0..23.
constexpr scream_group kScreamGroups[24] = {
    scream_group::m, scream_group::m, scream_group::m, scream_group::m,    scream_group::w,
    scream_group::m, scream_group::none, scream_group::m, scream_group::none, scream_group::w,
    scream_group::m, scream_group::w, scream_group::m, scream_group::m,    scream_group::m,
    scream_group::w, scream_group::r, scream_group::w, scream_group::r,    scream_group::m,
    scream_group::m, scream_group::m, scream_group::m, scream_group::m,
};

} // namespace

scream_group scream_group_of(s32 fighter) {
    // The range test comes before the index, so the -1 that a caller passes for a missing victim
    // record gives none.
    return fighter >= 0 && fighter < 24 ? kScreamGroups[fighter] : scream_group::none;
}

s32 scream_sound(s32 fighter, s32 m, s32 w, s32 r) {
    // With sounds 275, 274 and 276, fighter 4 is in group w and gets 274, while fighter 6 has no
    // group and gets 0.
    switch (scream_group_of(fighter)) {
    case scream_group::m:
        return m;
    case scream_group::w:
        return w;
    case scream_group::r:
        return r;
    case scream_group::none:
        break;
    }
    return 0;
}

const qxa_hdr* special_anim(u32 n) {
    // An index in range can still give null when the table's own entry is null, so callers test
    // the result.
    return special_anims && n < PLYR_OWN_ANIMS ? static_cast<const qxa_hdr*>(special_anims[n]) : nullptr;
}

bool set_own_anim(u32 k, u32 flags) {
    const qxa_hdr* a = special_anim(k);
    if (!a || !plyr_anim_pdata) return false;
    set_anim_script(plyr_anim_pdata, a, flags);
    return true;
}

bool blend_own_anim(u32 k, u32 mode, f32 blend) {
    const qxa_hdr* a = special_anim(k);
    if (!a) return false;
    blend_to_ani(a, mode, blend);
    return true;
}

void victim_to_anim(u32 k, u32 flags, f32 blend, f32 from_frame) {
    const qxa_hdr* a = special_anim(k);
    qxpdata_anim* p = galdreth_his_anim();
    if (!a || !p) return;
    if (from_frame < 0.0f)
        transition_to_anim_script(p, a, flags, blend);
    else
        transition_to_anim_script_frame(p, a, flags, blend, from_frame);
}

void set_victim_anim(u32 k, u32 flags) {
    const qxa_hdr* a = special_anim(k);
    qxpdata_anim* p = galdreth_his_anim();
    if (a && p) set_anim_script(p, a, flags);
}

void stop_victim_anim() {
    // The process is sent to the idle routine, not ended, so restart_victim_anim can send the same
    // process back to p_animate.
    xfer_proc(galdreth_proc(&his_anim_proc), p_anim_idle);
}

void restart_victim_anim() {
    xfer_proc(galdreth_proc(&his_anim_proc), p_animate);
}

void set_victim_anim_rate(f32 rate) {
    if (qxpdata_anim* p = galdreth_his_anim()) p->cur.rate = rate;
}

void hide_bone(qxobj* obj, s32 bone) {
    if (obj && obj->bones && bone >= 0 && bone < obj->num_bones) obj->bones[bone].vis_flags |= BONE_HIDDEN;
}

void show_bone(qxobj* obj, s32 bone) {
    if (obj && obj->bones && bone >= 0 && bone < obj->num_bones)
        obj->bones[bone].vis_flags &= u8(~BONE_HIDDEN);
}

RwV3d bone_world_pos(qxobj* obj, s32 bone) {
    RwV3d p = {0.0f, 0.0f, 0.0f};
    if (!obj) return p;
    if (obj->bones && bone >= 0 && bone < obj->num_bones)
        get_bone_world_pos(obj, bone, &p);
    else
        p = obj->pos;
    return p;
}

void set_grounded(qxobj* obj, bool on) {
    if (!obj) return;
    if (on)
        obj->placement_flags |= QXOBJ_GROUNDING;
    else
        obj->placement_flags &= u8(~QXOBJ_GROUNDING);
}

void keep_matcher(qxitem* handle, bone_matcher* m, f32 follow) {
    // Clearing the handle makes a later end_side_process do nothing when no matcher was made.
    if (!m) {
        qxitem_clear(handle);
        return;
    }
    m->share = follow;
    qxitem_set(handle, &m->header);
}

RwV3d finishing_head_offset(s32 fighter) {
    // The cast turns a negative id into a huge number, so one comparison rejects both ends of the
    // range.
    if (u32(fighter) >= NUM_FIGHTERS) return {0.0f, 0.0f, 0.0f};
    const f32* f = plyr_table[fighter].finishing;
    return {f[0], f[1], f[2]};
}

f32 finishing_neck_stretch(s32 fighter) {
    return u32(fighter) < NUM_FIGHTERS ? plyr_table[fighter].finishing[3] : 0.0f;
}

void wait_on_process(const qxitem* handle) {
    while (qxitem_get(handle)) qxproc_sleep(1.0f);
}

// The flag is volatile because another process clears it during the sleep. Testing his process too
// keeps the caller from waiting forever if he ends without clearing it.
void wait_on_victim_flag(const volatile u32* flag) {
    while (*flag && galdreth_proc(&his_proc)) qxproc_sleep(1.0f);
}

void wait_on_victim_at(qxproc_code routine) {
    for (qxproc* p = galdreth_proc(&his_proc); p && p->code != routine; p = galdreth_proc(&his_proc))
        qxproc_sleep(1.0f);
}

void end_side_process(qxitem* handle) {
    if (qxhdr* h = qxitem_get(handle)) qxhdr_destroy(h);
    qxitem_clear(handle);
}

void victim_reaction(qxproc_code reaction) {
    if (qxproc* p = galdreth_proc(&his_proc)) xfer_player_proc(p, reaction);
}

void end_galdreth_with(qxproc_code last_reaction) {
    victim_reaction(last_reaction);
    galdreth_sound_the_end();
    f_galdreth_finished = 1;
}

galdreth_swap::galdreth_swap() : tick_(exec_tick_ctr) {
    swap_active_plyr_proc();
}

galdreth_swap::~galdreth_swap() {
    // Any sleep inside the scope would let other processes run with the wrong fighter active. The
    // tick counter stored by the constructor reveals it.
    assert(tick_ == exec_tick_ctr && "a swapped section slept");
    swap_active_plyr_proc();
}
