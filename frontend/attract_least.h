#pragma once
// The attract mode before its pages exist, plainly minimal: the title page alone, waiting for
// START, which leads to mode select.
#include "platform/os/OSTypes.h"

inline constexpr u32 OID_ATTRACT_PRESS_START = 0x200B;
inline constexpr u32 OID_ATTRACT_TITLE = 0x2016;

// The top-process routine of game state 1.
f32 p_attract_mode();
// The player whose START answered the title page, -1 while none did.
extern s32 atm_pad;
