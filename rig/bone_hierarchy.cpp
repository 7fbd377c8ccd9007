/*
 * Turns the animated rotations of an object's bones into object-space matrices, and from those
 * into world matrices and velocities. A process runs this for the objects on a shared list; a bone
 * and what hangs below it can also be updated alone. Each bone builds on its parent's finished
 * rotation, position and matrix, so parents must come first. World matrices are kept up during the
 * update just for flagged bones, and the query functions work them out for others on request.
 * Grounding and bone placement then use world positions to shift the whole object.
 */
#include "rig/bone_hierarchy.h"

#include "kernel/gxQuat.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RtQuat.h"
#include "rig/bones.h"

namespace {

inline RwMatrix* object_matrix(qxobj* obj) {
    return RwFrameGetMatrix(obj->frame);
}

// world = the object-space matrix then m; its position is pos through m plus at.
void world_from(qxbone* b, const RwMatrix* m, const RwV3d* at) {
    mat_x_mat(&b->world, b->objmat, m);
    // The translation is passed apart from m because ground_me uses obj->pos, while the other
    // callers use the matrix's own position.
    v3_x_mat_add_v3(&b->world.pos, &b->pos, m, at);
}

// A bone without a hierarchy matrix stands for the object itself.
void placeholder_world(qxbone* b, const qxobj* obj) {
    b->world.right = {1.0f, 0.0f, 0.0f};
    b->world.up = {0.0f, 1.0f, 0.0f};
    b->world.at = {0.0f, 0.0f, 1.0f};
    b->world.pos = obj->pos;
    b->world.flags = rwMATRIXTYPEORTHONORMAL;
}

// Hiding spreads down through the parent's BONE_HIDDEN_IN_EFFECT bit, so the parent must have been
// visited earlier in the same pass. The bit is cleared again once neither cause holds.
bool hidden_in_effect(qxbone* b) {
    const bool hidden = (b->vis_flags & BONE_HIDDEN) ||
                        (b->parent && (b->parent->vis_flags & BONE_HIDDEN_IN_EFFECT));
    if (hidden)
        b->vis_flags |= BONE_HIDDEN_IN_EFFECT;
    else
        b->vis_flags &= u8(~BONE_HIDDEN_IN_EFFECT);
    return hidden;
}

// The object-space rotation, position and matrix of a bone from its parent's.
void pose_bone(qxbone* b, bool hidden, bool with_scale) {
    RwMatrix* m = b->objmat;
    if (hidden && b->parent) {
        b->q_obj = {0.0f, 0.0f, 0.0f, 0.0f};
        // Taking the parent's position gathers a hidden branch at one point, that of the parent of
        // its topmost hidden bone.
        b->pos = b->parent->pos;
    } else if (b->parent) {
        gxQuatMul(&b->q_obj, &b->parent->q_obj, &b->q_anim);
        // The offset is turned by the parent's matrix but added to the position of pos_parent,
        // which can be a different bone; without one it counts from the object's origin.
        const RwV3d base = b->pos_parent ? b->pos_parent->pos : RwV3d{0.0f, 0.0f, 0.0f};
        v3_x_mat_add_v3(&b->pos, &b->offset, b->parent->objmat, &base);
    } else {
        b->q_obj = b->q_anim;
        if (b->pos_parent)
            v3_add_v3(&b->pos, &b->offset, &b->pos_parent->pos);
        else
            b->pos = b->offset;
    }
    if (hidden) {
        // The skin collapses onto the point pos.
        m->right = m->up = m->at = {0.0f, 0.0f, 0.0f};
        m->flags = 0;
    } else {
        gxQuatQuatToMat(m, &b->q_obj);
        // Scale goes into the matrix and not into q_obj, so a child's rotation stays unscaled
        // while its offset, which runs through this matrix, is scaled.
        if (with_scale && (b->vis_flags & BONE_SCALED)) mat_scaled_by_v3(m, m, &b->scale);
    }
    m->pos = b->pos;
}

// The world and velocity steps, with the world position from before the update.
void finish_bone(qxbone* b, const RwMatrix* om, const RwV3d* was) {
    if (b->flags & BONE_WORLD_CURRENT) world_from(b, om, &om->pos);
    if (b->flags & BONE_TRACK_VELOCITY) {
        // Without BONE_WORLD_CURRENT the world position has not moved since was was taken, so the
        // velocity comes out zero.
        v3_sub_v3(&b->velocity, &b->world.pos, was);
        // Each update keeps four fifths of the old value: a steady velocity of 1 starting from
        // rest reads 0.2, then 0.36.
        b->smooth_velocity = {0.8f * b->smooth_velocity.x + 0.2f * b->velocity.x,
                              0.8f * b->smooth_velocity.y + 0.2f * b->velocity.y,
                              0.8f * b->smooth_velocity.z + 0.2f * b->velocity.z};
    }
}

void root_yaw(qxobj* obj) {
    qxbone* root = &obj->bones[0];
    if (obj->extra_flags & QXOBJ_ROOT_YAW_TRANSFER) {
        const f32 y = quat_extract_ang_y(&root->q_anim);
        // The object takes over the root's turn since the last update and the root is turned back
        // to its base. With base 0.5, last yaw 0.7 and y 0.8, the object turns by 0.1 and the
        // root's correction is -0.3.
        obj->ang.y += y - obj->last_root_yaw;
        obj->last_root_yaw = y;
        RwMatrix m;
        y_angle_to_RwMatrix(&m, obj->root_yaw_base - y);
        m.pos = {0.0f, 0.0f, 0.0f};
        RtQuat r;
        if (RtQuatConvertFromMatrix(&r, &m)) {
            // Copied because q_anim is both a factor and the destination of the product.
            const RtQuat q = root->q_anim;
            gxQuatMul(&root->q_anim, &r, &q);
            gxQuatNorm(&root->q_anim);
        }
    }
    // Handled after the transfer, so the update that records the base moves nothing and the
    // transfer begins with the next one.
    if (obj->extra_flags & QXOBJ_ROOT_YAW_START) {
        obj->extra_flags = u8((obj->extra_flags & ~QXOBJ_ROOT_YAW_START) | QXOBJ_ROOT_YAW_TRANSFER);
        obj->root_yaw_base = obj->last_root_yaw = quat_extract_ang_y(&root->q_anim);
    }
}

void update_subhierarchy(qxobj* obj, qxbone* b, const RwMatrix* om) {
    // The loop also takes in the later siblings of the bone it was given. Bones without a matrix
    // are skipped themselves, but their children are still visited.
    for (; b; b = b->next_sibling) {
        if (b->objmat) {
            const bool hidden = hidden_in_effect(b);
            if (!(b->flags & BONE_FROZEN)) {
                const RwV3d was = b->world.pos;
                if (!(b->flags & BONE_KEEP_MATRIX)) pose_bone(b, hidden, false);
                finish_bone(b, om, &was);
            }
        }
        update_subhierarchy(obj, b->first_child, om);
    }
}

s32 apply_update_bone_hierarchy(qxhdr* h, u32) {
    update_bone_hierarchy(reinterpret_cast<qxobj*>(h));
    return 0;
}

} // namespace

