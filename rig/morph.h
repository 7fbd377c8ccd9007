#pragma once
// The morph-target process. No object has morph targets yet, so each run only sleeps a tick.
#include "kernel/qx_proc.h"

inline constexpr u32 PID_MORPH = 0x500B;
inline constexpr s32 PRIORITY_MORPH = 16;

extern qxproc* morph_proc;

qxproc* start_morph_proc();
f32 p_morph();
