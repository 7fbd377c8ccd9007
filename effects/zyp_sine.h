#pragma once
// The shared sine table: one full turn in 1024 steps, built once per run by the first effect that
// needs it. An index is taken modulo 1024; the cosine of step i is entry (i + 256) mod 1024.
#include "kernel/gxMath.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 SOUL_SINE_STEPS = 1024;
extern f32 soul_sine[SOUL_SINE_STEPS];
extern s32 table_defined; // 1 once soul_sine is built; never cleared

void build_sine_table();

// A step: truncated toward zero (saturating), then reduced into 0..1023, so a small negative
// step reads the end of the table.
inline s32 sine_index(f32 step) {
    const s32 k = f32_to_s32(step) % SOUL_SINE_STEPS;
    return k < 0 ? k + SOUL_SINE_STEPS : k;
}
inline f32 sine_at(f32 step) {
    return soul_sine[sine_index(step)];
}
inline f32 cosine_at(f32 step) {
    return soul_sine[(sine_index(step) + 256) % SOUL_SINE_STEPS];
}
