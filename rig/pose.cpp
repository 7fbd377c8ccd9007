/*
 * Poses an object's bones from packed animation records. pose_anim advances a player's frames and
 * runs a pass over the previous animation while a cross-fade lasts, then one over the current
 * animation. run_pass walks the channels, finds the keys around the frame through key_seek,
 * interpolates them and blends the result into the bone by weight, so later passes build on
 * earlier ones. Other channels steer the placement bone, the weapon matchers and the hand and face
 * players, which are sent to p_pose_handanim and may call pose_anim themselves.
 */
#include "rig/pose.h"

#include "assets/qx_fileinfo.h"
#include "kernel/gxMath.h"
#include "kernel/gxQuat.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/anim_proc.h"
#include "rig/bone_hierarchy.h"
#include "rig/bone_matcher.h"
#include "rig/bones.h"
#include "rig/plyr.h"

// Input and result of the key search, shared by the whole file. run_pass fills in the frame, key
// range, stride and frame reader before find_frame, and the channel handlers read the found keys
// before the next channel overwrites them.
key_seek_state key_seek = {};
// A half turn about y, stored as x, y, z and then the real part: sin 90 degrees is 1 and cos 90
// degrees is 0.
const RtQuat qy180 = {0.0f, 1.0f, 0.0f, 0.0f};

