#pragma once
// The full-screen movie player.
#include "platform/os/OSTypes.h"

// 1 while a full-screen movie is being played, else 0.
s32 is_movie_playing();
