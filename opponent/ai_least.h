#pragma once
// The hit feedback of a shattered obstacle before it exists, plainly minimal: nobody stumbles.
#include "platform/os/OSTypes.h"

void process_shattered_obstacle(u32 id);