namespace {

// The first key counts as frame 0 whatever frame it stores, so a frame from 0 on always has a key
// at or before it.
f32 seek_frame_of(const u8* k) {
    return k == key_seek.first ? 0.0f : static_cast<f32>(key_seek.frame_of(k));
}

// Walks from a key until one reaches the wanted frame and records it with its predecessor. If the
// start key is already there, both ends are that key.
const u8* scan_forward(const u8* j) {
    const key_seek_state& s = key_seek;
    const u8* after = j;
    const u8* before = j;
    while (seek_frame_of(after) < s.frame) {
        if (after == s.last) {
            before = after; // past the last key: the last key alone
            break;
        }
        before = after;
        after += s.stride;
    }
    key_seek.before = before;
    key_seek.after = after;
    return after;
}

// The mirror image of scan_forward; it returns the earlier key of the pair as the new cursor,
// where scan_forward returns the later one.
const u8* scan_backward(const u8* j) {
    const key_seek_state& s = key_seek;
    const u8* before = j;
    const u8* after = j;
    while (seek_frame_of(before) > s.frame) {
        if (before == s.first) {
            after = before; // before the first key: the first key alone
            break;
        }
        after = before;
        before -= s.stride;
    }
    key_seek.before = before;
    key_seek.after = after;
    return before;
}

// One pass over a slot's channels.
struct pass {
    qxpdata_anim* p;
    anim_slot* slot;
    const u8** cursors;
    u32 flags;     // of the slot
    // The pass's share of the cross-fade alone.
    f32 weight;    // P
    // That share times the player's own weight; this is what is blended into the bones.
    f32 effective; // E
    bool previous;
    s32 move_object;
    qxobj* objs[4]; // object slots 0 to 3
    qxpdata_plyr* fighter;
};

// Keeps a running weighted average in the bone. The old value's share is a / (a + w): an offset of
// weight 0.25 joined by one of weight 0.75 keeps a quarter of itself, and the total becomes 1.
// With no weight so far the new value simply replaces the old, and a sum of 0 skips the division.
void write_position(qxbone* b, const RwV3d& v, f32 w) {
    const f32 a = b->pos_weight;
    if (a == 0.0f) {
        b->offset = v;
        b->pos_weight = w;
        return;
    }
    if (a + w != 0.0f) interp_v3(&b->offset, &b->offset, &v, a / (a + w));
    b->pos_weight = a + w;
}

void write_rotation(qxbone* b, const RtQuat& q, f32 w) {
    const f32 a = b->rot_weight;
    if (a == 0.0f) {
        b->q_anim = q;
        b->rot_weight = w;
        return;
    }
    if (a + w != 0.0f) gxQuatInterpQuat(&b->q_anim, &b->q_anim, &q, a / (a + w));
    b->rot_weight = a + w;
}

void decode_rotation(u32 kind, const u8* key, RtQuat* q) {
    if (kind == QXA_KIND_ROTATION32)
        qxa_decode_rotation32(key, flip_factor, q);
    else
        qxa_decode_rotation12(key, flip_factor, q);
}

// A pose key's animation: the pose process's own current one for 0xFFFF, else the table's entry
// of the low byte; false when the byte is past the table (the field stays as it is).
bool pose_of(u16 word, const qxpdata_anim* q, const qxa_hdr* const* table, u32 size,
             const qxa_hdr** out) {
    if (word == QXA_NO_POSE) {
        *out = q->cur.anim;
        return true;
    }
    const u32 low = word & 0xFF;
    if (!table || low >= size) return false;
    *out = table[low];
    return true;
}

// Turns a pose key into orders for the separate player of a hand or the face. The previous pass
// steers the second set of players, so both sides of a cross-fade can hold their own pose.
void apply_pose_switch(const pass& ps, u32 bone, f32 s, f32 t) {
    if (!ps.fighter) return;
    const qxa_hdr* const* table;
    u32 size, which, flags = 0;
    if (bone == POSE_CHANNEL_FACE) {
        table = ps.fighter->face_poses;
        size = FACE_POSES;
        which = 2;
    } else if (bone == POSE_CHANNEL_LEFT_HAND || bone == POSE_CHANNEL_RIGHT_HAND) {
        table = reinterpret_cast<const qxa_hdr* const*>(shared_ani + SHARED_ANI_HAND_FIRST);
        size = HAND_POSES;
        which = bone == POSE_CHANNEL_LEFT_HAND ? 0 : 1;
        // Both hands use the same table of poses; the right hand plays them mirrored.
        if (bone == POSE_CHANNEL_RIGHT_HAND) flags = ANIM_MIRRORED;
    } else {
        return;
    }
    const qxitem* players[2][3] = {
        {&ps.fighter->lefthand_anim, &ps.fighter->righthand_anim, &ps.fighter->face_anim},
        {&ps.fighter->lefthand_anim2, &ps.fighter->righthand_anim2, &ps.fighter->face_anim2}};
    qxpdata_anim* q =
        reinterpret_cast<qxpdata_anim*>(qxitem_get(players[ps.previous ? 1 : 0][which]));
    qxproc* proc = q ? q->proc : nullptr;
    if (!proc) return;
    const u16 before = qxa_decode_pose(key_seek.before);
    const u16 after = qxa_decode_pose(key_seek.after);
    const bool exact_before = key_seek.frame_before == s;
    // One pose is enough when the frame is exactly on a key, when both keys name the same low
    // byte, or when no pose follows. Words 0x0103 and 0x0203, for example, both mean entry 3.
    const bool one = exact_before || key_seek.frame_after == s ||
                     (before & 0xFF) == (after & 0xFF) || after == QXA_NO_POSE;
    if (one) {
        const u16 word = exact_before || key_seek.frame_after != s ? before : after;
        // A single key without a pose leaves the player as it is.
        if (word == QXA_NO_POSE) return;
        q->pose_blend = 1.0f;
        q->weight = ps.weight;
        pose_of(word, q, table, size, &q->pose_b);
    } else {
        // t is the share of the earlier key and pose_blend that of pose_b, the later one, so t =
        // 0.75 gives 0.25.
        q->pose_blend = 1.0f - t;
        q->weight = ps.weight;
        pose_of(before, q, table, size, &q->pose_a);
        pose_of(after, q, table, size, &q->pose_b);
    }
    q->pose_flags = flags;
    xfer_proc(proc, p_pose_handanim);
}

void apply_reference_bone(const pass& ps, qxobj* target, const mirror_map* map) {
    // A negative effective weight is ignored here, while a weight of 0 still sets the bone.
    if (!(ps.flags & ANIM_REFERENCE_BONES) || ps.effective < 0.0f) return;
    const u16 bone = qxa_decode_pose(key_seek.before);
    target->placement_bone = bone;
    if (bone == QXA_NO_BONE) {
        target->state_flags &= static_cast<u8>(~QXOBJ_BONE_PLACEMENT);
        return;
    }
    target->state_flags |= QXOBJ_BONE_PLACEMENT;
    s32 placed = bone;
    // A mirrored pose must be placed by the opposite bone; a number past the map is used
    // unchanged.
    if (map && static_cast<u32>(bone) < map->count) placed = map->table[bone];
    target->placement_bone = placed;
    get_bone_world_pos(target, placed, &target->placement_target);
}

void apply_matcher(const pass& ps, u32 obj_slot, f32 s, f32 t) {
    if (!ps.fighter || obj_slot < 1 || obj_slot > 3) return;
    const qxitem* matchers[3] = {&ps.fighter->weapon1_matcher, &ps.fighter->weapon2_matcher,
                                 &ps.fighter->hold_matcher};
    bone_matcher* m = reinterpret_cast<bone_matcher*>(qxitem_get(matchers[obj_slot - 1]));
    if (!m) return;
    // While a cross-fade is running the held object's matcher is only told to hold, and its keys
    // are not read.
    if (obj_slot == 3 && ps.weight < 1.0f) {
        m->flags |= BM_HOLD;
        return;
    }
    m->flags &= static_cast<u8>(~BM_HOLD);
    // Bone numbers cannot be interpolated, so the nearer key is taken whole. Between keys at 10
    // and 14, frame 12 has t = 0.5 and takes the earlier one, and frame 13 has t = 0.25 and takes
    // the later.
    const u8* key = key_seek.frame_before == s  ? key_seek.before
                    : key_seek.frame_after == s ? key_seek.after
                    : t >= 0.5f                 ? key_seek.before
                                                : key_seek.after;
    qxa_matcher_key k;
    qxa_decode_matcher(key, &k);
    m->bone_b = k.bone_b;
    m->offset_b = k.offset_b;
    m->bone_a = k.bone_a;
    m->offset_a = k.offset_a;
}

void run_pass(pass& ps) {
    const qxa_hdr* a = ps.slot->anim;
    const f32 s = ps.slot->frame;
    const u32 channels = qxa_channel_count(a);
    for (u32 i = 0; i < channels; ++i) {
        qxa_channel ch;
        qxa_get_channel(a, i, &ch);
        const u32 obj_slot = qxa_target_slot(ch.target);
        if (obj_slot > 3) continue;
        // With this flag weapons and held objects take no part until the pass has its full share
        // of the cross-fade.
        if (obj_slot > 0 && (ps.flags & ANIM_ATTACHED_FULL_ONLY) && ps.weight < 1.0f) continue;
        qxobj* target = ps.objs[obj_slot];
        if (!target) continue;
        const u32 b = qxa_target_bone(ch.target);
        if (b >= static_cast<u32>(target->num_bones)) continue;
        // The object's mirroring and the animation's cancel out, so a mirrored animation on a
        // mirrored object plays as stored.
        const bool mirrored =
            ((target->state_flags & QXOBJ_MIRRORED) != 0) != ((ps.flags & ANIM_MIRRORED) != 0);
        // Both globals are set anew for each channel, as the targets may differ. Without a mirror
        // table the bone keeps its number, but its values are still decoded with the flipped
        // factor.
        flipped_bones = mirrored ? target->mirror_bone_table : nullptr;
        flip_factor = mirrored ? -1.0f : 1.0f;
        s32 written = static_cast<s32>(b);
        if (flipped_bones && b < flipped_bones->count) written = flipped_bones->table[b];
        qxbone* bone = qxobj_bone_with_matrix(target, written);
        if (!bone) continue;
        // The first channel to reach a bone in a tick clears its weights; later channels, passes
        // and players in that tick then add to them. This comes before the kind test, so even a
        // channel without keys clears its bone.
        if (bone->weight_tick != exec_tick_ctr) {
            bone->weight_tick = exec_tick_ctr;
            bone->rot_weight = bone->pos_weight = 0.0f;
        }
        if (ch.kind == QXA_KIND_NONE || ch.kind >= QXA_NUM_KINDS) continue;
        const bool rotation = ch.kind == QXA_KIND_YAW_ROTATION || ch.kind == QXA_KIND_ROTATION32 ||
                              ch.kind == QXA_KIND_ROTATION12;
        // When the previous pose was captured, rotations come from the stored quaternions instead
        // of keys; positions are still read from the record.
        if (rotation && ps.previous && (ps.p->cur.flags & ANIM_FROM_CAPTURE)) {
            bone->q_anim = bone->q_stored;
            bone->rot_weight += ps.effective;
            continue;
        }
        // A cursor left pointing elsewhere (another record, a stale half) starts at the first key.
        const u8* cursor = ps.cursors[i];
        if (!cursor || cursor < ch.keys || cursor >= ch.end ||
            static_cast<u32>(cursor - ch.keys) % ch.stride)
            cursor = ch.keys;
        key_seek.frame = s;
        key_seek.first = ch.keys;
        key_seek.last = ch.end - ch.stride;
        key_seek.stride = ch.stride;
        key_seek.frame_of = qxa_key_frame;
        // The found key is kept as the starting point for the next call, which keeps the search
        // short while the animation plays on.
        ps.cursors[i] = find_frame(cursor);
        const f32 fb = key_seek.frame_before, fa = key_seek.frame_after;
        const u8* k0 = key_seek.before;
        const u8* k1 = key_seek.after;
        // t is the earlier key's share: between keys at 10 and 14, frame 11 gives (14 - 11) / 4 =
        // 0.75. Exactly on a key, both ends become that key.
        f32 t = 0.0f;
        if (fb == s) {
            k1 = k0;
            t = 1.0f;
        } else if (fa == s) {
            k0 = k1;
        } else if (fa != fb) {
            t = (fa - s) / (fa - fb);
        }
        const f32 E = ps.effective;
        switch (ch.kind) {
        case QXA_KIND_POSITION: {
            RwV3d v0, v1, v;
            qxa_decode_position(k0, flip_factor, &v0);
            qxa_decode_position(k1, flip_factor, &v1);
            interp_v3(&v, &v0, &v1, t);
            if (b != 0) {
                write_position(bone, v, E);
                break;
            }
            // The root has its own weight: the zero flag wins over the pass weight, and with
            // neither flag it counts fully.
            const f32 w = (ps.flags & ANIM_ROOT_ZERO_WEIGHT)   ? 0.0f
                          : (ps.flags & ANIM_ROOT_PASS_WEIGHT) ? E
                                                               : 1.0f;
            RwV3d delta;
            v3_sub_v3(&delta, &v, &ps.slot->root_last);
            // Updated even when the object does not move, so that movement switched on later
            // starts from the last frame and not from an old position.
            ps.slot->root_last = v;
            // Scaled only after the delta is taken, so root_weight changes the bone's offset but
            // not how far the object travels.
            scale_v3(&v, &v, ps.p->cur.root_weight);
            if ((ps.previous || ps.move_object == 1) && ps.p->cur.obj_move_weight != 0.0f) {
                RwV3d moved;
                // The step is in the animation's own space and is turned by the object's matrix
                // before it is added. The previous pass moves the object whatever move_object
                // says.
                v3_x_mat(&moved, &delta, RwFrameGetMatrix(target->frame));
                v3_x_v_add_v3(&target->pos, &moved, w * ps.p->cur.obj_move_weight);
            }
            write_position(bone, v, w);
            break;
        }
        case QXA_KIND_ROTATION32:
        case QXA_KIND_ROTATION12: {
            RtQuat q0, q1, q;
            decode_rotation(ch.kind, k0, &q0);
            decode_rotation(ch.kind, k1, &q1);
            gxQuatInterpQuat(&q, &q0, &q1, t);
            write_rotation(bone, q, E);
            break;
        }
        case QXA_KIND_YAW_ROTATION: {
            RtQuat q0, q1, q;
            const f32 y0 = unpack_yquat96_frame(k0, &q0);
            const f32 y1 = unpack_yquat96_frame(k1, &q1);
            gxQuatInterpQuat(&q, &q0, &q1, t);
            const f32 yaw = y0 * t + y1 * (1.0f - t);
            anim_slot& sl = *ps.slot;
            if (ps.flags & ANIM_YAW_TURNS_OBJECT) {
                // The object turns by the change in yaw since the last call, and the bone's
                // rotation is corrected by yaw_base - yaw so that the same turn does not show
                // twice.
                target->ang.y += (yaw - sl.yaw_last) * E;
                RwMatrix m;
                y_angle_to_RwMatrix(&m, sl.yaw_base - yaw);
                m.pos = {0, 0, 0};
                RtQuat r;
                if (RtQuatConvertFromMatrix(&r, &m)) quat_x_quat(&q, &q, &r);
            } else {
                // While the object is not being turned the base follows the yaw, ready as the
                // reference if turning is switched on.
                sl.yaw_base = yaw;
            }
            sl.yaw_last = yaw;
            write_rotation(bone, q, E);
            break;
        }
        case QXA_KIND_POSE_SWITCH:
            apply_pose_switch(ps, b, s, t);
            break;
        case QXA_KIND_REFERENCE_BONE:
            apply_reference_bone(ps, target, flipped_bones);
            break;
        case QXA_KIND_MATCHER:
            apply_matcher(ps, obj_slot, s, t);
            break;
        default:
            break;
        }
    }
}

// The current animation's share of a cross-fade at x: slow at first, then faster than linear.
f32 crossfade_weight(f32 x) {
    // Two halves of one cosine ease that meet at 0.5, averaged with the straight line: x = 0.25
    // gives about 0.198, 0.5 gives 0.5 and 0.75 gives about 0.802.
    const f32 e =
        x > 0.5f ? 0.5f + 0.5f * gxMathSin(kQxPi * (x - 0.5f)) : 0.5f - 0.5f * gxMathCos(kQxPi * x);
    return 0.5f * e + 0.5f * x;
}

} // namespace

