/*
 * Creates animation processes and starts animations on the players they own. Hooks around each run
 * publish the current player, its object and its plyr link as globals, which the process routines
 * rely on. Starting an animation first readies the key cursors, then fills the current slot, and
 * poses the player at once; a cross-fade also moves the old current slot to the previous one. The
 * cursor array has two halves, current then previous, which must stay in step with those two
 * slots.
 */
#include "rig/anim_proc.h"

#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "rig/pose.h"

#include <cstring>

qxpdata_anim* anim_pdata = nullptr;
qxobj* anim_obj = nullptr;

namespace {

qxproc* create_anim_proc(s32 priority, u32 pid, qxproc_code routine, qxpdata_anim** out) {
    const u8 flags = QXPROC_DIES_WITHOUT_DATA;
    qxproc* proc = get_qxproc_tinystack(&flags);
    // No player is requested when there is no process to own it.
    qxpdata_anim* player = proc ? get_qxpdata_anim() : nullptr;
    qxproc* made = create_qxproc(priority, proc, pid, routine, player ? &player->header : nullptr);
    if (!made) {
        if (out) *out = nullptr;
        return nullptr;
    }
    player->proc = made;
    player->proc_id = pid;
    // The hooks go on before the process is handed back, so its routine finds anim_pdata and
    // anim_obj set when it runs.
    made->prewake = pw_anim;
    made->postsleep = ps_anim;
    if (out) *out = player;
    return made;
}

// The frame of the relative place of prev's frame in anim.
f32 proportional_frame(const anim_slot& prev, const qxa_hdr* anim) {
    const u32 prev_frames = prev.anim ? qxa_frame_count(prev.anim) : 1;
    if (prev_frames <= 1) return 0.0f; // a one-frame animation has no relative place
    // Frame counts less one are the last frames: frame 10 of a 21-frame animation is halfway,
    // which gives frame 20 in one of 41 frames. A one-frame anim gives 0 through the second
    // factor.
    return prev.frame / static_cast<f32>(prev_frames - 1) *
           static_cast<f32>(qxa_frame_count(anim) - 1);
}

} // namespace

qxproc* create_qxproc_anim(u32 pid, qxproc_code routine, qxpdata_anim** out) {
    return create_anim_proc(PRIORITY_ANIM, pid, routine, out);
}
qxproc* create_qxproc_anim2(u32 pid, qxproc_code routine, qxpdata_anim** out) {
    return create_anim_proc(PRIORITY_ANIM2, pid, routine, out);
}
qxproc* create_qxproc_face_anim(u32 pid, qxproc_code routine, qxpdata_anim** out) {
    return create_anim_proc(PRIORITY_POSE_ANIM, pid, routine, out);
}
qxproc* create_qxproc_hand_anim(u32 pid, qxproc_code routine, qxpdata_anim** out) {
    return create_anim_proc(PRIORITY_POSE_ANIM, pid, routine, out);
}

void pw_anim(qxproc*) {
    anim_pdata = reinterpret_cast<qxpdata_anim*>(apdata);
    anim_obj = anim_pdata ? anim_player_obj(anim_pdata) : nullptr;
    // This one test covers a missing player too, since a null anim_pdata leaves anim_obj null.
    if (!anim_obj) qxproc_die();
    plyr_pdata = reinterpret_cast<qxpdata_plyr*>(qxitem_get(&anim_pdata->plyr));
}

void ps_anim(qxproc*) {
    anim_pdata = nullptr;
    anim_obj = nullptr;
    plyr_pdata = nullptr;
}

f32 p_animate() {
    qxpdata_anim* p = anim_pdata;
    // A player already posed in this tick is not advanced a second time.
    if (p->posed_tick == exec_tick_ctr) return 1.0f;
    advance_anim_weights_and_frames(p);
    // Tested after the advance, so a weight that reaches zero in this tick sends the process to
    // the reset routine without another pose.
    if (p->weight == 0.0f) {
        jump_sleep(p_anim_reset_weight_idle, 0.0f);
        return 0.0f;
    }
    pose_anim(p, 1);
    return 1.0f;
}

f32 p_animate2() {
    p_animate();
    return 2.0f;
}

f32 p_anim_idle() {
    return 1000.0f;
}

f32 p_anim_reset_weight_idle() {
    // Full weight and a zero rate are restored before idling, so the player does not carry a
    // finished fade-out into its next animation.
    anim_pdata->weight = 1.0f;
    anim_pdata->weight_rate = 0.0f;
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}

