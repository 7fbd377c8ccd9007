/*
 * Treats disabling interrupts as taking a lock that nests on one thread and shuts out the others.
 * Each call returns the state before it, TRUE for enabled, and the caller hands that value back
 * when restoring. Restores must therefore run in the reverse order of the disables.
 */
#include "platform/os/OSInterrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(OSInterrupt, DisablingNestsOnOneThread) {
  BOOL outer = OSDisableInterrupts();
  EXPECT_EQ(outer, TRUE);
  BOOL inner = OSDisableInterrupts();
  EXPECT_EQ(inner, FALSE);
  EXPECT_EQ(OSRestoreInterrupts(inner), FALSE) << "the inner restore keeps them disabled";
  EXPECT_EQ(OSDisableInterrupts(), FALSE);
  EXPECT_EQ(OSRestoreInterrupts(outer), FALSE);
  EXPECT_EQ(OSDisableInterrupts(), TRUE) << "the outer restore enabled them";
  // The check just above disabled them again, so the first enable reports FALSE and the second
  // TRUE.
  EXPECT_EQ(OSEnableInterrupts(), FALSE);
  EXPECT_EQ(OSEnableInterrupts(), TRUE);
  EXPECT_EQ(OSRestoreInterrupts(FALSE), TRUE) << "restoring a disabled state disables";
  EXPECT_EQ(OSRestoreInterrupts(TRUE), FALSE);
}

TEST(OSInterrupt, AnotherThreadWaitsForTheLock) {
  std::atomic<int> stage{0};
  BOOL level = OSDisableInterrupts();
  std::thread other([&] {
    // Set before asking for the lock, so the main thread knows the attempt is about to start.
    stage = 1;
    BOOL l = OSDisableInterrupts();
    stage = 2;
    OSRestoreInterrupts(l);
  });
  while (stage.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(stage.load(), 1);
  OSRestoreInterrupts(level);
  other.join();
  EXPECT_EQ(stage.load(), 2);
}

// Many threads taking and giving back the lock: each section runs alone and no waiter is left
// asleep after the holder gives it back.
TEST(OSInterrupt, ContendedLockExcludesAndWakesEveryWaiter) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  int counter = 0;  // plain: only touched with interrupts disabled
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        BOOL level = OSDisableInterrupts();
        // A nonzero earlier value means another thread is inside the section at the same time.
        if (inside.fetch_add(1) != 0) overlap = true;
        ++counter;
        inside.fetch_sub(1);
        OSRestoreInterrupts(level);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_FALSE(overlap.load());
  // 4 * 20000 = 80000; an unprotected increment could lose some of these.
  EXPECT_EQ(counter, kThreads * kRounds);
}
