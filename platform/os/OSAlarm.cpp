/*
 * Turns relative and periodic settings into an absolute first firing time and hands them to the
 * alarm queue.
 */
#include "platform/os/OSAlarm.h"

#include "platform/os/AlarmQueue.h"

void OSCreateAlarm(OSAlarm* alarm) { *alarm = OSAlarm{}; }

void OSSetAlarm(OSAlarm* alarm, OSTime ticks, OSAlarmHandler handler) {
  alarm->start = 0;
  os::alarm_arm(alarm, OSGetTime() + ticks, 0, handler);
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler) {
  if (period <= 0) return;
  OSTime now = OSGetTime();
  // The first time of the series strictly after now: start 100, period 30 and now 160 give 100 +
  // 30 * 3 = 190.
  OSTime fire = start > now ? start : start + period * ((now - start) / period + 1);
  alarm->start = start;
  os::alarm_arm(alarm, fire, period, handler);
}

void OSCancelAlarm(OSAlarm* alarm) { os::alarm_cancel(alarm); }
