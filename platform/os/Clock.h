#pragma once
// The time source behind OSGetTime: real (steady host clock) or manual (set by tests).
#include <chrono>

#include "platform/os/OSTime.h"

namespace os {

OSTime clock_now();
bool clock_is_manual();
// Manual clock: the reading becomes t (alarm machinery only; tests go through OSClock*).
void clock_store_manual(OSTime t);
void clock_store_real();
// The host instant at which the real clock reads t (for timed waits).
std::chrono::steady_clock::time_point clock_real_instant(OSTime t);

}  // namespace os
