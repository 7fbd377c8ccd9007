#pragma once
// The solo-form demonstrations' music before the demonstrations exist, plainly minimal: no
// demonstration has music of its own.
#include "platform/os/OSTypes.h"

// The running demonstration's music bank, -1 for none.
s32 kata_get_music_bank();
// The running demonstration's music sound, negative for none.
s32 kata_get_music_sound();
// What kata_get_music_sound gives until the demonstrations set their own.
extern s32 kata_music_sound;
