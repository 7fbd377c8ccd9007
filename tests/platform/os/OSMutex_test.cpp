/*
 * Holds a mutex three deep on the main thread while a second thread tries it, then blocks on it. A
 * shared stage number shows how far the second thread has come.
 */
#include "platform/os/OSMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
OSMutex gMutex;
std::atomic<int> gStage{0};

void* take_and_release(void*) {
  gStage = 1;
  BOOL got = OSTryLockMutex(&gMutex);
  // 2 means the try was refused as expected; 10 would show that it took a mutex held elsewhere.
  gStage = got ? 10 : 2;
  OSUnlockMutex(&gMutex);  // not the owner: ignored
  OSLockMutex(&gMutex);
  gStage = 3;
  OSUnlockMutex(&gMutex);
  return nullptr;
}
}  // namespace

TEST(OSMutex, IsRecursiveForItsOwnerAndBlocksOthers) {
  OSInitMutex(&gMutex);
  gStage = 0;
  OSLockMutex(&gMutex);
  OSLockMutex(&gMutex);
  EXPECT_EQ(OSTryLockMutex(&gMutex), TRUE);
  EXPECT_EQ(gMutex.count, 3);
  OSThread t{};
  OSCreateThread(&t, take_and_release, nullptr, nullptr, 0, 8, 0);
  OSResumeThread(&t);
  while (gStage.load() < 2) std::this_thread::yield();
  EXPECT_EQ(gStage.load(), 2);
  OSUnlockMutex(&gMutex);
  OSUnlockMutex(&gMutex);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(gStage.load(), 2) << "still held once";
  EXPECT_EQ(gMutex.owner, OSGetCurrentThread());
  // Matches the third lock, so the mutex becomes free and the waiting thread can go on.
  OSUnlockMutex(&gMutex);
  OSJoinThread(&t, nullptr);
  EXPECT_EQ(gStage.load(), 3);
  EXPECT_EQ(gMutex.owner, nullptr);
  EXPECT_EQ(gMutex.count, 0);
}
