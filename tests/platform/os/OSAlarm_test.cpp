/*
 * Drives alarms from a clock the test sets by hand, so that firing times can be compared exactly,
 * and then once from the real clock. Handlers run on another thread while holding the interrupt
 * lock. They append to a shared log or raise an atomic counter, which the tests read after
 * advancing the clock. The fixture empties the log and sets the time to 5000 before each test that
 * uses it.
 */
#include "platform/os/OSAlarm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/os/OSInterrupt.h"
#include "platform/os/OSThread.h"

namespace {

struct Log {
  std::vector<OSTime> times;
  std::vector<BOOL> interruptsWereOn;
  std::vector<BOOL> onMainThread;
};
Log gLog;

void record(OSAlarm*) {
  gLog.times.push_back(OSGetTime());
  BOOL was = OSDisableInterrupts();  // FALSE: the handler already holds the interrupt lock
  gLog.interruptsWereOn.push_back(was);
  OSRestoreInterrupts(was);
  gLog.onMainThread.push_back(OSIsMainThread());
}

class OSAlarmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog = Log{};
    OSClockSetManual(5000);
  }
  // The clock is shared by the whole program, so it must not stay manual for later tests.
  void TearDown() override { OSClockUseReal(); }
};

}  // namespace

TEST_F(OSAlarmTest, PeriodicAlarmFiresAtExactlyItsPeriod) {
  const OSTime period = OSMillisecondsToTicks(16) / 16 * 16;
  OSAlarm alarm;
  OSCreateAlarm(&alarm);
  // With a start equal to the present time, the first firing comes one period later, not at once.
  OSSetPeriodicAlarm(&alarm, OSGetTime(), period, record);
  OSClockAdvance(period - 1);
  EXPECT_TRUE(gLog.times.empty());
  OSClockAdvance(1);
  ASSERT_EQ(gLog.times.size(), 1u);
  // The total is now 10.5 periods, so ten firings are due. Each handler must still read its own
  // due time, not the end of the step.
  OSClockAdvance(period * 9 + period / 2);  // one long step passes nine more due times
  ASSERT_EQ(gLog.times.size(), 10u);
  for (std::size_t k = 0; k < gLog.times.size(); ++k) {
    EXPECT_EQ(gLog.times[k], 5000 + period * static_cast<OSTime>(k + 1)) << k;
    EXPECT_EQ(gLog.interruptsWereOn[k], FALSE) << "handlers run holding the interrupt lock";
    EXPECT_EQ(gLog.onMainThread[k], FALSE) << "handlers run on the alarm thread";
  }
  EXPECT_EQ(OSGetTime(), 5000 + period * 10 + period / 2);
  OSCancelAlarm(&alarm);
  OSClockAdvance(period * 3);
  EXPECT_EQ(gLog.times.size(), 10u);
}

TEST_F(OSAlarmTest, PeriodicAlarmStartingLaterBeginsAtItsStart) {
  OSAlarm alarm;
  OSCreateAlarm(&alarm);
  // A start in the future is itself the first due time. The clock stops at 5550, before the fourth
  // firing at 5600.
  OSSetPeriodicAlarm(&alarm, 5000 + 300, 100, record);
  OSClockAdvance(550);
  OSCancelAlarm(&alarm);
  EXPECT_EQ(gLog.times, (std::vector<OSTime>{5300, 5400, 5500}));
}

TEST_F(OSAlarmTest, OneShotFiresOnceAndCancelStopsIt) {
  OSAlarm a, b;
  OSCreateAlarm(&a);
  OSCreateAlarm(&b);
  OSSetAlarm(&a, 200, record);
  OSSetAlarm(&b, 100, record);
  OSCancelAlarm(&b);
  OSClockAdvance(1000);
  EXPECT_EQ(gLog.times, (std::vector<OSTime>{5200}));
  // A one-shot alarm disarms itself when it fires, without a cancel.
  EXPECT_EQ(a.armed, 0u);
}

TEST_F(OSAlarmTest, AlarmsFireInTimeOrder) {
  OSAlarm a, b, c;
  OSCreateAlarm(&a);
  OSCreateAlarm(&b);
  OSCreateAlarm(&c);
  OSSetAlarm(&a, 30, record);
  OSSetPeriodicAlarm(&b, 5000, 25, record);
  OSSetAlarm(&c, 10, record);
  // The clock ends at 5060. The periodic alarm is due at 5025 and 5050, and the one-shots at 5010
  // and 5030, so the two kinds interleave.
  OSClockAdvance(60);
  OSCancelAlarm(&b);
  EXPECT_EQ(gLog.times, (std::vector<OSTime>{5010, 5025, 5030, 5050}));
}

namespace {
// Atomic because the handler raises it on the alarm thread while the test thread polls it.
std::atomic<int> gFired{0};
void count(OSAlarm*) { gFired.fetch_add(1); }
}  // namespace

// A handler is an interrupt: while the main thread has interrupts disabled, it waits.
TEST_F(OSAlarmTest, HandlerWaitsForTheInterruptLock) {
  gFired = 0;
  OSAlarm alarm;
  OSCreateAlarm(&alarm);
  OSSetAlarm(&alarm, 10, count);
  BOOL level = OSDisableInterrupts();
  ASSERT_EQ(level, TRUE);
  BOOL inner = OSDisableInterrupts();
  EXPECT_EQ(inner, FALSE);
  OSClockAdvance(100);  // does not wait for the handler: it cannot run yet
  EXPECT_EQ(OSGetTime(), 5100);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gFired.load(), 0);
  OSRestoreInterrupts(inner);  // still disabled: the outer level holds
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gFired.load(), 0);
  OSRestoreInterrupts(level);
  // The handler runs on its own thread once the lock is free, so wait for it, but not without
  // limit.
  for (int i = 0; i < 5000 && gFired.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(gFired.load(), 1);
}

TEST(OSAlarmReal, FiresInRealTime) {
  OSClockUseReal();
  gFired = 0;
  OSAlarm alarm;
  OSCreateAlarm(&alarm);
  OSSetPeriodicAlarm(&alarm, OSGetTime(), OSMillisecondsToTicks(1), count);
  for (int i = 0; i < 5000 && gFired.load() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  OSCancelAlarm(&alarm);
  // Read only after the cancel; a firing that finished before it may have raised the count beyond
  // 3.
  int after = gFired.load();
  EXPECT_GE(after, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(gFired.load(), after) << "no firing after the cancel returned";
}
