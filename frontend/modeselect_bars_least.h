#pragma once
// The profile bars and the code login as mode select calls them, until they are built, plainly
// minimal: the bars draw nothing and the code entry finds no profile. The processes keep their
// ids, so the screens that destroy them by id behave as they will.
#include "platform/os/OSTypes.h"

void update_profile_bars();
// (Re)starts the refresh process 0x205F.
void keep_profile_bar_refreshed();
void start_clear_profile_proc(s32 player);
// Process 0x9014: the profile-needed notice, shown for 180 ticks.
f32 p_flash_profile_required_message();
// The code entry of the player (pad non-zero: player 2's controller for player 1).
void get_plyr_code(s32 player, s32 pad);
