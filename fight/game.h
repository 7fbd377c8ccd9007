#pragma once
// Fight globals that the kernel reads.
#include "platform/os/OSTypes.h"

// The two fighters' life: 1.0 full, 0.0 knocked out.
extern f32 p1_life;
extern f32 p2_life;
// Not 0 while the 3D display is switched off.
extern u32 display_off;
