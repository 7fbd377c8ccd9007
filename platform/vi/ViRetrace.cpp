#include "platform/vi/ViRetrace.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "platform/os/OSTime.h"

namespace vi {
namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    BOOL black = TRUE;
    const void* xfb = nullptr;
    bool flushed = false;  // a flush since the last retrace
};

std::mutex g_lock;
u32 g_console_format = VI_NTSC;
bool g_paced = false;
VIPresentHook g_hook = nullptr;
VIRetraceListener g_listener = nullptr;
DisplayState g_state{};
Pending g_pending;
Clock::time_point g_deadline{};
bool g_deadline_set = false;

DisplayState first_state() {
    DisplayState s{};
    s.format = g_console_format;
    s.black = TRUE;
    return s;
}

} // namespace

s64 field_ticks(u32 format) { return OS_TIMER_CLOCK / (format == VI_PAL ? 50 : 60); }

void init() {
    std::lock_guard lk(g_lock);
    g_state = first_state();
    g_pending = Pending{};
    g_deadline_set = false;
}

void configure(const GXRenderModeObj& rm) {
    std::lock_guard lk(g_lock);
    g_state.mode = rm;
    g_state.configured = TRUE;
    g_state.format = rm.viTVmode >> 2;
}

void set_next_frame_buffer(const void* fb) {
    std::lock_guard lk(g_lock);
    g_pending.xfb = fb;
}

void set_black(BOOL black) {
    std::lock_guard lk(g_lock);
    g_pending.black = black ? TRUE : FALSE;
}

void flush() {
    std::lock_guard lk(g_lock);
    g_state.black = g_pending.black;
    g_state.xfb = g_pending.xfb;
    g_pending.flushed = true;
    ++g_state.flushes;
}

void wait_for_retrace() {
    bool paced;
    s64 field;
    {
        std::lock_guard lk(g_lock);
        paced = g_paced;
        field = field_ticks(g_state.format);
    }
    u32 fields = 1;
    if (paced) {
        const auto period = std::chrono::nanoseconds(OSTicksToNanoseconds(field));
        const auto now = Clock::now();
        if (!g_deadline_set) {
            g_deadline = now + period;
            g_deadline_set = true;
        }
        if (now < g_deadline) std::this_thread::sleep_until(g_deadline);
        // After a stall (a dragged window, a debugger) the retraces go on from now instead of
        // racing to catch up; the fields missed still count.
        if (now > g_deadline + period) {
            fields += u32((now - g_deadline) / period);
            g_deadline = now + period;
        } else {
            g_deadline += period;
        }
    } else if (OSClockIsManual()) {
        OSClockAdvance(field);
    }

    VIPresentHook hook = nullptr;
    VIRetraceListener listener = nullptr;
    const void* xfb = nullptr;
    BOOL black = FALSE;
    {
        std::lock_guard lk(g_lock);
        g_state.retraces += fields;
        listener = g_listener;
        if (g_pending.flushed) {
            g_pending.flushed = false;
            hook = g_hook;
            xfb = g_state.xfb;
            black = g_state.black;
        }
    }
    if (listener) listener(s64(fields) * field);
    if (hook) hook(xfb, black);
}

u32 tv_format() {
    std::lock_guard lk(g_lock);
    return g_state.format;
}

u32 retrace_count() {
    std::lock_guard lk(g_lock);
    return g_state.retraces;
}

} // namespace vi

void vi_host_set_console_format(u32 format) {
    std::lock_guard lk(vi::g_lock);
    vi::g_console_format = format;
    vi::g_state.format = format;
}

void vi_host_set_paced(bool paced) {
    std::lock_guard lk(vi::g_lock);
    vi::g_paced = paced;
    vi::g_deadline_set = false;
}

void vi_set_present_hook(VIPresentHook hook) {
    std::lock_guard lk(vi::g_lock);
    vi::g_hook = hook;
}

void vi_set_retrace_listener(VIRetraceListener listener) {
    std::lock_guard lk(vi::g_lock);
    vi::g_listener = listener;
}

vi::DisplayState vi_test_display() {
    std::lock_guard lk(vi::g_lock);
    return vi::g_state;
}

void vi_test_reset() {
    std::lock_guard lk(vi::g_lock);
    vi::g_console_format = VI_NTSC;
    vi::g_paced = false;
    vi::g_hook = nullptr;
    vi::g_state = vi::first_state();
    vi::g_pending = vi::Pending{};
    vi::g_deadline_set = false;
}