const u8* find_frame(const u8* k) {
    const f32 s = key_seek.frame;
    const f32 fk = seek_frame_of(k);
    const f32 d = s - fk;
    const u8* result;
    if (d > 0.0f) {
        // Starts from whichever end is nearer. With the cursor at 10 and the last key at 100 the
        // midpoint is 55, so frame 40 scans on from the cursor and frame 80 scans back from the
        // last key. Less than 5 frames ahead always scans on from the cursor.
        if (d < 5.0f || s < (fk + seek_frame_of(key_seek.last)) / 2.0f)
            result = scan_forward(k);
        else
            result = scan_backward(key_seek.last);
    } else if (d == 0.0f) {
        key_seek.before = key_seek.after = k;
        key_seek.frame_before = key_seek.frame_after = s;
        // On an exact hit the cursor stays and both ends are this key.
        return k;
    } else if (s < fk / 2.0f) {
        result = scan_forward(key_seek.first);
    } else {
        result = scan_backward(k);
    }
    key_seek.frame_before = seek_frame_of(key_seek.before);
    key_seek.frame_after = seek_frame_of(key_seek.after);
    return result;
}

f32 unpack_yquat96_frame(const u8* key, RtQuat* out) {
    return qxa_decode_yaw_rotation(key, flip_factor, out);
}

