#pragma once
// Globals of the main loop that the kernel's other parts read.
#include "platform/os/OSTypes.h"

// Speed of game time: 1.0 normal, 0 frozen. Processes with flag 0x10 count their timers by it.
extern f32 game_speed;
