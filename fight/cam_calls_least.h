#pragma once
// What the fight camera reads of the fight mechanics before they exist, plainly minimal: each
// style's camera reach (0.25 for every style).
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

// The extra distance the fight camera keeps for the fighter's active style.
f32 camera_reach_of(const qxpdata_plyr* record);
