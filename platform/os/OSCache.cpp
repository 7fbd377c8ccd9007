/*
 * Reports the ranges given to the cache calls to one registered listener, as memory that may have
 * changed. Flush, store and invalidate are treated alike.
 */
#include "platform/os/OSCache.h"

#include <atomic>

namespace os {
namespace {
std::atomic<MemoryWriteListener> g_listener{nullptr};
} // namespace

void set_memory_write_listener(MemoryWriteListener listener) {
    g_listener.store(listener);
}

void note_memory_written(const void* start, u32 bytes) {
    if (!start || !bytes) return;
    // Loaded once into a local, so the pointer tested is the pointer called even if the listener
    // is replaced meanwhile.
    if (MemoryWriteListener l = g_listener.load(std::memory_order_acquire)) l(start, bytes);
}
} // namespace os

void DCFlushRange(void* start, u32 bytes) {
    os::note_memory_written(start, bytes);
}
void DCStoreRange(void* start, u32 bytes) {
    os::note_memory_written(start, bytes);
}
void DCInvalidateRange(void* start, u32 bytes) {
    os::note_memory_written(start, bytes);
}
