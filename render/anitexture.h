#pragma once
// The animated-texture updater: one process advancing every control of the list once per tick.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_ANIMATE_TEXTURES = 0x4003;
inline constexpr s32 PRIORITY_ANIMATE_TEXTURES = 14;

extern qxlist ani_texture_control_list;

// Empties the control list and creates the updater process.
void start_ani_texture_control();
// Destroys every control of the list and ends the updater process.
void stop_ani_texture_control();
f32 p_animate_textures();
