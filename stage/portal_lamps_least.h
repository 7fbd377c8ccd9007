#pragma once
// Arena 10's lamp table before the portal arena's own set-up keeps it, plainly minimal: the eight
// lamps' part numbers and positions.
#include "platform/os/OSTypes.h"

struct portal_lamp {
    u32 lamp; // the lamp's part id in the arena model
    f32 x, y, z;
};
inline constexpr s32 NUM_PORTAL_LAMPS = 8;
extern const portal_lamp portal_lamp_data[NUM_PORTAL_LAMPS];
