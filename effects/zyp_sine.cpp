/*
 * Fills the shared table with one sine turn on the first call; later calls return at once.
 */
#include "effects/zyp_sine.h"

#include "kernel/gxMath.h"

f32 soul_sine[SOUL_SINE_STEPS] = {};
s32 table_defined = 0;

void build_sine_table() {
    if (table_defined) return;
    for (s32 i = 0; i < SOUL_SINE_STEPS; ++i)
        soul_sine[i] = gxMathSin(kGxPi * static_cast<f32>(2 * i) / static_cast<f32>(SOUL_SINE_STEPS));
    table_defined = 1;
}
