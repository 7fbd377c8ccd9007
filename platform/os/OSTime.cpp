/*
 * Reads the clock directly but moves it through the alarm queue, so that due alarms fire.
 */
#include "platform/os/OSTime.h"

#include "platform/os/AlarmQueue.h"
#include "platform/os/Clock.h"

OSTime OSGetTime() { return os::clock_now(); }
OSTick OSGetTick() { return static_cast<OSTick>(os::clock_now()); }

void OSClockSetManual(OSTime now) { os::alarm_clock_set(now); }

void OSClockAdvance(OSTime ticks) {
  // A negative step, or a clock in real time, changes nothing.
  if (!os::clock_is_manual() || ticks < 0) return;
  os::alarm_clock_set(os::clock_now() + ticks);
}

void OSClockUseReal() { os::alarm_clock_real(); }
bool OSClockIsManual() { return os::clock_is_manual(); }