// Poses the player's object for this tick. The two shares add up to the player's weight: with
// weight 0.5 and a current share of 0.2 the passes count 0.4 and 0.1. move_object set to 1 lets
// the current animation's root move the object.
s32 pose_anim(qxpdata_anim* p, s32 move_object) {
    if (p->posed_tick != exec_tick_ctr) {
        p->posed_tick = exec_tick_ctr;
        p->posed_count = 1;
    } else {
        ++p->posed_count;
    }
    qxobj* obj = anim_player_obj(p);
    if (!obj) return 1;
    pass ps{};
    ps.p = p;
    ps.move_object = move_object;
    ps.objs[0] = obj;
    ps.fighter = reinterpret_cast<qxpdata_plyr*>(qxitem_get(&p->plyr));
    if (ps.fighter) {
        ps.objs[1] = reinterpret_cast<qxobj*>(qxitem_get(&ps.fighter->weapon1));
        ps.objs[2] = reinterpret_cast<qxobj*>(qxitem_get(&ps.fighter->weapon2));
        ps.objs[3] = reinterpret_cast<qxobj*>(qxitem_get(&ps.fighter->held_obj));
    }
    const f32 x = p->xfade;
    const f32 w = x < 1.0f ? crossfade_weight(x) : x;
    if (x < 1.0f) {
        _set_old_frameno(p);
        if (p->prev.anim) {
            ps.slot = &p->prev;
            ps.cursors = p->cursors + p->cursor_count;
            ps.flags = p->prev.flags;
            ps.weight = 1.0f - w;
            ps.effective = p->weight * ps.weight;
            ps.previous = true;
            // The previous half holds a cursor per channel only when the record fits the array.
            if (p->cursors && qxa_channel_count(p->prev.anim) <= p->cursor_count) run_pass(ps);
        }
        // The half turn is applied between the passes, so it affects what the previous animation
        // left in the root and not what the current one adds.
        if (p->prev.flags & ANIM_PREV_TURNED)
            if (qxbone* root = qxobj_bone_with_matrix(obj, 0))
                quat_x_quat(&root->q_anim, &qy180, &root->q_anim);
    }
    const s32 result = _set_frameno(p);
    // Tested after _set_frameno, because the current slot is read only from here on.
    if (!p->cur.anim) return result;
    ps.slot = &p->cur;
    ps.cursors = p->cursors;
    ps.flags = p->cur.flags;
    ps.weight = w;
    ps.effective = p->weight * w;
    ps.previous = false;
    if (p->cursors && qxa_channel_count(p->cur.anim) <= p->cursor_count) run_pass(ps);
    return result;
}

