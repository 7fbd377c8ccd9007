#pragma once
// The mode-select screen before it is built, plainly minimal: the top process waits in game
// state 11 with the display on and nothing drawn.
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_MODE_SELECT = 11;

f32 p_mode_select();
