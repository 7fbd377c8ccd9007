#include "platform/vi/ViRetrace.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/os/OSThread.h"
#include "platform/os/OSTime.h"
#include "platform/os/ThreadHost.h"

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
Clock::time_point g_deadline{};  // paced: the clock's start
bool g_deadline_set = false;
u64 g_clock_fields = 0;  // paced: the fields counted since the clock's start
VIRetraceGate g_gate = nullptr;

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

namespace {

// Headless bookkeeping of the threads other than the main one. A retrace wakes every thread
// waiting for it (the sleepers), which then count as awake until they wait again; the main
// thread's next retrace waits until none is awake, so every thread sees every retrace in the
// same order on every run.
thread_local u32 t_awake_epoch = 0;  // the retrace epoch it was woken in; 0: not counted awake
u32 g_sleepers = 0;
u32 g_awake = 0;
u32 g_epoch = 1;
std::condition_variable g_retraced;

// A follower stuck elsewhere (ended, or waiting on something else) holds the retraces this
// long at most; it is then forgotten until it waits again.
constexpr auto kFollowerGrace = std::chrono::seconds(1);
// A follower's wait ends after this long without a retrace (a headless main thread that
// stopped waiting, e.g. to tear down the thread): callers compare the retrace count.
constexpr auto kFollowerWait = std::chrono::milliseconds(100);

// A thread that ends while counted awake holds the retraces no longer.
struct FollowerExit {
    ~FollowerExit() {
        std::lock_guard lk(g_lock);
        if (t_awake_epoch == g_epoch && g_awake > 0 && --g_awake == 0) g_retraced.notify_all();
        t_awake_epoch = 0;
    }
};
thread_local FollowerExit t_follower_exit;

void fall_asleep() {
    (void)&t_follower_exit;  // made on first use, undone when the thread ends
    if (t_awake_epoch == g_epoch && g_awake > 0) {
        --g_awake;
        if (g_awake == 0) g_retraced.notify_all();
    }
    t_awake_epoch = 0;
    ++g_sleepers;
}

// Headless: the main thread's retrace wakes the sleepers, who now count as awake.
void wake_sleepers() {
    ++g_epoch;
    g_awake = g_sleepers;
    g_sleepers = 0;
}

// Advances the shared counter by the fields that passed and tells the listener; called by the
// thread that sees the retrace first.
void count_fields(std::unique_lock<std::mutex>& lk, u32 fields, s64 field) {
    g_state.retraces += fields;
    VIRetraceListener listener = g_listener;
    g_retraced.notify_all();
    lk.unlock();
    if (listener) listener(s64(fields) * field);
    lk.lock();
}

// Paced: the field boundaries since the clock's start, in real time.
u64 fields_elapsed(Clock::time_point now, Clock::duration period) {
    return now < g_deadline ? 0 : u64((now - g_deadline) / period);
}

void wait_paced(std::unique_lock<std::mutex>& lk, s64 field) {
    const auto period = std::chrono::nanoseconds(OSTicksToNanoseconds(field));
    if (!g_deadline_set) {
        // g_deadline is the clock's start; field n ends at start + (n + 1) periods.
        g_deadline = Clock::now();
        g_deadline_set = true;
        g_clock_fields = 0;
    }
    // After a stall (a dragged window, a debugger) the retraces go on from now instead of racing
    // to catch up; the fields missed still count.
    const auto start = g_deadline;
    const u64 target = fields_elapsed(Clock::now(), period) + 1;
    lk.unlock();
    std::this_thread::sleep_until(start + period * target);
    lk.lock();
    if (!g_deadline_set || g_deadline != start) return;  // the pacing was reset meanwhile
    const u64 passed = fields_elapsed(Clock::now(), period);
    if (passed > g_clock_fields) {
        const u32 fields = u32(passed - g_clock_fields);
        g_clock_fields = passed;
        count_fields(lk, fields, field);
    }
}

} // namespace

void wait_for_retrace() {
    std::unique_lock lk(g_lock);
    const bool main = os::thread_is_main();
    const s64 field = field_ticks(g_state.format);
    const u32 seen = g_state.retraces;
    if (!main && !g_paced) fall_asleep();
    if (g_paced) {
        wait_paced(lk, field);
    } else if (main) {
        if (!g_retraced.wait_for(lk, kFollowerGrace, [] { return g_awake == 0; })) {
            g_awake = 0;
            ++g_epoch;
        }
        VIRetraceGate gate = g_gate;
        if (gate) {
            const u32 next = g_state.retraces + 1;
            lk.unlock();
            gate(next);
            lk.lock();
        }
        if (OSClockIsManual()) OSClockAdvance(field);
        wake_sleepers();
        count_fields(lk, 1, field);
    } else {
        // Headless the main thread makes the retraces; suspend and cancel requests are
        // honoured while waiting for one.
        const auto until = Clock::now() + kFollowerWait;
        u32 awaited = seen;
        while (g_state.retraces == awaited && Clock::now() < until) {
            g_retraced.wait_for(lk, std::chrono::milliseconds(5));
            if (g_state.retraces != awaited) break;
            OSThread* self = OSGetCurrentThread();
            if (!self || !OSIsThreadSuspended(self)) continue;
            // Suspended, it holds no retrace; resumed, it waits for the next one afresh.
            if (g_sleepers > 0) --g_sleepers;
            lk.unlock();
            os::thread_checkpoint();
            lk.lock();
            ++g_sleepers;
            awaited = g_state.retraces;
        }
        if (g_state.retraces == awaited) {
            if (g_sleepers > 0) --g_sleepers;  // no retrace came: it leaves uncounted
        } else {
            t_awake_epoch = g_epoch;  // counted awake by the retrace that woke it
        }
    }
    if (!main) return;
    // The picture is presented on the main thread, which owns the graphics context.
    if (g_pending.flushed) {
        g_pending.flushed = false;
        VIPresentHook hook = g_hook;
        const void* xfb = g_state.xfb;
        const BOOL black = g_state.black;
        lk.unlock();
        if (hook) hook(xfb, black);
    }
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

void vi_set_retrace_gate(VIRetraceGate gate) {
    std::lock_guard lk(vi::g_lock);
    vi::g_gate = gate;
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
    vi::g_gate = nullptr;
    vi::g_awake = 0;
    vi::g_sleepers = 0;
    ++vi::g_epoch;
    vi::g_state = vi::first_state();
    vi::g_pending = vi::Pending{};
    vi::g_deadline_set = false;
}
