#pragma once
// The console's time base: a 64-bit counter at a quarter of the 162 MHz bus clock, counting from
// power-on (here: from program start). OSGetTick is its low 32 bits and wraps after about 106 s.
//
// Host seam: the clock runs in real time by default. A test may switch it to a manual clock that
// moves only when set or advanced; advancing fires every alarm that falls due, in time order,
// with the clock standing at each alarm's own time while its handler runs. The advancing thread
// waits for those handlers, so it must not hold a mutex they take; with interrupts disabled it
// does not wait: the clock reads the new time at once and the handlers run once it enables them.
#include "platform/os/OSTypes.h"

using OSTime = s64;
using OSTick = u32;

inline constexpr u32 OS_BUS_CLOCK = 162000000u;
inline constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4u;  // 40,500,000 ticks per second

OSTime OSGetTime();
OSTick OSGetTick();

// Signed difference of two 32-bit readings, correct across one wrap.
constexpr s32 OSDiffTick(OSTick later, OSTick earlier) { return static_cast<s32>(later - earlier); }

namespace os::detail {
// t * num / den without overflow for every t a 64-bit clock can hold.
constexpr s64 scale(s64 t, s64 num, s64 den) {
  return (t / den) * num + (t % den) * num / den;
}
}  // namespace os::detail

constexpr s64 OSTicksToSeconds(s64 ticks) { return ticks / OS_TIMER_CLOCK; }
constexpr s64 OSTicksToMilliseconds(s64 ticks) { return os::detail::scale(ticks, 1000, OS_TIMER_CLOCK); }
constexpr s64 OSTicksToMicroseconds(s64 ticks) { return os::detail::scale(ticks, 1000000, OS_TIMER_CLOCK); }
constexpr s64 OSTicksToNanoseconds(s64 ticks) { return os::detail::scale(ticks, 1000000000, OS_TIMER_CLOCK); }
constexpr s64 OSSecondsToTicks(s64 s) { return s * OS_TIMER_CLOCK; }
constexpr s64 OSMillisecondsToTicks(s64 ms) { return os::detail::scale(ms, OS_TIMER_CLOCK, 1000); }
constexpr s64 OSMicrosecondsToTicks(s64 us) { return os::detail::scale(us, OS_TIMER_CLOCK, 1000000); }
constexpr s64 OSNanosecondsToTicks(s64 ns) { return os::detail::scale(ns, OS_TIMER_CLOCK, 1000000000); }

// Host seam (tests, headless runs).
void OSClockSetManual(OSTime now);  // switch to the manual clock (or move it) and fire what is due
void OSClockAdvance(OSTime ticks);  // manual clock only: move forward, firing due alarms on the way
void OSClockUseReal();              // back to real time, continuing from the current reading
bool OSClockIsManual();
