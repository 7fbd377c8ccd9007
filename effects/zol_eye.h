#pragma once
// Fighter 21's eye: the red glow it keeps all fight, and the laser of effect id 4, whose sear
// (sparks sprayed forward) and smoke (puffs that swell and whiten) come out ahead of bone 9 of
// the fighter struck, at the firing fighter's head height.
#include "platform/os/OSTypes.h"

inline constexpr u32 VREGO_EYE_GLOW_ID = 0xA03F;
inline constexpr u32 VREGO_LASER_SEAR_ID = 0xA00A;
inline constexpr u32 VREGO_LASER_SMOKE_ID = 0xA00B;
inline constexpr u32 VREGO_LASER_SOUND = 189;

// The running fighter's glow (both costumes' set-up hooks).
void start_vrego_eye_glow();
f32 pfx_vrego_eye_glow();

// Effect id 4, run in the struck fighter's context (the firing fighter is the opponent record):
// nothing while a sear lives; else the sound, then the sear and the smoke, each on its own.
void start_vrego_eye_laser();
f32 pfx_vrego_laser_sear();
f32 pfx_vrego_laser_smoke();
