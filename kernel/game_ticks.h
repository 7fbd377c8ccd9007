#pragma once
// Durations in game ticks, scaled by the game speed, for deadlines written while the game speed
// may be 0 (the fight's set-up freezes it).
#include "platform/os/OSTypes.h"

// game_tick_ctr + trunc(n x inverse_game_speed + 0.5), saturating: a frozen game speed counts as
// 1.0, and a duration beyond the counter's range stops at its largest value.
u32 game_ticks_from_now(s32 n);