// Brings a hand or face player to the poses apply_pose_switch stored in it. A player without
// weight skips all of this and goes straight to idle.
f32 p_pose_handanim() {
    qxpdata_anim* q = anim_pdata;
    if (q->weight > 0.0f) {
        // To blend two poses, pose_a is first made the current animation at frame 0 and the
        // transition to pose_b then starts from it. This is skipped when pose_a is already the
        // previous animation.
        if (q->pose_a && q->pose_b && q->pose_blend < 1.0f && q->prev.anim != q->pose_a) {
            // The cursors must be ready for pose_a before the slot is changed; on failure the
            // player keeps what it had.
            if (anim_key_cursors(q, q->pose_a)) {
                anim_slot& c = q->cur;
                c.anim = q->pose_a;
                c.flags = q->pose_flags | ANIM_NO_CAPTURE;
                c.frame = c.lo_frame = 0.0f;
                c.hi_frame = static_cast<f32>(qxa_frame_count(q->pose_a) - 1);
                c.rate = 1.0f;
                c.callback = nullptr;
                transition_to_anim_script(q, q->pose_b, q->pose_flags | ANIM_NO_CAPTURE,
                                          q->pose_blend);
            }
        } else if (q->pose_b && q->pose_b != q->cur.anim) {
            if (q->pose_blend < 1.0f)
                transition_to_anim_script(q, q->pose_b, q->pose_flags | ANIM_NO_CAPTURE,
                                          q->pose_blend);
            else
                set_anim_script(q, q->pose_b, q->pose_flags | ANIM_NO_CAPTURE);
        } else if (q->cur.anim) {
            // The right pose is already set, so only the blend is refreshed. With no previous
            // animation, or the same one on both sides, there is nothing to fade and the current
            // one counts fully.
            q->xfade = q->prev.anim == q->cur.anim || !q->prev.anim ? 1.0f : q->pose_blend;
            q->cur.frame = q->prev.frame = 0.0f;
            pose_anim(q, 1);
        }
    }
    // The process idles from here until apply_pose_switch transfers it back for the next pose key.
    jump_sleep(p_anim_idle, 0.0f);
    return 1000.0f;
}
