#pragma once
// Fighter 6's telescopic arm: the process that grows it out of his body or shrinks it back, one
// step a tick, shared by his arm-blade move and his finishing move.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 PID_PELSKOR_ARM_SCALE = 0x601D;
inline constexpr s32 PRIORITY_PELSKOR_ARM_SCALE = 27;
// Below this target the arm is pulled in: the process hides it.
inline constexpr f32 PELSKOR_ARM_HIDDEN_SCALE = 0.005f;

struct pelskor_scale_pdata {
    qxhdr header;
    qxitem object; // qxobj
    f32 target;
    f32 current;
    f32 step; // a tick at game speed 1; below 0 shrinks
};

// Scales the object from current toward target by step a tick (times the game speed), testing
// before each step, so it may pass the target by one step for a tick; then sets the target.
f32 p_pelskor_scale_tele_arm();
// The scaling process, or 0 (the object's scale is then left as it was).
qxproc* start_pelskor_scale(qxobj* obj, f32 target, f32 step, f32 current);
