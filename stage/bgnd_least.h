#pragma once
// The arena loading the fight needs before the arena table exists, plainly minimal: the arena
// rotation and a load that only records the arena and gives the scene a sky colour and the
// fighters two lights.
#include "platform/os/OSTypes.h"

inline constexpr s32 NUM_BGND_CYCLE = 18;
// The arena rotation of fights without a chosen arena, ended by -1.
extern const s32 bgnd_cycle_tbl[NUM_BGND_CYCLE];

// Loads arena n (16 while the strength test runs); always 1.
s32 load_background(s32 n);
