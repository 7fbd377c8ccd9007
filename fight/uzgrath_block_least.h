#pragma once
// The boss's own blocked-hit reaction before the boss's rules exist, plainly minimal: back to the
// stance.
#include "platform/os/OSTypes.h"

f32 uzgrath_block_reaction();
