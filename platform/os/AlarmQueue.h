#pragma once
// The alarm thread: keeps the set alarms, fires them as interrupts when the clock reaches
// them, and moves the manual clock alarm by alarm.
#include "platform/os/OSAlarm.h"

namespace os {

void alarm_arm(OSAlarm* alarm, OSTime fire, OSTime period, OSAlarmHandler handler);
void alarm_cancel(OSAlarm* alarm);

// Manual clock: the reading becomes t. Unless the caller has interrupts disabled or is an
// alarm handler, returns once every alarm due by t has fired (each with the clock at its own
// time); otherwise the clock reads t at once and the due alarms fire when they can.
void alarm_clock_set(OSTime t);
void alarm_clock_real();

}  // namespace os
