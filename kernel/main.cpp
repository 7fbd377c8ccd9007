#include "kernel/main.h"

#include "kernel/gcutils.h"

f32 game_speed = 1.0f;
u32 language_setting = 0;

void initialize_language_settings() { language_setting = get_platform_language_setting(); }

u32 get_language() { return language_setting; }
