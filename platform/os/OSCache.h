#pragma once
// The CPU data cache. The PC's caches stay coherent with its I/O, so there is nothing to write
// back; the calls still mark where the game hands memory to a device, which is when anything
// derived from those bytes (the graphics layer's decoded geometry) must be made again.
#include "platform/os/OSTypes.h"

void DCFlushRange(void* start, u32 bytes);
void DCStoreRange(void* start, u32 bytes);
void DCInvalidateRange(void* start, u32 bytes);

namespace os {
// Told of every range flushed, stored or invalidated, and of memory the platform's devices write
// (disc reads); may be called on any thread. One listener; 0 removes it.
using MemoryWriteListener = void (*)(const void* start, u32 bytes);
void set_memory_write_listener(MemoryWriteListener listener);
void note_memory_written(const void* start, u32 bytes);
} // namespace os
