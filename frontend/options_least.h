#pragma once
// The options menu's rows until the options are built: plainly minimal, they draw nothing and
// do nothing.
#include "platform/os/OSTypes.h"

void options_game_options_ctrl(s32 row);
void options_sound_ctrl(s32 row);
void options_controller_setup_ctrl(s32 row);
void options_display_ctrl(s32 row);
void options_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