qxproc* start_bone_hierarchy_proc() {
    // Starting the process empties the list, so objects have to be put on it afterwards.
    bone_hierarchy_qxobj_list = nullptr;
    return create_qxproc_generic_nostack(PID_BONE_HIERARCHY, PRIORITY_BONE_HIERARCHY,
                                         p_bone_hierarchy, 0, nullptr);
}

f32 p_bone_hierarchy() {
    apply_to_qxlist(apply_update_bone_hierarchy, &bone_hierarchy_qxobj_list);
    return 1.0f;
}

void update_bone_hierarchy(qxobj* obj) {
    if (!obj->bones || obj->num_bones < 1) return;
    root_yaw(obj);
    const RwMatrix* om = object_matrix(obj);
    // Goes in array order, so a parent must have a lower index than its children.
    for (s32 i = 0; i < obj->num_bones; ++i) {
        qxbone* b = &obj->bones[i];
        if (!b->objmat) continue;
        const RwV3d was = b->world.pos;
        const bool hidden = hidden_in_effect(b);
        // Hiding wins over both BONE_FROZEN and BONE_KEEP_MATRIX, so a hidden bone still
        // collapses. A visible frozen bone skips its world and velocity steps too.
        if (!hidden && (b->flags & BONE_FROZEN)) continue;
        if (hidden || !(b->flags & BONE_KEEP_MATRIX)) pose_bone(b, hidden, true);
        finish_bone(b, om, &was);
    }
}

void qxobj_update_bone_subhierarchy(qxobj* obj, qxbone* bone) {
    update_subhierarchy(obj, bone, object_matrix(obj));
}

qxbone* force_calc_bone_world_mat(qxobj* obj, s32 index) {
    if (!obj->bones || index < 0 || index >= obj->num_bones) return nullptr;
    qxbone* b = &obj->bones[index];
    if (!b->objmat) {
        placeholder_world(b, obj);
        return b;
    }
    const RwMatrix* om = object_matrix(obj);
    // Starts from the object-space matrix as it stands; the bone is not posed again.
    world_from(b, om, &om->pos);
    return b;
}

void calc_bone_world_mat(qxobj* obj, s32 index) {
    if (!obj->bones || index < 0 || index >= obj->num_bones) return;
    if (!(obj->bones[index].flags & BONE_WORLD_CURRENT)) force_calc_bone_world_mat(obj, index);
}

void get_bone_world_pos(qxobj* obj, s32 index, RwV3d* out) {
    qxbone* b = qxobj_bone_with_matrix(obj, index);
    if (!b) {
        *out = obj->pos;
        return;
    }
    // Adds obj->pos rather than the matrix's position, so a move of the object counts before its
    // matrix is refreshed.
    v3_x_mat_add_v3(out, &b->pos, object_matrix(obj), &obj->pos);
}

