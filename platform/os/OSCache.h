#pragma once
// The CPU data cache. The PC's caches stay coherent with its I/O, so neither call has work to do;
// the game still makes them where the console needs them.
#include "platform/os/OSTypes.h"

void DCFlushRange(void* start, u32 bytes);
void DCInvalidateRange(void* start, u32 bytes);
