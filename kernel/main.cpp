#include "kernel/main.h"

#include "kernel/gcutils.h"

f32 game_speed = 1.0f;
s32 game_state = 0;
u32 mode_of_play = 0;
u32 exec_tick_ctr = 0;
u32 p1_state = 0;
u32 p2_state = 0;

u32 language_setting = 0;

void initialize_language_settings() { language_setting = get_platform_language_setting(); }

u32 get_language() { return language_setting; }
