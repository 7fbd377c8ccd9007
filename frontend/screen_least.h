#pragma once
// The screens mode select leads to that are not built yet, plainly minimal: each names itself
// on a black screen and goes back to mode select on B of either player.
#include "platform/os/OSTypes.h"

// Inside the top process: never returns.
[[noreturn]] void run_least_screen(const char* name, s32 game_state);
