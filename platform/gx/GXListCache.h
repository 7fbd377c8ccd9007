#pragma once
// Display lists drawn from GL buffers decoded once: the vertices of a list under one vertex set-up
// (descriptor, formats, and the arrays it indexes) are decoded and uploaded at its first call,
// each distinct vertex once, and drawn indexed at every later call.
//
// The decoded data is dropped when the bytes it came from are written: a list recorded again at
// the same address (the display-list writer says so), or any range handed to a device with
// DCFlushRange / DCStoreRange / DCInvalidateRange, or written by the disc. That is the console's
// own contract: the graphics processor reads lists and arrays from memory, so the CPU's writes
// are only seen after such a flush. A write into an indexed array only re-decodes the vertices
// (into the same buffers); a write into the list's bytes rebuilds it.
#include "platform/os/OSTypes.h"

namespace gx {

// Draws a display list; false when it is damaged (nothing is drawn).
bool list_cache_draw(const u8* list, u32 size);
// Bytes written in memory: anything decoded from them is made again at its next use. Any thread.
void list_cache_note_written(const void* start, u32 bytes);
// Once per frame: lists not drawn for a while are forgotten.
void list_cache_end_frame();
void list_cache_shutdown(); // GL context still current

struct ListCacheStats {
    u32 entries;
    u64 builds;    // lists parsed, decoded and uploaded
    u64 redecodes; // arrays written: vertices decoded again into the same buffers
    u64 hits;      // calls drawn from the buffers as they were
};
ListCacheStats list_cache_stats();

} // namespace gx
