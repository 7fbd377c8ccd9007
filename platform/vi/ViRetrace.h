#pragma once
// The machinery behind VI: the display state that VIFlush commits, and the retraces.
//
// There is one retrace counter, which every waiting thread shares; each retrace is counted
// once, however many threads wait for it.
//
// In a window the retraces come at the field rate of the current TV format in real time (50 Hz
// for PAL, 60 Hz for the others), from the clock, and VIWaitForRetrace sleeps until the next
// one. Headless runs are not paced: the main thread's wait makes the next retrace at once (when
// the OS clock is manual it moves forward by one field, so time and every alarm follow the
// frames exactly) and wakes every thread waiting for it. It first waits until the threads it
// woke at the last retrace wait again (or 1 s has passed), so that runs are tick for tick
// identical. A headless wait on another thread ends at the next retrace, or after 100 ms
// without one.
//
// At each retrace that follows a flush the present hook is called, on the main thread, with the
// frame buffer to show and whether the picture is black; the graphics side registers it. Without
// one nothing is shown.
#include "platform/vi/VI.h"

using VIPresentHook = void (*)(const void* xfb, BOOL black);
// Told once for every retrace, by the thread that counts it, how much time in time-base ticks
// the fields that passed stand for (the audio capture follows the retraces with it).
using VIRetraceListener = void (*)(s64 ticks);
// Headless: called by the main thread before it makes retrace number next; it may wait for
// whatever that retrace must find ready (a movie's next due picture).
using VIRetraceGate = void (*)(u32 next);

namespace vi {

struct DisplayState {
    u32 format;            // the current TV format
    BOOL black;            // as committed by the last flush
    BOOL configured;       // a mode has been configured
    GXRenderModeObj mode;  // the mode last configured
    const void* xfb;       // the frame buffer shown (committed)
    u32 retraces;
    u32 flushes;
};

void init();
void configure(const GXRenderModeObj& rm);
void set_next_frame_buffer(const void* fb);
void set_black(BOOL black);
void flush();
void wait_for_retrace();
u32 tv_format();
u32 retrace_count();

// Field period, in time-base ticks, of a TV format.
s64 field_ticks(u32 format);

}  // namespace vi

// Host: the console's TV format (VI_NTSC by default), read by VIInit.
void vi_host_set_console_format(u32 format);
// Host: real-time pacing (a window) or none (headless; the default).
void vi_host_set_paced(bool paced);
void vi_set_present_hook(VIPresentHook hook);
void vi_set_retrace_listener(VIRetraceListener listener);
void vi_set_retrace_gate(VIRetraceGate gate);

// Tests.
vi::DisplayState vi_test_display();
void vi_test_reset();  // back to the state before VIInit, console format NTSC, not paced, no hook
