#pragma once
// The C library's rand as the console has it: values 0 to 32767 from one fixed linear
// congruential stream, the same on every host. It is apart from the game's own generator
// (kernel/mtRand2), so drawing from one never moves the other.
#include "platform/os/OSTypes.h"

inline constexpr s32 CRT_RAND_MAX = 32767;

s32 crt_rand();
// Restarts the stream; the program starts as if seeded with 1.
void crt_srand(u32 seed);
