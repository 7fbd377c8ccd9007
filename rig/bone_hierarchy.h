#pragma once
// The bone hierarchy: animated local rotations and the root translation become object-space
// rotations and positions, written into the kit hierarchy's matrices that skin the model, and
// world matrices for the bones that ask for them. Also the bone position queries, placing an
// object by one of its bones, and keeping a fighter on its floor.
//
// Bone indices given here are -1 (the object itself) or from 0 up; an index not below the bone
// count answers with the object's position. A bone without a hierarchy matrix (a placeholder)
// answers as the identity at the object's position.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"

struct qxobj;
struct qxbone;

inline constexpr u32 PID_BONE_HIERARCHY = 0x5006;
inline constexpr s32 PRIORITY_BONE_HIERARCHY = 17;

// Empties the bones list (bone_hierarchy_qxobj_list, kernel/qx_obj.h) and creates the bones
// process; the process, or 0.
qxproc* start_bone_hierarchy_proc();
f32 p_bone_hierarchy();

void update_bone_hierarchy(qxobj* obj);
// Updates bone, its later siblings and everything below them, without the bones' scale.
void qxobj_update_bone_subhierarchy(qxobj* obj, qxbone* bone);

// world from the object-space matrix and the object matrix; the bone, or 0 for a bad index.
qxbone* force_calc_bone_world_mat(qxobj* obj, s32 index);
// The same for a bone whose world the update does not keep current (flag 0x10 clear).
void calc_bone_world_mat(qxobj* obj, s32 index);

void get_bone_world_pos(qxobj* obj, s32 index, RwV3d* out);
// A point given in the bone's frame, in the world; index -1: in the object's frame.
void get_bone_offset_world_pos(qxobj* obj, s32 index, const RwV3d* offset, RwV3d* out);
// Moves the object so that the bone's world position becomes target.
void set_bone_world_pos(qxobj* obj, s32 index, const RwV3d* target);
void ground_me(qxobj* obj);

// Flag 0x02 on every bone: the object-space matrices are written by someone else.
void qxobj_bones_dest_mat_no_update(qxobj* obj);
// Every bone with a matrix back to the identity rotation at zero, flag 0x02 cleared.
void qxobj_zero_bone_rots(qxobj* obj);
