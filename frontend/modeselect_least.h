#pragma once
// The mode-select and content menus' rows until mode select is built: plainly minimal, they
// draw nothing and do nothing.
#include "platform/os/OSTypes.h"

void mode_menu_ctrl(s32 row);
void mode_versus_ctrl(s32 row);
void mode_profile_required_ctrl(s32 row);
void mode_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
void medralt_profile_required_ctrl(s32 row);
void medralt_menu_ctrl(s32 row);
void medralt_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
