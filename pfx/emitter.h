#pragma once
// The emitter: births per step with a fractional carry, the burst limit and the emit step; and
// the engine's random numbers, all drawn from the C library's rand (0 to 32767).
#include "pfx/particle.h"

f32 rnd_between(f32 a, f32 b);
void rnd_line_1i(s32 low, s32 high, s32* out); // low to high inclusive
s32 rnd_int(s32 n);                            // 0 to n - 1; 0 when n is not positive
void rnd_sphere(f32 out[3], const f32 centre[3], f32 inner, f32 outer, s32 flag);

s32 pfx_emitter_get_birthcount(pfx_instance* inst, f32 speed);
void pfx_emitter_run_frame(pfx_instance* inst);
