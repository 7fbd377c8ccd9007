#include "platform/soundkit/SoundKit.h"

#include <atomic>

namespace {
std::atomic<u32> g_quits{0};
}

// Nothing plays yet: stopping only notes that sound has stopped.
void sndQuit() { g_quits.fetch_add(1, std::memory_order_relaxed); }

u32 soundkit_quit_count() { return g_quits.load(std::memory_order_relaxed); }
