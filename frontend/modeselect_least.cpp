/*
 * Empty bodies satisfy the callers of these row routines; arguments are ignored and no state
 * changes.
 */
#include "frontend/modeselect_least.h"

void mode_menu_ctrl(s32) {}
void mode_versus_ctrl(s32) {}
void mode_profile_required_ctrl(s32) {}
void mode_menu_disp(const char*, s32, s32, s32, s32) {}
void medralt_profile_required_ctrl(s32) {}
void medralt_menu_ctrl(s32) {}
void medralt_menu_disp(const char*, s32, s32, s32, s32) {}
