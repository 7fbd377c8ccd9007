#pragma once
// The bones process. No object has bones yet, so each run only sleeps a tick.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_BONE_HIERARCHY = 0x5006;
inline constexpr s32 PRIORITY_BONE_HIERARCHY = 17;

extern qxlist bone_hierarchy_qxobj_list;

// Empties the bones list and creates the bones process; the process, or 0.
qxproc* start_bone_hierarchy_proc();
f32 p_bone_hierarchy();
