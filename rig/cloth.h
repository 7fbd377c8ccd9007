#pragma once
// The cloth process. No object has cloth yet, so each run only sleeps a tick.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_CLOTH = 0x5003;
inline constexpr s32 PRIORITY_CLOTH = 20;

extern qxlist cloth_qxobj_list;

// Forgets the cloth list and creates the cloth process; the process, or 0.
qxproc* start_cloth_proc();
f32 p_cloth();
