#pragma once
// The shared sine table: one full turn in 1024 steps, built once per run by the first effect that
// needs it. An index is taken modulo 1024; the cosine of step i is entry (i + 256) mod 1024.
#include "platform/os/OSTypes.h"

inline constexpr s32 SOUL_SINE_STEPS = 1024;
extern f32 soul_sine[SOUL_SINE_STEPS];
extern s32 table_defined; // 1 once soul_sine is built; never cleared

void build_sine_table();
