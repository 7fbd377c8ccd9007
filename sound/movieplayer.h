#pragma once
// The full-screen movie player.
#include "platform/os/OSThread.h"
#include "platform/os/OSTypes.h"

// 1 while a full-screen movie is being played, else 0.
s32 is_movie_playing();

// The movie display thread and the codec kit's player thread while a movie plays, else 0.
extern OSThread* gDispThread;
extern OSThread* gPlayerThread;
