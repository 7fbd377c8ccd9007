#pragma once
// The props of the fighters' special moves before their own code exists, plainly minimal: the
// arm-blade scaling process of fighter 6.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "rig/plyr.h"

// ---- The arm blade's scaling.
inline constexpr u32 PID_PELSKOR_ARM_SCALE = 0x601D;
inline constexpr s32 PRIORITY_PELSKOR_ARM_SCALE = 27;
struct pelskor_arm_scale_pdata {
    qxhdr header;
    qxitem arm; // qxobj
    f32 scale;
    f32 end;
    f32 rate; // a tick, signed
};
// Scales the arm object by rate a tick (times the game speed) until it reaches end, then ends.
f32 p_pelskor_scale_tele_arm();

