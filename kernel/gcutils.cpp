/*
 * Carries a press of the reset button from a periodic alarm through a helper thread to an orderly
 * exit, and wraps video position, paths, clocks and interrupts for the game. The alarm, the reset
 * thread and the game's threads share one atomic stage that moves forward from none to started,
 * requested and left, while gp_mutex keeps drawing and the reset apart. gc_start_reset_watch must
 * run before the render pipe is grabbed, since it initialises that mutex. The display offsets pass
 * through adjust_display_offset, which also applies them to the video mode.
 */
#include "kernel/gcutils.h"

#include <atomic>
#include <cstring>

#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "platform/card/CardFolder.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/kit3d/RwGameCubeVideo.h"
#include "platform/os/OSReport.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSSettings.h"
#include "platform/os/OSTime.h"
#include "platform/os/OSInterrupt.h"
#include "platform/soundkit/SoundKit.h"
#include "platform/vi/VI.h"
#include "sound/movieplayer.h"
#include "sound/sound.h"

OSMutex gp_mutex;
OSThread reset_thread;
OSAlarm reset_watch_alarm;
u32 reset_watch_is_running = 0;
OSThread* game_main_thread = nullptr;

s32 display_offset_x = 0;
s32 display_offset_y = 0;
s32 display_offset_save_x = 0;
s32 display_offset_save_y = 0;

u32 irqCounter = 0;
BOOL irqState = FALSE;

namespace {

alignas(16) u8 reset_handler_stack[RESET_HANDLER_STACK_SIZE];

// The watch's latches: each only goes from 0 to 1. Touched by the alarm alone.
u32 reset_pressed = 0;
u32 reset_must = 0;

// How far the reset has come.
enum : s32 { RESET_NONE, RESET_STARTED, RESET_REQUESTED, RESET_LEFT };
std::atomic<s32> reset_stage{RESET_NONE};
// Written before the stage becomes RESET_REQUESTED with release order, so a thread that reads that
// stage with acquire sees the right kind.
std::atomic<s32> reset_kind{OS_RESET_RESTART};

// Render-pipe grabs of the calling thread.
thread_local s32 pipe_depth = 0;

constexpr OSTime watch_period() { return OSTime(OS_TIMER_CLOCK / 1000 * 16) & ~OSTime(15); }

void* reset_thread_main(void*) {
    do_gamecube_reset();
    return nullptr;
}

// The game's flag spans a whole save with its messages; the card library's covers each write
// of a card's files, whoever makes it.
bool card_write_under_way() {
    // The flag is a plain u32 that the alarm reads while other code may write it, hence the atomic
    // view.
    return std::atomic_ref<u32>(f_writing_to_memcard).load(std::memory_order_relaxed) != 0 ||
           card::write_under_way();
}

// Takes 64 bits so that the sum of offset and step cannot wrap before it is limited.
s32 clamp_offset(s64 v) {
    if (v < -DISPLAY_OFFSET_LIMIT) return -DISPLAY_OFFSET_LIMIT;
    if (v > DISPLAY_OFFSET_LIMIT) return DISPLAY_OFFSET_LIMIT;
    return s32(v);
}

// The result stays empty with ok 0 for a null name or one that is too long. With the 6-character
// head "artgc/", a 113-character name gives 119 and fits; 114 gives 120 and is refused, as the
// terminator needs the last byte.
qx_path build_path(const char* head, const char* name, const char* tail, bool slashes) {
    qx_path path{};
    if (!name) return path;
    const size_t hl = std::strlen(head), nl = std::strlen(name), tl = std::strlen(tail);
    if (hl + nl + tl >= PATHNAME_BUFFER_SIZE) {
        OSReport("Path too long (%zu characters, at most %u): %s%s%s\n", hl + nl + tl,
                 PATHNAME_BUFFER_SIZE - 1, head, name, tail);
        return path;
    }
    std::memcpy(path.text, head, hl);
    std::memcpy(path.text + hl, name, nl);
    // The extra byte copies the tail's terminator, which ends the path even when the tail is
    // empty.
    std::memcpy(path.text + hl + nl, tail, tl + 1);
    if (slashes) {
        for (size_t i = hl; i < hl + nl; ++i)
            if (path.text[i] == '\\') path.text[i] = '/';
    }
    path.ok = 1;
    return path;
}

} // namespace

