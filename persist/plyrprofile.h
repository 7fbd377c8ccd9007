#pragma once
// The players' profiles and the profile boot screen.
#include "platform/os/OSTypes.h"

struct player_profile {
    s32 card_slot; // -1 for none
    s32 device;    // -1 for none
};

extern player_profile player_profiles[2];

// Both profiles to default, with no card slot and no device.
void init_player_profiles();

// The first top process (profile boot screen). Until profiles can be chosen it shows a plain
// screen and waits.
f32 p_player_profile_boot_screen_entry_point();
