/*
 * Steps an animation player and keeps its frames inside the range its play mode allows.
 * advance_anim moves the weights and adds the rates to the frames without wrapping;
 * _set_old_frameno and _set_frameno then resolve an overrun by play mode, run the slot's callback
 * and leave its mirroring in flipped_bones and flip_factor. Those two globals hold only the slot
 * decided last, so they must be read before the other slot is handled. The other functions create
 * and destroy players and adjust mirroring, range and root motion.
 */
#include "rig/qx_anim.h"

#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/bones.h"

const qxvtbl vtbl_qxpdata_anim = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                  vdestroy_qxpdata_anim};

const mirror_map* flipped_bones = nullptr;
f32 flip_factor = 1.0f;

namespace {

anim_slot empty_slot() {
    anim_slot s{};
    s.anim = nullptr;
    s.callback = nullptr;
    return s;
}

// Decides the slot's mirroring: the object's mirrored flag (while it lives) against the slot's.
void decide_mirroring(const qxpdata_anim* p, const anim_slot& s) {
    const qxobj* obj = anim_player_obj(p);
    const bool obj_mirrored = obj && (obj->state_flags & QXOBJ_MIRRORED);
    // Two flips cancel: a mirrored slot on a mirrored object plays unmirrored. With the object
    // gone, the slot's flag alone sets the sign and no bone table is used.
    const bool mirrored = obj_mirrored != ((s.flags & ANIM_MIRRORED) != 0);
    flipped_bones = mirrored && obj ? obj->mirror_bone_table : nullptr;
    flip_factor = mirrored ? -1.0f : 1.0f;
}

// The root bone's object-space matrix, or 0.
RwMatrix* root_bone_matrix(qxobj* obj) {
    qxbone* root = qxobj_bone_with_matrix(obj, 0);
    return root ? root->objmat : nullptr;
}

f32 clamp(f32 v, f32 lo, f32 hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// The play mode of one slot; 1 when nothing happened, 0 after a wrap, an end or a callback.
s32 set_slot_frame(qxpdata_anim* p, anim_slot& s) {
    decide_mirroring(p, s);
    if (!s.anim) return 1;
    const f32 last = static_cast<f32>(qxa_frame_count(s.anim) - 1);
    // lo_frame is clamped first because it is the lower bound for hi_frame. With 11 frames last is
    // 10, so a range of 4 to 20 becomes 4 to 10.
    s.lo_frame = clamp(s.lo_frame, 0.0f, last);
    s.hi_frame = clamp(s.hi_frame, s.lo_frame, last);
    RwV3d total;
    qxa_total_movement(s.anim, &total);
    total.x *= flip_factor;
    const u32 mode = s.flags & ANIM_MODE_MASK;
    s32 result = 1;
    bool called = false;
    if (s.frame < s.lo_frame) {
        switch (mode) {
        case ANIM_MODE_LOOP:
        case ANIM_MODE_LOOP1:
            s.frame += s.hi_frame - s.lo_frame;
            // The stored root position shifts by one cycle's movement together with the frame, so
            // a step measured from it across the seam shows no jump.
            v3_add_v3(&s.root_last, &s.root_last, &total);
            s.yaw_last = norm_angle(s.yaw_last);
            break;
        case ANIM_MODE_PINGPONG:
            s.frame = 2.0f * s.lo_frame - s.frame;
            if (s.rate < 0.0f) s.rate = -s.rate;
            break;
        case ANIM_MODE_HOLD:
            s.frame = s.lo_frame;
            break;
        default:
            break;
        }
        called = true;
    } else {
        switch (mode) {
        case ANIM_MODE_LOOP:
        case ANIM_MODE_LOOP1:
            // Frame hi_frame keeps its full interval before the wrap: with lo 0 and hi 10, frame
            // 10.5 stays and 11.25 becomes 0.25.
            if (s.frame >= s.hi_frame + 1.0f) {
                s.frame -= s.hi_frame + 1.0f - s.lo_frame;
                v3_sub_v3(&s.root_last, &s.root_last, &total);
                s.yaw_last = norm_angle(s.yaw_last);
                called = true;
            }
            break;
        case ANIM_MODE_PINGPONG:
            if (s.frame > s.hi_frame) {
                // The overshoot is reflected: with hi 10, frame 10.5 becomes 9.5. The rate is
                // negated only while positive, so it cannot turn back outward.
                s.frame = 2.0f * s.hi_frame - s.frame;
                if (s.rate > 0.0f) s.rate = -s.rate;
                called = true;
            }
            break;
        case ANIM_MODE_HOLD:
            if (s.frame > s.hi_frame) {
                s.frame = s.hi_frame;
                called = true;
            }
            break;
        case ANIM_MODE_CALLBACK:
            called = true;
            break;
        default:
            break;
        }
    }
    if (called) {
        // The callback gets the frame by pointer and may rewrite it. The clamp that follows allows
        // the frame count itself, since a looping frame may lie between the last frame and the
        // wrap.
        if (s.callback) s.callback(p, &s.frame);
        result = 0;
    }
    // The callback may have put another animation in.
    if (s.anim) s.frame = clamp(s.frame, 0.0f, static_cast<f32>(qxa_frame_count(s.anim)));
    return result;
}

} // namespace

qxobj* anim_player_obj(const qxpdata_anim* p) {
    return reinterpret_cast<qxobj*>(qxitem_get(&p->obj));
}

qxpdata_anim* get_qxpdata_anim() {
    qxpdata_anim* p =
        reinterpret_cast<qxpdata_anim*>(get_qxhdr(&vtbl_qxpdata_anim, sizeof(qxpdata_anim)));
    if (!p) return nullptr;
    p->proc = nullptr;
    p->proc_id = 0;
    qxitem_clear(&p->obj);
    qxitem_clear(&p->plyr);
    p->posed_tick = 0;
    p->posed_count = 0;
    p->cur = empty_slot();
    p->prev = empty_slot();
    p->cur.rate = 1.0f;
    p->cur.obj_move_weight = 0.0f;
    p->cur.root_weight = 1.0f;
    p->xfade = 0.0f;
    p->xfade_rate = 0.0f;
    p->weight = 1.0f;
    p->weight_rate = 0.0f;
    p->weight_cap = 1.0f;
    p->cursor_count = 0;
    p->cursors = nullptr;
    p->pose_b = nullptr;
    p->pose_a = nullptr;
    p->pose_blend = 1.0f;
    p->pose_flags = 0;
    for (anim_user_word& w : p->user)
        w.u = 0;
    return p;
}

void vdestroy_qxpdata_anim(qxhdr* h) {
    qxpdata_anim* p = reinterpret_cast<qxpdata_anim*>(h);
    if (p->cursors) free_mem(p->cursors);
    p->cursors = nullptr;
    p->cursor_count = 0;
    h->instance = 0;
    free_mem(h);
}

f32 anim_speed_factor(const qxpdata_anim* p) {
    const qxobj* obj = anim_player_obj(p);
    return obj && (obj->extra_flags & QXOBJ_NO_GAME_SPEED) ? 1.0f : game_speed;
}

void advance_anim_weights_and_frames(qxpdata_anim* p) {
    const f32 speed = anim_speed_factor(p);
    p->weight += p->weight_rate * speed;
    // A player faded out to zero returns before the cross-fade and the frames move, so it stands
    // still until its weight rises again.
    if (p->weight <= 0.0f) {
        p->weight = 0.0f;
        return;
    }
    if (p->weight > p->weight_cap) p->weight = p->weight_cap;
    if (p->xfade < 1.0f) {
        p->xfade += p->xfade_rate * speed;
        if (p->xfade > 1.0f) {
            p->xfade = 1.0f;
            p->xfade_rate = 0.0f;
            p->cur.flags &= ~ANIM_FROM_CAPTURE;
        }
    }
    if (p->xfade < 1.0f) p->prev.frame += p->prev.rate * speed;
    p->cur.frame += p->cur.rate * speed;
}

s32 advance_anim(qxpdata_anim* p) {
    advance_anim_weights_and_frames(p);
    if (p->weight == 0.0f) return 1;
    return p->cur.frame < p->cur.lo_frame || p->cur.frame > p->cur.hi_frame ? 0 : 1;
}

s32 _set_frameno(qxpdata_anim* p) {
    return set_slot_frame(p, p->cur);
}

s32 _set_old_frameno(qxpdata_anim* p) {
    // The slot's result is dropped, so an end of the previous animation is not reported, though
    // its callback still runs.
    set_slot_frame(p, p->prev);
    return 1;
}

void get_animation_movement(qxpdata_anim* p, RwV3d* out) {
    if (!p->cur.anim) {
        zero_v3(out);
        return;
    }
    qxa_total_movement(p->cur.anim, out);
    const qxobj* obj = anim_player_obj(p);
    const bool obj_mirrored = obj && (obj->state_flags & QXOBJ_MIRRORED);
    if (obj_mirrored != ((p->cur.flags & ANIM_MIRRORED) != 0)) out->x = -out->x;
}

void set_root_and_obj_movement_weights(qxpdata_anim* p, f32 root_weight, f32 obj_weight) {
    qxobj* obj = anim_player_obj(p);
    if (!obj) return;
    // The root bone and the object move by opposite amounts, so the figure stays in place while
    // the weights change. With root_last z at 2 and the weight going from 1 to 0, the root bone
    // moves by -2 along z and the object by +2, turned into world space by its own matrix.
    const f32 d = root_weight - p->cur.root_weight;
    p->cur.root_weight = root_weight;
    p->cur.obj_move_weight = obj_weight;
    RwV3d v;
    scale_v3(&v, &p->cur.root_last, d);
    if (RwMatrix* root = root_bone_matrix(obj)) v3_add_v3(&root->pos, &root->pos, &v);
    RwV3d moved;
    v3_x_mat(&moved, &v, RwFrameGetMatrix(obj->frame));
    v3_sub_v3(&obj->pos, &obj->pos, &moved);
}

void toggle_obj_and_ani_flips(qxpdata_anim* p) {
    qxobj* obj = anim_player_obj(p);
    if (!obj) return;
    // Flipping the object and both slots together leaves each comparison in decide_mirroring as it
    // was, so the playing animations keep their sides.
    obj->state_flags ^= QXOBJ_MIRRORED;
    p->cur.flags ^= ANIM_MIRRORED;
    p->prev.flags ^= ANIM_MIRRORED;
}

void anim_set_hiframe(qxpdata_anim* p, f32 frame) {
    if (frame < 1.0f) frame = 1.0f;
    if (p->cur.anim) {
        const f32 last = static_cast<f32>(qxa_frame_count(p->cur.anim) - 1);
        if (frame > last) frame = last;
    }
    p->cur.hi_frame = frame;
}
