#pragma once
// Globals of the main loop that the kernel's other parts read.
#include "platform/os/OSTypes.h"

// Speed of game time: 1.0 normal, 0 frozen. Processes with flag 0x10 count their timers by it.
extern f32 game_speed;

// The game's language: 0 English, 1 Spanish, 2 German, 3 French, 4 Italian.
extern u32 language_setting;
// Takes the language from the console's setting.
void initialize_language_settings();
u32 get_language();
