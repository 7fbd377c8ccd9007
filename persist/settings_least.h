#pragma once
// The settings words the fight reads, before the settings record holds them: plainly minimal,
// at their defaults.
#include "platform/os/OSTypes.h"

struct fight_settings {
    s32 round_time;        // seconds; below 20 no clock
    s32 rounds_to_win;
    s32 blood_level;       // 0 no finishing moves
    s32 minigame_every;    // matches between mini-games; 11 never
    s32 loading_pic_index; // the next loading picture, written by the fight
};

extern fight_settings gsettings_fight;
