#pragma once
// The bones table of a game object (only what the object's destruction needs so far).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"

struct qxobj;

struct qxbone {
    qxlist pfx_list; // effect records attached to the bone
};

// Destroys every bone's effect list and frees the table; the object's pointer and count stay.
void qxobj_destroy_bones(qxobj* obj);

// The bones process. No object has bones yet, so each run only sleeps a tick.

inline constexpr u32 PID_BONE_HIERARCHY = 0x5006;
inline constexpr s32 PRIORITY_BONE_HIERARCHY = 17;


// Empties the bones list (bone_hierarchy_qxobj_list, kernel/qx_obj.h) and creates the bones process; the process, or 0.
qxproc* start_bone_hierarchy_proc();
f32 p_bone_hierarchy();
