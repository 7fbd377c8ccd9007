#pragma once
// What the camera reads of the arena table before it exists, plainly minimal: each arena's
// camera clip planes.
#include "platform/os/OSTypes.h"

// The near and far clip planes of arena id (0..24): 1, or 0 for another id (nothing written).
s32 bgnd_clip_planes(s32 id, f32* near_clip, f32* far_clip);
