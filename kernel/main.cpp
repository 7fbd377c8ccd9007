#include "kernel/main.h"

f32 game_speed = 1.0f;
s32 game_state = 0;
u32 mode_of_play = 0;
u32 exec_tick_ctr = 0;
u32 p1_state = 0;
u32 p2_state = 0;
