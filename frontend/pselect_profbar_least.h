#pragma once
// Player select's profile bars and login before they are built, plainly minimal: no bar is
// drawn and L1 does nothing.
#include "platform/os/OSTypes.h"

void update_profile_bars();
void keep_profile_bar_refreshed();
void start_clear_profile_proc(s32 player);
f32 p_psel_l1_button();
