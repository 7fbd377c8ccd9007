#include "frontend/options_least.h"

void options_game_options_ctrl(s32) {}
void options_sound_ctrl(s32) {}
void options_controller_setup_ctrl(s32) {}
void options_display_ctrl(s32) {}
void options_menu_disp(const char*, s32, s32, s32, s32) {}
