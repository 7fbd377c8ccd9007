#pragma once
// The options menu's rows and screens until the options are built, plainly minimal: each row
// draws its mode-select picture and reports the choice or the back action to mode select; the
// game options and the screen adjust are plain screens naming themselves.
#include "platform/os/OSTypes.h"

void options_game_options_ctrl(s32 row);
void options_sound_ctrl(s32 row);
void options_controller_setup_ctrl(s32 row);
void options_display_ctrl(s32 row);
void options_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);

f32 p_game_options();
f32 p_adjust_screen();
