/*
 * Checks tick conversions at 40.5 million ticks a second, and a clock that can be set by hand or
 * follow real time.
 */
#include "platform/os/OSTime.h"

#include <gtest/gtest.h>

TEST(OSTime, ConversionsUseTheQuarterBusClock) {
  static_assert(OS_TIMER_CLOCK == 40500000u);
  EXPECT_EQ(OSSecondsToTicks(1), 40500000);
  EXPECT_EQ(OSMillisecondsToTicks(16), 648000);
  EXPECT_EQ(OSMicrosecondsToTicks(1), 40);  // 40.5 rounds down
  EXPECT_EQ(OSNanosecondsToTicks(1000000000), 40500000);
  EXPECT_EQ(OSTicksToSeconds(81000000), 2);
  EXPECT_EQ(OSTicksToMilliseconds(40500), 1);
  // 81 / 40.5 = 2 microseconds.
  EXPECT_EQ(OSTicksToMicroseconds(81), 2);
  EXPECT_EQ(OSTicksToNanoseconds(81), 2000);
  // A day of ticks converts without overflowing the intermediate product.
  const s64 day = OSSecondsToTicks(86400);
  // The day is about 3.5e12 ticks; multiplied by 1e9 first, that would far exceed 64 bits.
  EXPECT_EQ(OSTicksToNanoseconds(day), 86400ll * 1000000000ll);
  EXPECT_EQ(OSTicksToMicroseconds(day), 86400ll * 1000000ll);
}

TEST(OSTime, ManualClockSetsAndAdvances) {
  OSClockSetManual(1000);
  EXPECT_TRUE(OSClockIsManual());
  EXPECT_EQ(OSGetTime(), 1000);
  OSClockAdvance(OSMillisecondsToTicks(5));
  EXPECT_EQ(OSGetTime(), 1000 + 202500);
  OSClockUseReal();
  EXPECT_FALSE(OSClockIsManual());
  EXPECT_GE(OSGetTime(), 1000 + 202500) << "real time continues from the manual reading";
}

TEST(OSTime, TickIsTheLow32BitsAndWraps) {
  // 16 ticks below the 32-bit limit, so advancing by 32 crosses it and leaves 0x10 in the low
  // half.
  OSClockSetManual(0xFFFFFFF0ll);
  OSTick before = OSGetTick();
  EXPECT_EQ(before, 0xFFFFFFF0u);
  OSClockAdvance(0x20);
  OSTick after = OSGetTick();
  EXPECT_EQ(after, 0x10u);
  EXPECT_EQ(OSGetTime(), 0x100000010ll);
  // The difference is taken modulo 2^32, so 0x10 - 0xFFFFFFF0 still gives the 32 ticks that
  // passed.
  EXPECT_EQ(OSDiffTick(after, before), 0x20);
  OSClockUseReal();
}

TEST(OSTime, RealClockMovesForward) {
  OSClockUseReal();
  OSTime a = OSGetTime();
  OSTime b = OSGetTime();
  EXPECT_LE(a, b);
}
