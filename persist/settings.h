#pragma once
// The game settings.
#include "platform/os/OSTypes.h"

struct game_settings {
    s32 device; // the storage device they came from, -1 for none
};

extern game_settings gsettings;

// The settings to their defaults, with no device.
void init_gsettings();
