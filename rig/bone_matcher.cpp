/*
 * Keeps a point on one object's bone at a point on another's by moving the objects each tick.
 * Starting a matcher records both objects and captures bone B's pose, plain and mirrored, so that
 * the process can write it back later. Each tick resolves mirroring, sets rotations, measures the
 * gap in world space and moves the positions by all or part of it. Rotations have to be settled
 * before the gap is measured, because they move the points being compared.
 */
#include "rig/bone_matcher.h"

#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"

const RwV3d ani_flip_angs = {0.0f, 0.0f, kQxPi};

namespace {

// Leaves pos alone, so the target keeps its own translation.
void copy_rotation(RwMatrix* to, const RwMatrix* from) {
    to->right = from->right;
    to->up = from->up;
    to->at = from->at;
    to->flags = from->flags;
}

// A bone of a mirrored object goes through its mirror bone table.
u32 mirrored_bone(const qxobj* obj, u32 bone) {
    const mirror_map* map = obj->mirror_bone_table;
    return map && map->table && bone < map->count ? u32(map->table[bone]) : bone;
}

bool mirrored(const qxobj* obj) {
    return (obj->state_flags & QXOBJ_MIRRORED) != 0;
}

} // namespace

bone_matcher* start_bone_matcher(qxobj* obj_a, u32 bone_a, qxobj* obj_b, u32 bone_b, f32 ticks) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_nostack(PID_BONE_MATCHER, PRIORITY_BONE_MATCHER, p_bone_matcher,
                                       sizeof(bone_matcher), &data))
        return nullptr;
    bone_matcher* m = reinterpret_cast<bone_matcher*>(data);
    qxitem_set(&m->obj_a, &obj_a->header);
    m->bone_a = bone_a;
    qxitem_set(&m->obj_b, &obj_b->header);
    m->bone_b = bone_b;
    m->ticks_left = ticks;
    // The tick copies rotations straight from bone A's world matrix, so the update has to keep
    // that matrix current.
    if (qxbone* a = qxobj_bone_with_matrix(obj_a, s32(bone_a))) a->flags |= BONE_WORLD_CURRENT;
    // Without bone B the captured pose is the identity; the matcher holds until it has one.
    m->q_b = {0.0f, 0.0f, 0.0f, 1.0f};
    m->rot_b.right = {1.0f, 0.0f, 0.0f};
    m->rot_b.up = {0.0f, 1.0f, 0.0f};
    m->rot_b.at = {0.0f, 0.0f, 1.0f};
    m->rot_b.flags = rwMATRIXTYPEORTHONORMAL;
    if (qxbone* b = qxobj_bone_with_matrix(obj_b, s32(bone_b))) {
        m->q_b = b->q_anim;
        copy_rotation(&m->rot_b, b->objmat);
    }
    // Mirroring across x keeps a turn about x and reverses turns about y and z, which fits the
    // negated x of the offsets in p_bone_matcher.
    m->q_b_mirrored = {m->q_b.x, -m->q_b.y, -m->q_b.z, m->q_b.w};
    RwMatrix flip{};
    YXZ_angles_to_RwMatrix(&ani_flip_angs, &flip);
    flip.flags = rwMATRIXTYPEORTHONORMAL;
    mat_x_mat(&m->rot_b_mirrored, &m->rot_b, &flip);
    return m;
}

