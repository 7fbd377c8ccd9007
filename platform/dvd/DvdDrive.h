#pragma once
// The drive's state on a PC. The built-in or given disc folder is always in the drive, so the
// state is idle unless a test sets another (no disc, cover open, wrong disc, fatal error, ...).
// Any thread may read it.
#include "platform/os/OSTypes.h"

namespace dvd {
void drive_init();
bool drive_initialised();
s32 drive_status();
bool drive_has_disc();
// A state in which the drive reads nothing (fatal, no disc, cover open, wrong disc, retry).
bool drive_in_error(s32 status);
// The drive enters a state of its own (a host read error makes it fatal).
void drive_set_status(s32 status);
}  // namespace dvd

// Test seam: the state the drive reports from now on; dvd_test_reset goes back to idle with a
// disc and the library not started.
void dvd_test_set_drive_status(s32 status);
void dvd_test_reset();
