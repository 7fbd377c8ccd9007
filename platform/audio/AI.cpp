/*
 * Feeds stereo 16-bit sound from the game's blocks to whichever back end asks for frames. One
 * block plays while at most one more waits: pull copies from the playing block, moves the waiting
 * one up when it runs out, and runs the DMA callback when none waits. AIInit opens the back end,
 * and pull gives silence until AIStartDMA. The state is one structure, guarded by the interrupt
 * lock.
 */
#include "platform/audio/AI.h"

#include <algorithm>
#include <cstring>

#include "platform/audio/AudioOut.h"
#include "platform/audio/CallTrace.h"
#include "platform/os/InterruptLock.h"

namespace {

struct Interface {
    bool initialised = false;
    bool started = false;
    AIDCallback callback = nullptr;
    const u8* current = nullptr;
    u32 current_bytes = 0;
    const u8* next = nullptr;
    u32 next_bytes = 0;
};

// Guarded by the interrupt lock.
Interface g_ai;

constexpr u32 kFrameBytes = 2 * sizeof(s16);

using Disabled = os::InterruptLockScope;

void run_callback() {
    if (g_ai.started && g_ai.callback) g_ai.callback();
}

} // namespace

void AIInit(u8* stack) {
    audio::call_trace("AIInit(%s)", stack ? "stack" : "NULL");
    {
        Disabled off;
        if (g_ai.initialised) return;
        // The reset also drops a callback or block handed over before the first AIInit.
        g_ai = Interface{};
        g_ai.initialised = true;
    }
    audio::open_backend();
}

BOOL AICheckInit() {
    Disabled off;
    return g_ai.initialised ? TRUE : FALSE;
}

AIDCallback AIRegisterDMACallback(AIDCallback callback) {
    audio::call_trace("AIRegisterDMACallback()");
    Disabled off;
    const AIDCallback old = g_ai.callback;
    g_ai.callback = callback;
    return old;
}

void AIInitDMA(const void* block, u32 bytes) {
    Disabled off;
    g_ai.next = static_cast<const u8*>(block);
    // Cut to whole 4-byte frames: 4099 bytes become 4096. A null block counts as none waiting.
    g_ai.next_bytes = block ? bytes - bytes % kFrameBytes : 0;
}

void AIStartDMA() {
    Disabled off;
    g_ai.started = true;
}

void AIStopDMA() {
    Disabled off;
    g_ai.started = false;
    g_ai.current = g_ai.next = nullptr;
    g_ai.current_bytes = g_ai.next_bytes = 0;
}

u32 AIGetDSPSampleRate() {
    return audio::output_rate();
}

namespace audio {

void pull(s16* out, u32 frames) {
    Disabled off;
    u8* to = reinterpret_cast<u8*>(out);
    u32 left = frames * kFrameBytes;
    while (left) {
        if (g_ai.current_bytes == 0) {
            // The interrupt: the handler makes the next block just before it plays, so what
            // the game does between two blocks is heard from the next one on.
            if (g_ai.next_bytes == 0) run_callback();
            // The callback may hand over nothing or stop the output, so both are tested after it;
            // what is left becomes silence.
            if (g_ai.next_bytes == 0 || !g_ai.started) break;
            g_ai.current = g_ai.next;
            g_ai.current_bytes = g_ai.next_bytes;
            g_ai.next_bytes = 0;
        }
        const u32 n = std::min(left, g_ai.current_bytes);
        // Without an output buffer the block is still used up, so playback moves on as if it were
        // heard.
        if (to) {
            std::memcpy(to, g_ai.current, n);
            to += n;
        }
        g_ai.current += n;
        g_ai.current_bytes -= n;
        left -= n;
    }
    if (to && left) std::memset(to, 0, left);
}

namespace detail {
void reset_interface() {
    Disabled off;
    g_ai = Interface{};
}
} // namespace detail

} // namespace audio
