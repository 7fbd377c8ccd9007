/*
 * Holds the drive's state in two atomics that the rest of the disc code shares. The read paths set
 * the status to fatal when a read fails, and nothing here sets it back except the test functions.
 */
#include "platform/dvd/DvdDrive.h"

#include <atomic>

#include "platform/dvd/DVD.h"

namespace dvd {
namespace {
std::atomic<bool> g_initialised{false};
std::atomic<s32> g_status{DVD_STATE_END};
} // namespace

void drive_init() { g_initialised.store(true, std::memory_order_relaxed); }
bool drive_initialised() { return g_initialised.load(std::memory_order_relaxed); }
s32 drive_status() { return g_status.load(std::memory_order_acquire); }

bool drive_has_disc() {
    const s32 s = drive_status();
    // A wrong disc or a retry still counts as a disc here, although drive_in_error stops reads in
    // both states.
    return s != DVD_STATE_NO_DISK && s != DVD_STATE_COVER_OPEN && s != DVD_STATE_FATAL_ERROR;
}

bool drive_in_error(s32 status) {
    return status == DVD_STATE_FATAL_ERROR || status == DVD_STATE_NO_DISK ||
           status == DVD_STATE_COVER_OPEN || status == DVD_STATE_WRONG_DISK ||
           status == DVD_STATE_RETRY;
}

void drive_set_status(s32 status) { g_status.store(status, std::memory_order_release); }

} // namespace dvd

void dvd_test_set_drive_status(s32 status) { dvd::drive_set_status(status); }

void dvd_test_reset() {
    dvd::g_status.store(DVD_STATE_END, std::memory_order_release);
    dvd::g_initialised.store(false, std::memory_order_relaxed);
}
