/*
 * Gives the time from the steady host clock plus an offset, or from a stored value while gManual
 * is set. Leaving manual mode recomputes the offset, which clock_real_instant also uses to turn a
 * reading back into a host instant.
 */
#include "platform/os/Clock.h"

#include <atomic>

namespace os {
namespace {

using Steady = std::chrono::steady_clock;

const Steady::time_point gStart = Steady::now();
std::atomic<bool> gManual{false};
std::atomic<OSTime> gManualNow{0};
// Real reading = offset + ticks elapsed since gStart; the offset keeps the clock continuous
// when it leaves manual mode.
std::atomic<OSTime> gRealOffset{0};

OSTime real_now() {
  s64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - gStart).count();
  return gRealOffset.load(std::memory_order_relaxed) + OSNanosecondsToTicks(ns);
}

}  // namespace

OSTime clock_now() {
  if (gManual.load(std::memory_order_acquire)) return gManualNow.load(std::memory_order_acquire);
  return real_now();
}

bool clock_is_manual() { return gManual.load(std::memory_order_acquire); }

void clock_store_manual(OSTime t) {
  // The value goes in before the flag, so a thread that sees manual mode set here also sees this
  // t.
  gManualNow.store(t, std::memory_order_release);
  gManual.store(true, std::memory_order_release);
}

void clock_store_real() {
  if (!gManual.load(std::memory_order_acquire)) return;
  OSTime now = gManualNow.load(std::memory_order_acquire);
  // real_now() adds the offset, so it must be zero while the new one is worked out.
  gRealOffset.store(0, std::memory_order_relaxed);
  gRealOffset.store(now - real_now(), std::memory_order_relaxed);
  gManual.store(false, std::memory_order_release);
}

Steady::time_point clock_real_instant(OSTime t) {
  OSTime since = t - gRealOffset.load(std::memory_order_relaxed);
  // Readings from before gStart map to gStart itself, an instant already past.
  if (since < 0) since = 0;
  return gStart + std::chrono::nanoseconds(OSTicksToNanoseconds(since));
}

}  // namespace os
