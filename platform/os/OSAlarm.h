#pragma once
// Alarms. Handlers run as interrupts: on the alarm host thread, holding the interrupt lock, so
// a handler waits while any thread has interrupts disabled. They follow OSGetTime: with the
// manual clock (OSTime.h), advancing it is what fires them.
//
// A record must stay alive while it is set; cancel it before it goes. OSCancelAlarm returns
// only once the alarm's handler is not running (unless called from the handler itself or with
// interrupts disabled, when it cannot be running).
#include "platform/os/OSTime.h"

struct OSAlarm;
using OSAlarmHandler = void (*)(OSAlarm* alarm);

struct OSAlarm {
  OSAlarmHandler handler;
  OSTime fire;    // time of the next firing
  OSTime start;   // periodic alarms: the first time of the series
  OSTime period;  // 0 for a one-shot alarm
  u64 armed;      // nonzero while set (a serial number of the setting)
};

void OSCreateAlarm(OSAlarm* alarm);
// One shot, ticks from now.
void OSSetAlarm(OSAlarm* alarm, OSTime ticks, OSAlarmHandler handler);
// At start + k * period for every k with that time after now (from start itself when start is
// still ahead), until cancelled.
void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void OSCancelAlarm(OSAlarm* alarm);
