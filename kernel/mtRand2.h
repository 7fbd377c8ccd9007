#pragma once
// The game's one random-number generator: a Mersenne twister whose draws write their tempered
// values back into the state and that never regenerates inside a draw. Using the last word only
// raises reseed_rnd_tbl; the frame render and the bulk-drawing loops call reload_rnd_tbl when they
// see it. Until then, draws after a wrap re-temper the previous lap's values.
#include "platform/os/OSTypes.h"

constexpr s32 kMtWords = 624;

extern u32 mt[kMtWords];
extern s32 mti;            // next word to draw; kMtWords right after seeding
extern u32 reseed_rnd_tbl; // set when a draw has used the last word
extern const u32 mag01[2];

void sgenrand(u32 seed); // seed 0 stands for 0x12345678
// One tempered draw. Right after seeding (mti = 624) the draw takes word 0; like every draw of
// the last word it then leaves mti at 0 with reseed_rnd_tbl set.
u32 genlrand();
void reload_rnd_tbl();
// The game's random(); renamed because the C library's random() is always in scope.
u32 qx_random();
f32 frand(f32 x);               // [0, |x|], both ends reachable
f32 sfrand(f32 x);              // frand(2x) - x: [-x, x] for x >= 0
f32 sfrand_ab(f32 a, f32 b);    // between a and b, in either order
u16 randu0(u32 n);              // [0, n & 0xFFFF); 0 when that is 0
s32 signrand(s32 n);            // [-n, n] for n in 0..32767
s32 random_percent(f32 p);      // 1 with probability p
