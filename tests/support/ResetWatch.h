#pragma once
// Test set-up shared by the suites that drive the reset watch: a manual clock, reset requests
// recorded instead of acted on, and fresh drive, pad and video state.
#include "kernel/gcutils.h"
#include "persist/mcardmsg.h"
#include "platform/dvd/DvdDrive.h"
#include "platform/os/OSReset.h"
#include "platform/os/OSTime.h"
#include "platform/os/ResetButton.h"
#include "platform/pad/PadHost.h"
#include "platform/vi/VI.h"
#include "platform/vi/ViRetrace.h"

// One period of the watch's alarm.
inline constexpr OSTime kResetWatchPeriod = OS_TIMER_CLOCK / 1000 * 16;

// The watch running from a fixed clock, with the button up and no card write under way.
inline void start_test_reset_watch() {
    OSClockSetManual(123456);
    OSResetRecordRequests(true);
    dvd_test_reset();
    pad_test_reset();
    vi_test_reset();
    VIInit();
    f_writing_to_memcard = 0;
    OSResetButtonTestHold(FALSE);
    gc_start_reset_watch();
}

// The watch, the button and the clock back as the other tests expect them.
inline void stop_test_reset_watch() {
    gc_reset_watch_test_clear();
    OSResetButtonTestRelease();
    OSResetRecordRequests(false);
    OSClockUseReal();
}

// One alarm with the button in the given state.
inline void reset_watch_period(BOOL down) {
    OSResetButtonTestHold(down);
    OSClockAdvance(kResetWatchPeriod);
}
