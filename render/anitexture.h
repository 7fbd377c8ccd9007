#pragma once
// The animated-texture updater. No animated texture is attached yet, so each run only sleeps
// a tick.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_ANIMATE_TEXTURES = 0x4003;
inline constexpr s32 PRIORITY_ANIMATE_TEXTURES = 14;

extern qxlist ani_texture_control_list;

// Empties the control list and creates the updater process.
void start_ani_texture_control();
// Ends the updater process.
void stop_ani_texture_control();
f32 p_animate_textures();