// The array holds 2 * cursor_count pointers, and the previous half begins at cursor_count, not at
// the animation's channel count. The count never shrinks here, so an animation with fewer channels
// leaves unused slots at the end of the current half.
s32 anim_key_cursors(qxpdata_anim* p, const qxa_hdr* anim) {
    const u32 c = qxa_channel_count(anim);
    if (p->cursor_count < c) {
        const u8** grown = static_cast<const u8**>(get_mem(2 * c * sizeof(const u8*)));
        if (!grown) return 0;
        std::memset(grown, 0, 2 * c * sizeof(const u8*));
        if (p->cursors) {
            // Growing from 4 to 6 channels makes 12 slots: the 4 old current cursors go to slots 6
            // to 9, and 10 and 11 stay null. The old previous half is dropped, as its animation is
            // being replaced.
            std::memcpy(grown + c, p->cursors, p->cursor_count * sizeof(const u8*));
            free_mem(p->cursors);
        }
        p->cursors = grown;
        p->cursor_count = c;
    } else if (p->cursor_count) {
        std::memcpy(p->cursors + p->cursor_count, p->cursors, p->cursor_count * sizeof(const u8*));
    }
    for (u32 i = 0; i < c; ++i)
        p->cursors[i] = qxa_first_key(anim, i);
    return 1;
}

void anim_reset_prev_cursors(qxpdata_anim* p) {
    if (!p->prev.anim || !p->cursors) return;
    const u32 c = qxa_channel_count(p->prev.anim);
    // The second bound keeps a previous animation with more channels than the half can hold from
    // writing past the array.
    for (u32 i = 0; i < c && i < p->cursor_count; ++i)
        p->cursors[p->cursor_count + i] = qxa_first_key(p->prev.anim, i);
}

s32 set_anim_script(qxpdata_anim* p, const qxa_hdr* anim, u32 flags) {
    return set_anim_script_frame(p, anim, flags, 0.0f);
}

s32 set_anim_script_frame(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 frame) {
    if (!anim) return 0;
    // The cursors come first so that a failed allocation leaves the player as it was; nothing
    // before them in the sequence reads them.
    const qxa_hdr* was_current = p->cur.anim;
    if (!anim_key_cursors(p, anim)) return 0;
    // A fade of 1 at rate 0 means the new animation counts in full, with nothing left to blend.
    p->xfade_rate = 0.0f;
    p->xfade = 1.0f;
    if (!p->prev.anim) {
        p->prev.anim = anim;
        p->prev.frame = 0.0f;
    }
    // The previous half now follows the animation that was current; prev may keep another.
    if (p->prev.anim != was_current) anim_reset_prev_cursors(p);
    s32 result = 1;
    if (p->cur.anim != anim) {
        p->cur.anim = anim;
        p->cur.frame = 0.0f;
        result = 0;
    }
    // The yaw flag belongs to the player rather than to one animation, so it outlives the caller's
    // new flags.
    p->cur.flags = flags | (p->cur.flags & ANIM_YAW_TURNS_OBJECT);
    p->cur.frame = p->cur.lo_frame = frame;
    p->cur.hi_frame = static_cast<f32>(qxa_frame_count(anim) - 1);
    if (flags & ANIM_PROPORTIONAL) p->cur.frame = proportional_frame(p->prev, anim);
    pose_anim(p, 0);
    return result;
}

s32 transition_to_anim_script(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 blend_rate) {
    return transition_to_anim_script_frame(p, anim, flags, blend_rate, 0.0f);
}

s32 transition_to_anim_script_frame(qxpdata_anim* p, const qxa_hdr* anim, u32 flags, f32 blend_rate,
                                    f32 frame) {
    if (!anim) return 0;
    if (!p->cur.anim) return set_anim_script(p, anim, flags);
    if (!anim_key_cursors(p, anim)) return 0;
    const u32 old_yaw_flag = p->cur.flags & ANIM_YAW_TURNS_OBJECT;
    // Follows the cursor move above, which can fail; by now the previous half already holds the
    // cursors of the slot copied here.
    p->prev = p->cur;
    p->xfade_rate = blend_rate;
    p->cur.anim = anim;
    p->cur.flags = flags | old_yaw_flag;
    p->cur.frame = p->cur.lo_frame = frame;
    p->cur.hi_frame = static_cast<f32>(qxa_frame_count(anim) - 1);
    // The slot still holds the outgoing animation's callback, which must not stay on for another
    // mode.
    if ((flags & ANIM_MODE_MASK) != ANIM_MODE_CALLBACK) p->cur.callback = nullptr;
    if (flags & ANIM_PROPORTIONAL) p->cur.frame = proportional_frame(p->prev, anim);
    qxobj* obj = anim_player_obj(p);
    // A fade still under way shows a mix of two animations, which the single previous slot cannot
    // describe. The computed bones are stored instead, and the flag marks the new fade as starting
    // from them. The test needs the old xfade, so it comes before the reset to 0.
    if (p->xfade > 0.0f && p->xfade < 1.0f && !(flags & ANIM_NO_CAPTURE) && obj) {
        store_computed_bones(obj);
        p->cur.flags |= ANIM_FROM_CAPTURE;
    }
    p->xfade = 0.0f;
    const f32 start = p->cur.frame;
    advance_anim_weights_and_frames(p);
    // Undoes the frame step of the advance, so the first pose shows the chosen start frame.
    p->cur.frame = start;
    pose_anim(p, 0);
    return 1;
}
