#pragma once
// The profile mode's screens before they are built, plainly minimal: the entry sets the mode
// up for the player who opened it; the profile menu is a plain screen (accept: create a
// profile; B: back to mode select); the name entry takes the first free default name and icon
// 0 without a screen and goes on to the code entry. Also the entered name and icon, the
// creator's controller and the name check the storage location select needs.
#include "platform/os/OSTypes.h"

// The new profile as entered.
extern char player_name[11];
extern u8 player_icon;
// The player who opened the profile mode, and the controller all its screens read.
extern s32 pprofile_player;
extern s32 pprofile_pad;

// 1 when a profile on the cards that is not in use has this name (an underscore among the first
// ten characters ends the name).
s32 does_name_already_exist(const char* name);
// "PLAYER n" with the lowest n no profile on the cards (not in use) has, the rest of the ten
// places underscores; length gets the name's length.
void pne_set_players_name_to_default(char name[11], s32* length);

// Top-process routines.
f32 p_player_name_entry_point();
f32 p_player_name_exit_point();
f32 p_main_profile_menu();
f32 p_player_name_entry();
