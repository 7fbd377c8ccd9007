#pragma once
// The pause menus' rows until the pause menu is built: plainly minimal. Nothing is drawn;
// CONTINUE and RESUME close the menu on a new START or A of the pausing player, the other
// rows do nothing.
#include "platform/os/OSTypes.h"

// Pauses the processes and loads the menu's fonts.
void init_pause_menu();

void menu_continue_ctrl(s32 row);
void main_menu_movelist_profile_ctrl(s32 row);
void main_menu_goto_pselect_ctrl(s32 row);
void main_menu_goto_modeselect_ctrl(s32 row);
void main_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
void hgv_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