void gc_start_reset_watch() {
    if (reset_watch_is_running) return;
    OSInitMutex(&gp_mutex);
    game_main_thread = OSGetCurrentThread();
    // The thread stays suspended until reset_watch resumes it. The stack argument is the upper end
    // of the array because the stack grows downward.
    OSCreateThread(&reset_thread, reset_thread_main, nullptr,
                   reset_handler_stack + RESET_HANDLER_STACK_SIZE, RESET_HANDLER_STACK_SIZE,
                   OS_PRIORITY_MIN, OS_THREAD_ATTR_DETACH);
    OSCreateAlarm(&reset_watch_alarm);
    // Armed last: the alarm may fire at once and needs the thread to exist.
    OSSetPeriodicAlarm(&reset_watch_alarm, OSGetTime(), watch_period(), reset_watch);
    reset_watch_is_running = 1;
}

void reset_watch(OSAlarm*) {
    const BOOL down = OSGetResetButtonState();
    if (down) reset_pressed = 1;
    // Both latches hold, so a release seen during a card write is not lost: the reset starts on
    // the first tick after the write ends.
    if (reset_pressed && !down) reset_must = 1;
    if (!reset_must || card_write_under_way()) return;
    s32 none = RESET_NONE;
    // The exchange succeeds only from RESET_NONE, so later ticks cannot resume the thread again.
    if (reset_stage.compare_exchange_strong(none, RESET_STARTED)) OSResumeThread(&reset_thread);
}

void do_gamecube_reset() {
    OSLockMutex(&gp_mutex);  // never released: nothing is drawn any more
    const BOOL disc = DVDCheckDisk();
    if (gDispThread) {
        OSCancelThread(gDispThread);
        gDispThread = nullptr;
    }
    if (gPlayerThread) {
        OSCancelThread(gPlayerThread);
        gPlayerThread = nullptr;
    }
    // The main thread is not cancelled from here: the request makes it leave.
    game_main_thread = nullptr;
    reset_kind.store(disc ? OS_RESET_RESTART : OS_RESET_HOTRESET, std::memory_order_relaxed);
    reset_stage.store(RESET_REQUESTED, std::memory_order_release);
    OSCancelThread(OSGetCurrentThread());
}

s32 check_gc_reset() {
    s32 stage = reset_stage.load(std::memory_order_acquire);
    if (stage == RESET_NONE) return 0;
    if (stage == RESET_STARTED) {
        // Waiting here would deadlock: the reset thread needs the mutex this thread holds before
        // it can post the request.
        if (pipe_depth > 0) return 0;
        while ((stage = reset_stage.load(std::memory_order_acquire)) == RESET_STARTED) OSYieldThread();
    }
    return 1;
}

void handle_reset_switch() {
    // check_gc_reset also answers 1 after RESET_LEFT, so the stage is tested again to keep the
    // exit from running twice.
    if (check_gc_reset() && reset_stage.load(std::memory_order_acquire) == RESET_REQUESTED)
        gc_reset_leave();
}

void gc_reset_leave() {
    if (reset_stage.load(std::memory_order_acquire) != RESET_REQUESTED) return;
    GXDrawDone();
    GXAbortFrame();
    GXDrawDone();
    VISetBlack(TRUE);
    VIFlush();
    VIWaitForRetrace();
    if (reset_watch_is_running) OSCancelAlarm(&reset_watch_alarm);
    for (s32 port = 0; port < 4; ++port) turn_rumble_off(port);
    if (msi) sndQuit();
    // Set before the reset call, so that if the call returns, the pipe grab and the reset checks
    // see that the exit is done.
    reset_stage.store(RESET_LEFT, std::memory_order_release);
    OSResetSystem(reset_kind.load(std::memory_order_relaxed), 0, FALSE);
}

void gc_grab_renderpipe() {
    for (;;) {
        handle_reset_switch();
        // Only a test that records resets comes back from the reset path: it gets no pipe.
        if (reset_stage.load(std::memory_order_acquire) == RESET_LEFT) return;
        // Tries rather than blocks: the reset thread never unlocks the mutex, so a blocked thread
        // would never reach the reset check at the top of the loop.
        if (OSTryLockMutex(&gp_mutex)) {
            ++pipe_depth;
            return;
        }
        OSYieldThread();
    }
}

void gc_release_renderpipe() {
    // A grab that came back without the pipe leaves the depth at 0, so its matching release must
    // not unlock.
    if (pipe_depth == 0) return;
    --pipe_depth;
    OSUnlockMutex(&gp_mutex);
}

// Holds one saved position only: a second start before gc_movie_end would save the zeroed offsets.
void gc_movie_start() {
    display_offset_save_x = display_offset_x;
    display_offset_save_y = display_offset_y;
    adjust_display_offset(0, 0, 1);
}

