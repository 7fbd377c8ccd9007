/*
 * Chooses who pulls sound from the interface, and can record what the capture side pulls.
 * open_backend tries the audio device when asked to; otherwise, or on failure, the retrace
 * listener pulls frames by elapsed time. g_lock guards the choice, the rate and the record, and is
 * dropped before pull, which takes the interrupt lock and runs the DMA callback. host_shutdown
 * stops the back end first and resets the interface last.
 */
#include "platform/audio/AudioOut.h"

#include <cstdio>
#include <mutex>

#include "platform/host/HostAudio.h"
#include "platform/os/InterruptLock.h"
#include "platform/os/OSTime.h"
#include "platform/vi/ViRetrace.h"

namespace audio {
namespace detail {
void reset_interface(); // AI.cpp
}

namespace {

std::mutex g_lock; // the capture's record and the back end's choice
bool g_want_device = false;
bool g_device = false;
bool g_capture = false;
u32 g_rate = kCaptureRate;
s64 g_ticks = 0;  // time the retrace has reported since the capture opened
u64 g_frames = 0; // frames pulled by the retrace
bool g_recording = false;
std::vector<s16> g_record;

void on_device(void*, s16* samples, int frames) {
    if (frames > 0) pull(samples, static_cast<u32>(frames));
}

void capture(u32 frames, s16* out) {
    if (!frames) return;
    std::vector<s16> block;
    bool keep;
    {
        std::lock_guard lk(g_lock);
        // Copied out so that g_lock is free during pull: the DMA callback may ask for the output
        // rate, which takes g_lock, and one thread cannot lock a std::mutex twice.
        keep = g_recording;
    }
    if (keep && !out) {
        // pull writes nothing without a buffer, so a recording needs one of its own, with two
        // samples per frame.
        block.resize(size_t(frames) * 2);
        out = block.data();
    }
    pull(out, frames);
    if (keep) {
        std::lock_guard lk(g_lock);
        g_record.insert(g_record.end(), out, out + size_t(frames) * 2);
    }
}

// One call per wait for a retrace: the frames of the fields that passed.
void on_retrace(s64 ticks) {
    u32 frames;
    {
        std::lock_guard lk(g_lock);
        if (!g_capture) return;
        g_ticks += ticks;
        // Worked out from the total time, not from each step, so rounding does not add up: with
        // 800 frames pulled and 1601 due, this call pulls 801.
        const u64 due = static_cast<u64>(os::detail::scale(g_ticks, g_rate, OS_TIMER_CLOCK));
        frames = static_cast<u32>(due - g_frames);
        g_frames = due;
    }
    capture(frames, nullptr);
}

} // namespace

void host_use_device(bool device) {
    std::lock_guard lk(g_lock);
    g_want_device = device;
}

void open_backend() {
    bool device;
    {
        std::lock_guard lk(g_lock);
        device = g_want_device;
    }
    if (device) {
        host::AudioFormat format;
        // The callback needs the interrupt lock: never wait for the device while holding it.
        os::InterruptLockYield yield;
        if (host::audio_open(false, on_device, nullptr, &format)) {
            std::lock_guard lk(g_lock);
            g_device = true;
            g_rate = static_cast<u32>(format.rate);
            return;
        }
        std::fprintf(stderr, "audio: no device, sound is mixed but not played\n");
    }
    {
        std::lock_guard lk(g_lock);
        g_capture = true;
        g_rate = kCaptureRate;
        g_ticks = 0;
        g_frames = 0;
    }
    vi_set_retrace_listener(on_retrace);
}

void host_shutdown() {
    bool device;
    {
        std::lock_guard lk(g_lock);
        device = g_device;
        g_device = false;
        g_capture = false;
        g_recording = false;
        g_record.clear();
        g_rate = kCaptureRate;
    }
    if (device) {
        // A running callback may be waiting for the interrupt lock, so closing while holding it
        // would deadlock.
        os::InterruptLockYield yield;
        host::audio_close(); // waits for a running callback
    }
    vi_set_retrace_listener(nullptr);
    detail::reset_interface();
}

bool device_open() {
    std::lock_guard lk(g_lock);
    return g_device;
}

u32 output_rate() {
    std::lock_guard lk(g_lock);
    return g_rate;
}

void capture_pull(u32 frames, s16* out) {
    capture(frames, out);
}

void capture_record(bool on) {
    std::lock_guard lk(g_lock);
    g_recording = on;
    if (!on) g_record.clear();
}

std::vector<s16> capture_take() {
    std::lock_guard lk(g_lock);
    std::vector<s16> out;
    // Recording goes on after the swap, so the next take returns only what came after this one.
    out.swap(g_record);
    return out;
}

} // namespace audio
