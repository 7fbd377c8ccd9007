#pragma once
// The full-screen movie player's threads (the least the reset needs until the player is built).
#include "platform/os/OSThread.h"

// The movie display thread and the codec kit's player thread while a movie plays, else 0.
extern OSThread* gDispThread;
extern OSThread* gPlayerThread;