void gc_movie_end() {
    display_offset_x = display_offset_save_x;
    display_offset_y = display_offset_save_y;
    // A step of zero changes nothing and just sends the restored offsets to the video hardware.
    adjust_display_offset(0, 0, 0);
}

void adjust_display_offset(s32 dx, s32 dy, s32 reset) {
    if (reset) {
        display_offset_x = 0;
        display_offset_y = 0;
    } else {
        // From 10, a step of 5 gives 15 and is held at 12.
        display_offset_x = clamp_offset(s64(display_offset_x) + dx);
        display_offset_y = clamp_offset(s64(display_offset_y) + dy);
    }
    GXRenderModeObj* rm = RwGameCubeGetCurrentRenderMode();
    if (!rm) return;
    // With offsets limited to 12 either way, the origin stays within 18 to 42 for PAL and 28 to 52
    // otherwise, so it never goes negative.
    rm->viXOrigin = u16((is_pal_mode() ? 30 : 40) + display_offset_x);
    rm->viYOrigin = u16(s16(display_offset_y));  // read back as signed
    VIConfigure(rm);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
}

// The 60 Hz European format counts as PAL in is_pal_mode but still gives 60 here.
s32 refresh_rate() { return VIGetTvFormat() == VI_PAL ? 50 : 60; }

s32 is_pal_mode() {
    const u32 format = VIGetTvFormat();
    return format == VI_PAL || format == VI_EURGB60 ? 1 : 0;
}

qx_path pathname_create(const char* name, s32 prefix) {
    return build_path(prefix ? "artgc/" : "", name, "", true);
}

// Backslashes in the name are kept, unlike in pathname_create.
qx_path movie_path_create(const char* name) { return build_path("/moviesgc/", name, ".h4m", false); }

// The 32-bit result wraps after about 71 minutes, the millisecond one after about 49 days;
// unsigned differences stay right across one wrap.
u32 debug_get_usec_timer() { return u32(OSTicksToMicroseconds(OSGetTime())); }
u32 debug_get_msec_timer() { return u32(OSTicksToMilliseconds(OSGetTime())); }

// Reverses the bytes of each word in place: 0x11223344 becomes 0x44332211. A second pass undoes
// it.
void buf32_convert_endian(u32* words, s32 count) {
    for (s32 i = 0; i < count; ++i) {
        const u32 w = words[i];
        words[i] = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
}

// The results follow the column order of the text tables: English, Spanish, German, French,
// Italian. Other languages fall back to English.
u32 get_platform_language_setting() {
    switch (OSGetLanguage() & 0xFF) {
    case OS_LANG_ENGLISH: return 0;
    case OS_LANG_GERMAN: return 2;
    case OS_LANG_FRENCH: return 3;
    case OS_LANG_SPANISH: return 1;
    case OS_LANG_ITALIAN: return 4;
    default: return 0;
    }
}

// Interrupts are disabled first, so the counter is only ever touched under the interrupt lock:
// another thread's guard can never be mistaken for this one's.
void disableIRQ() {
    const BOOL level = OSDisableInterrupts();
    // Only the outermost guard saves the level; a nested one would save "disabled" and leave
    // interrupts off for good.
    if (irqCounter == 0) irqState = level;
    ++irqCounter;
}

void enableIRQ() {
    const BOOL level = OSDisableInterrupts();
    if (level || irqCounter == 0) {  // no guard of this thread is open
        OSRestoreInterrupts(level);
        return;
    }
    // Closing an inner guard leaves interrupts disabled; the last one brings back the level found
    // by the first.
    if (--irqCounter == 0) OSRestoreInterrupts(irqState);
}

void gc_reset_watch_test_clear() {
    if (reset_watch_is_running) OSCancelAlarm(&reset_watch_alarm);
    if (reset_thread.state != 0) {
        // A thread that was never resumed would not end by itself, so it is cancelled before the
        // wait. One already started runs to its end, which needs the render pipe free.
        if (reset_stage.load(std::memory_order_acquire) == RESET_NONE) OSCancelThread(&reset_thread);
        while (!OSIsThreadTerminated(&reset_thread)) OSYieldThread();
    }
    reset_thread = OSThread{};
    reset_watch_is_running = 0;
    reset_pressed = 0;
    reset_must = 0;
    reset_stage.store(RESET_NONE, std::memory_order_release);
    reset_kind.store(OS_RESET_RESTART, std::memory_order_relaxed);
    game_main_thread = nullptr;
    pipe_depth = 0;
    // A finished reset thread leaves the mutex locked, so it is made anew.
    OSInitMutex(&gp_mutex);
}
