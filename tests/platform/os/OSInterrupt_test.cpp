#include "platform/os/OSInterrupt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(OSInterrupt, DisablingNestsOnOneThread) {
  BOOL outer = OSDisableInterrupts();
  EXPECT_EQ(outer, TRUE);
  BOOL inner = OSDisableInterrupts();
  EXPECT_EQ(inner, FALSE);
  EXPECT_EQ(OSRestoreInterrupts(inner), FALSE) << "the inner restore keeps them disabled";
  EXPECT_EQ(OSDisableInterrupts(), FALSE);
  EXPECT_EQ(OSRestoreInterrupts(outer), FALSE);
  EXPECT_EQ(OSDisableInterrupts(), TRUE) << "the outer restore enabled them";
  EXPECT_EQ(OSEnableInterrupts(), FALSE);
  EXPECT_EQ(OSEnableInterrupts(), TRUE);
  EXPECT_EQ(OSRestoreInterrupts(FALSE), TRUE) << "restoring a disabled state disables";
  EXPECT_EQ(OSRestoreInterrupts(TRUE), FALSE);
}

TEST(OSInterrupt, AnotherThreadWaitsForTheLock) {
  std::atomic<int> stage{0};
  BOOL level = OSDisableInterrupts();
  std::thread other([&] {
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
