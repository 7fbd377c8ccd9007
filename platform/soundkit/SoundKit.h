#pragma once
// The sound kit: only its stop, until the kit itself is built.
#include "platform/os/OSTypes.h"

// Stops the kit: no voice plays any more.
void sndQuit();

// How many times the kit was stopped (tests).
u32 soundkit_quit_count();
