#pragma once
// The least of the shell game the camera reads until the game's loop lands: its loop counter
// and the camera program each of its eight levels shuffles under.
#include "kernel/qx_proc.h"

extern s32 lvk_loop_count;

inline constexpr s32 LVK_NUM_LEVELS = 8;
// Level 1 to 8; 0 outside.
qxproc_code lvk_level_camera_program(s32 level);
