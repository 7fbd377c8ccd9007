#pragma once
// The computer's minimum time in a block before the block moves exist, plainly minimal: only
// the deadline word that a blocked projectile sets.
#include "platform/os/OSTypes.h"

// Exec tick before which the computer opponent may not leave its block.
extern u32 g_min_time_in_block_for_drone;
