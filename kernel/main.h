#pragma once
// Globals of the main loop that the kernel's other parts read.
#include "platform/os/OSTypes.h"

// Speed of game time: 1.0 normal, 0 frozen. Processes with flag 0x10 count their timers by it.
extern f32 game_speed;

// The active screen, 0 to 20 (5 fight, 17 finishing move, 20 switching screens).
extern s32 game_state;
// The game mode, 0 to 8 (2 quest, 6 practice, 8 none).
extern u32 mode_of_play;
// Passes of the main loop since the end of start-up.
extern u32 exec_tick_ctr;
// Per-player state words: 0 not taking part, 3 in play, 4 driven by the quest mode's input.
extern u32 p1_state;
extern u32 p2_state;
// The game's language: 0 English, 1 Spanish, 2 German, 3 French, 4 Italian.
extern u32 language_setting;
// Takes the language from the console's setting.
void initialize_language_settings();
u32 get_language();