f32 p_bone_matcher() {
    if (!aproc || aproc->pid != PID_BONE_MATCHER || !apdata) return -1.0f;
    bone_matcher* m = reinterpret_cast<bone_matcher*>(apdata);
    if (m->flags & BM_HOLD) return 1.0f;
    qxobj* a_obj = reinterpret_cast<qxobj*>(qxitem_get(&m->obj_a));
    qxobj* b_obj = reinterpret_cast<qxobj*>(qxitem_get(&m->obj_b));
    if (!a_obj || !b_obj) return -1.0f;
    // Has to come before the first mirrored(b_obj) test, which decides bone B's index and the sign
    // of its offset.
    if (m->flags2 & BM_COPY_A_MIRROR)
        b_obj->state_flags =
            u8((b_obj->state_flags & ~QXOBJ_MIRRORED) | (a_obj->state_flags & QXOBJ_MIRRORED));

    u32 b = m->bone_b;
    // A local copy, so the sign change for mirroring does not toggle the stored offset from tick
    // to tick.
    RwV3d p = m->offset_b;
    if (mirrored(b_obj)) {
        p.x = -p.x;
        b = mirrored_bone(b_obj, b);
    }
    u32 a = m->bone_a;
    RwV3d q = m->offset_a;
    const bool a_mirrored = !(m->flags2 & BM_IGNORE_A_MIRROR) && mirrored(a_obj);
    if (a_mirrored) {
        q.x = -q.x;
        a = mirrored_bone(a_obj, a);
    }
    // Bone indices come from animation data: the matcher holds on any that names no bone.
    qxbone* bone_a = qxobj_bone_with_matrix(a_obj, s32(a));
    qxbone* bone_b = qxobj_bone_with_matrix(b_obj, s32(b));
    if (!bone_a || !bone_b) return 1.0f;
    // A mirrored A whose bone maps to itself leaves bone B's rotation as it is. With
    // flipped_human_bones, bone 4 becomes 5 and brings the mirrored pose, while bone 3 stays 3 and
    // brings no copy.
    if (!(m->flags & BM_KEEP_ROT_B)) {
        if (!a_mirrored)
            copy_rotation(bone_b->objmat, &m->rot_b);
        else if (a != m->bone_a)
            copy_rotation(bone_b->objmat, &m->rot_b_mirrored);
    }

    if (m->flags & BM_AUX_LIKE_A) {
        qxsobj* aux = reinterpret_cast<qxsobj*>(qxitem_get(&m->aux_sobj));
        if (!aux) return -1.0f;
        if (aux->frame) {
            copy_rotation(RwFrameGetMatrix(aux->frame), &bone_a->world);
            RwFrameUpdateObjects(aux->frame);
        }
    }
    if (m->flags & (BM_ANGLES_OF_A | BM_ANGLES_FACING)) {
        if (m->flags & BM_ANGLES_OF_A) {
            b_obj->ang = a_obj->ang;
            b_obj->motion_flags |= QXOBJ_ANG_DIRTY;
            update_qxobj(b_obj);
        }
        // Applied after BM_ANGLES_OF_A, so facing wins when both flags are set.
        if (m->flags & BM_ANGLES_FACING) {
            b_obj->ang = a_obj->ang;
            b_obj->ang.y += kQxPi;
            b_obj->motion_flags |= QXOBJ_ANG_DIRTY;
            update_qxobj(b_obj);
        }
    }
    if (m->flags & BM_FRAME_LIKE_A) {
        RwMatrix* f = RwFrameGetMatrix(b_obj->frame);
        copy_rotation(f, &bone_a->world);
        if (bone_a->vis_flags & BONE_HIDDEN_IN_EFFECT) f->right.x = f->up.y = f->at.z = 0.0001f;
        f->flags &= ~QX_MATRIX_IDENTITY;
        RwFrameUpdateObjects(b_obj->frame);
    }
    // A weight_tick equal to the current tick means the bone's weights were cleared this tick, and
    // the easing then stays out. The update at the end makes the new q_anim count in the gap
    // below; p was copied earlier, so the eased offset_b counts from the next tick.
    if ((m->flags & BM_EASE_TO_A) && bone_b->weight_tick != exec_tick_ctr) {
        const bool mb = mirrored(b_obj);
        RtQuat target;
        quat_x_quat(&target, &bone_a->q_obj, mb ? &m->q_b_mirrored : &m->q_b);
        interp_quat(&bone_b->q_anim, &target, &bone_b->q_anim, 0.2f);
        interp_v3(&m->offset_b, mb ? &m->offset_b_target_mirrored : &m->offset_b_target,
                  &m->offset_b, 0.2f);
        update_bone_hierarchy(b_obj);
    }
    if (b_obj->motion_flags & QXOBJ_SCALE) {
        RwMatrix* f = RwFrameGetMatrix(b_obj->frame);
        mat_scaled_by_v3(f, f, &b_obj->scale);
        RwFrameUpdateObjects(b_obj->frame);
    }

    RwV3d pa, pb, d;
    get_bone_offset_world_pos(a_obj, s32(a), &q, &pa);
    get_bone_offset_world_pos(b_obj, s32(b), &p, &pb);
    v3_sub_v3(&d, &pa, &pb);
    const f32 s = game_speed;
    // The divisor shrinks with the ticks left, so a fixed gap closes in even steps. At game_speed
    // 1 with 3 ticks left, a gap of 12 loses 12/4, 9/3 and 6/2, and the last 3 go in full on the
    // fourth tick.
    if (m->ticks_left > 0.0f) {
        v3_x_v(&d, &d, s / (1.0f + m->ticks_left));
        m->ticks_left -= s;
    } else if (m->flags & BM_SHARE_ENDS) {
        m->share = 0.0f;
    }
    // The two moves together close d: with share 0.25 and d.x 8, A moves by -2 and B by 6.
    if (m->share != 0.0f) {
        v3_x_v_add_v3(&a_obj->pos, &d, -m->share);
        v3_x_v_add_v3(&b_obj->pos, &d, 1.0f - m->share);
        update_obj_pos(a_obj);
    } else {
        v3_x_v_add_v3(&b_obj->pos, &d, 1.0f);
    }
    update_obj_pos(b_obj);
    update_bone_hierarchy(b_obj);
    return 1.0f;
}
