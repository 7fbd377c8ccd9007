/*
 * Checks the life of a thread: created suspended, started by a resume, then joined, suspended or
 * cancelled. Suspending or cancelling a running thread takes effect when that thread next makes an
 * OS call, so the spinning worker yields on every turn and the tests poll for the result. Workers
 * share atomics that live on the test's stack, so a test must see its thread finished before it
 * returns.
 */
#include "platform/os/OSThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/os/OSInterrupt.h"
#include "platform/os/ThreadHost.h"

namespace {

// Polls for at least five seconds before giving up, so a slow machine delays a test rather than
// failing it.
template <class F> bool eventually(F done) {
  for (int i = 0; i < 10000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return done();
}

void* return_param(void* p) {
  static_cast<std::atomic<int>*>(p)->fetch_add(1);
  return p;
}

struct Spinner {
  std::atomic<int> count{0};
  std::atomic<bool> stop{false};
  // Starts as TRUE, so FALSE can only come from the worker having run its check.
  std::atomic<BOOL> sawMain{TRUE};
};

void* spin(void* p) {
  auto* s = static_cast<Spinner*>(p);
  s->sawMain = OSIsMainThread();
  while (!s->stop.load()) {
    s->count.fetch_add(1);
    OSYieldThread();
  }
  return nullptr;
}

}  // namespace

TEST(OSThread, StartsAtItsFirstResumeAndJoins) {
  std::atomic<int> ran{0};
  OSThread t{};
  EXPECT_EQ(OSIsThreadTerminated(&t), TRUE) << "a record never created counts as terminated";
  ASSERT_EQ(OSCreateThread(&t, return_param, &ran, nullptr, 4096, 16, 0), TRUE);
  EXPECT_EQ(t.priority, 16);
  EXPECT_EQ(OSIsThreadTerminated(&t), FALSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ran.load(), 0) << "created suspended";
  // Returns the suspend count before the call: 1, from being created suspended.
  EXPECT_EQ(OSResumeThread(&t), 1);
  void* result = nullptr;
  EXPECT_EQ(OSJoinThread(&t, &result), TRUE);
  EXPECT_EQ(result, &ran);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(OSIsThreadTerminated(&t), TRUE);
}

TEST(OSThread, RejectsBadPrioritiesAndDetachedJoins) {
  OSThread t{};
  // Priority 32 is refused, while 0 below and 16 above are accepted.
  EXPECT_EQ(OSCreateThread(&t, return_param, nullptr, nullptr, 0, 32, 0), FALSE);
  std::atomic<int> ran{0};
  ASSERT_EQ(OSCreateThread(&t, return_param, &ran, nullptr, 0, 0, OS_THREAD_ATTR_DETACH), TRUE);
  OSResumeThread(&t);
  // A detached thread cannot be joined, so its end has to be polled for while the record and
  // counter are still alive.
  EXPECT_TRUE(eventually([&] { return OSIsThreadTerminated(&t) == TRUE; }));
  EXPECT_EQ(OSJoinThread(&t, nullptr), FALSE);
}

TEST(OSThread, MainThreadIsKnown) {
  EXPECT_EQ(OSIsMainThread(), TRUE);
  EXPECT_NE(OSGetCurrentThread(), nullptr);
  Spinner s;
  // Set in advance, so the worker records which thread it is on and returns without spinning.
  s.stop = true;
  OSThread t{};
  OSCreateThread(&t, spin, &s, nullptr, 0, 8, 0);
  OSResumeThread(&t);
  OSJoinThread(&t, nullptr);
  EXPECT_EQ(s.sawMain.load(), FALSE);
}

// Suspending another thread takes effect at its next cooperative point (here its yield).
TEST(OSThread, SuspendOfAnotherThreadIsHonouredAtItsNextOsCall) {
  Spinner s;
  OSThread t{};
  OSCreateThread(&t, spin, &s, nullptr, 0, 8, 0);
  OSResumeThread(&t);
  ASSERT_TRUE(eventually([&] { return s.count.load() > 10; }));
  EXPECT_EQ(OSSuspendThread(&t), 0);
  // The suspend call returns before the worker has stopped. Reading the count before it is parked
  // could catch a number that still moves.
  ASSERT_TRUE(eventually([&] { return os::thread_state(&t) == OS_THREAD_STATE_WAITING; }));
  int parked = s.count.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.count.load(), parked);
  EXPECT_EQ(OSResumeThread(&t), 1);
  EXPECT_TRUE(eventually([&] { return s.count.load() > parked + 10; }));
  s.stop = true;
  OSJoinThread(&t, nullptr);
}

TEST(OSThread, CancelStopsTheThreadForGood) {
  Spinner s;
  OSThread t{};
  OSCreateThread(&t, spin, &s, nullptr, 0, 8, 0);
  OSResumeThread(&t);
  ASSERT_TRUE(eventually([&] { return s.count.load() > 0; }));
  OSCancelThread(&t);
  // Starts as a non-null pointer, so the null afterwards shows that the join wrote the result of a
  // cancelled thread.
  void* result = &s;
  EXPECT_EQ(OSJoinThread(&t, &result), TRUE);
  EXPECT_EQ(result, nullptr);
  int stopped = s.count.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(s.count.load(), stopped);
  EXPECT_EQ(OSIsThreadTerminated(&t), TRUE);

  OSThread never{};
  OSCreateThread(&never, spin, &s, nullptr, 0, 8, 0);
  OSCancelThread(&never);
  EXPECT_EQ(OSIsThreadTerminated(&never), TRUE);
  // The suspend count is still reported as 1, but the resume must not start the thread.
  EXPECT_EQ(OSResumeThread(&never), 1);
  EXPECT_EQ(os::thread_state(&never), OS_THREAD_STATE_MORIBUND) << "a cancelled thread never starts";
}

namespace {
struct SelfSuspend {
  std::atomic<int> stage{0};
};
void* suspend_self_with_interrupts_off(void* p) {
  auto* s = static_cast<SelfSuspend*>(p);
  BOOL level = OSDisableInterrupts();
  s->stage = 1;
  // Blocks here until another thread resumes this one, so stage 2 cannot be seen before that.
  OSSuspendThread(OSGetCurrentThread());
  s->stage = 2;
  OSRestoreInterrupts(level);
  return nullptr;
}
}  // namespace

// On the console a sleeping thread's disabled interrupts are not in force; so here.
TEST(OSThread, SelfSuspendWithInterruptsOffLetsOthersHaveThem) {
  SelfSuspend s;
  OSThread t{};
  OSCreateThread(&t, suspend_self_with_interrupts_off, &s, nullptr, 0, 8, 0);
  OSResumeThread(&t);
  // Stage 1 is set just before the suspend, so the state must be checked too to know the thread is
  // really asleep.
  ASSERT_TRUE(eventually([&] { return s.stage.load() == 1 && os::thread_state(&t) == OS_THREAD_STATE_WAITING; }));
  BOOL level = OSDisableInterrupts();
  // TRUE means this thread found them enabled, although the sleeper has not restored its own level
  // yet.
  EXPECT_EQ(level, TRUE);
  OSRestoreInterrupts(level);
  OSResumeThread(&t);
  OSJoinThread(&t, nullptr);
  EXPECT_EQ(s.stage.load(), 2);
}