void get_bone_offset_world_pos(qxobj* obj, s32 index, const RwV3d* offset, RwV3d* out) {
    // Index -1 stands for the object itself. Any other index out of range gives the object's
    // position and ignores the offset.
    if (index == -1) {
        p3_x_mat(out, offset, object_matrix(obj));
        return;
    }
    if (!obj->bones || index < 0 || index >= obj->num_bones) {
        *out = obj->pos;
        return;
    }
    qxbone* b = &obj->bones[index];
    if (!b->objmat) {
        v3_add_v3(out, &obj->pos, offset);
        return;
    }
    calc_bone_world_mat(obj, index);
    p3_x_mat(out, offset, &b->world);
}

void set_bone_world_pos(qxobj* obj, s32 index, const RwV3d* target) {
    RwV3d current;
    get_bone_world_pos(obj, index, &current);
    // Shifts the object by what the bone lacks: object at x 10, bone at 12 and target 15 put the
    // object at 13. If the bone has no matrix, the object's own position lands on the target.
    obj->pos = {obj->pos.x + target->x - current.x, obj->pos.y + target->y - current.y,
                obj->pos.z + target->z - current.z};
    obj->motion_flags |= QXOBJ_POS_DIRTY;
    // The matrix position, and unless frame only the frames' objects and further clumps.
    update_obj_pos(obj);
}

void ground_me(qxobj* obj) {
    if (!(obj->placement_flags & QXOBJ_GROUNDING) || !obj->ground_table) return;
    // A pending placement is used once, and before the heights are measured because it moves the
    // object.
    if (obj->state_flags & QXOBJ_BONE_PLACEMENT) {
        obj->state_flags &= u8(~QXOBJ_BONE_PLACEMENT);
        set_bone_world_pos(obj, obj->placement_bone, &obj->placement_target);
    }
    RwMatrix* om = object_matrix(obj);
    // Contacts at 3 or higher do not count, so one pull lowers the object by no more than 3 minus
    // the floor height.
    f32 lowest = 3.0f;
    for (const ground_row* row = obj->ground_table; row->bone >= 0; ++row) {
        qxbone* b = qxobj_bone_with_matrix(obj, row->bone);
        if (!b) continue;
        if (!(b->flags & BONE_WORLD_CURRENT)) world_from(b, om, &obj->pos);
        const RwV3d contact = {row->v[0], row->v[1], row->v[2]};
        RwV3d p;
        v3_x_mat(&p, &contact, &b->world);
        // The row's fourth number is taken off the contact height: a turned contact of -0.1 on a
        // bone at 0.5 with 0.05 gives 0.35.
        const f32 h = p.y + b->world.pos.y - row->v[3];
        if (h < lowest) lowest = h;
    }
    const f32 floor = obj->floor_height;
    if (lowest < floor) {
        obj->pos.y += floor - lowest;
        // The matrix moves by the same amount as obj->pos to keep the two in step, and with a
        // translation it can no longer be flagged as identity.
        om->pos.y += floor - lowest;
        om->flags &= ~QX_MATRIX_IDENTITY;
        // An object already moving upwards keeps its velocity and gravity, so being lifted out of
        // the floor does not cancel a rise.
        if ((obj->motion_flags & QXOBJ_VELOCITY) && obj->vel.y > 0.0f) return;
        obj->vel.y = 0.0f;
        obj->motion_flags &= u8(~QXOBJ_GRAVITY);
    } else if (obj->placement_flags & QXOBJ_GROUND_PULL) {
        obj->pos.y -= lowest - floor;
        om->pos.y -= lowest - floor;
        om->flags &= ~QX_MATRIX_IDENTITY;
    }
}

void qxobj_bones_dest_mat_no_update(qxobj* obj) {
    // From now on updates leave the matrices of visible bones as they are, though world matrices
    // are still derived from them.
    for (s32 i = 0; i < obj->num_bones && obj->bones; ++i)
        obj->bones[i].flags |= BONE_KEEP_MATRIX;
}

void qxobj_zero_bone_rots(qxobj* obj) {
    for (s32 i = 0; i < obj->num_bones && obj->bones; ++i) {
        qxbone* b = &obj->bones[i];
        if (!b->objmat) continue;
        b->q_anim = b->q_stored = b->q_obj = {0.0f, 0.0f, 0.0f, 1.0f};
        RwMatrix* m = b->objmat;
        m->right = {1.0f, 0.0f, 0.0f};
        m->up = {0.0f, 1.0f, 0.0f};
        m->at = {0.0f, 0.0f, 1.0f};
        m->pos = {0.0f, 0.0f, 0.0f};
        m->flags |= rwMATRIXTYPEORTHONORMAL | QX_MATRIX_IDENTITY;
        // Lets the next update pose the bone from q_anim again, undoing
        // qxobj_bones_dest_mat_no_update.
        b->flags &= u8(~BONE_KEEP_MATRIX);
    }
}
