#pragma once
// Mode select's screen before it is built, plainly minimal: three rows of text (ARCADE,
// VERSUS, PRACTICE), moved through with up and down and chosen with A or START; the pressing
// player joins player select (both players for VERSUS, which needs a second controller).
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_MODE_SELECT = 11;

f32 p_mode_select();
