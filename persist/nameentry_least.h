#pragma once
// What the storage location select needs of the code entry, the name entry and the profile menu
// before those screens exist, plainly minimal: the entered name, icon and code, the creator's
// controller, the name check, and the screens it leaves to (the name entry names itself and
// returns to mode select on B; the others only sleep in place).
#include "platform/os/OSTypes.h"

// The new profile as entered.
extern char player_name[11];
extern u8 player_icon;
extern u8 player_zavrit[6];
// The controller of the player creating the profile.
extern s32 pprofile_pad;

// 1 when a profile on the cards that is not in use has this name (an underscore among the first
// ten characters ends the name).
s32 does_name_already_exist(const char* name);

f32 p_player_name_entry();
f32 p_player_name_exit_point();
f32 p_main_profile_menu();
f32 p_player_zavrit_remember();
