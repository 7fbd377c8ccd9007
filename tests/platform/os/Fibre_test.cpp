/*
 * Runs code on separate fibre stacks and checks how control and values pass between a fibre and
 * its resumer. A yield hands its value to the resume that is waiting, and the next resume's value
 * becomes the result of that yield. Entry functions report through a record passed as their
 * argument, so the tests can tell which frames ran on after the deepest call. The last tests cover
 * running off the end of a stack and switching to a plain buffer used as a stack.
 */
#include "platform/os/Fibre.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/os/OSFiber.h"

using os::Fibre;

namespace {

void* value(std::intptr_t v) { return reinterpret_cast<void*>(v); }
std::intptr_t number(void* p) { return reinterpret_cast<std::intptr_t>(p); }

struct Trace {
  std::vector<std::intptr_t> got;
  int unwound = 0;  // frames that ran their code after the deepest call
  bool abandonAfterSleep = false;
};

// Deep chains of real frames with locals on the fibre's stack.
[[gnu::noinline]] int sleep_deep(int depth, Trace* t) {
  // Volatile keeps the array in the frame, so every level really takes up stack.
  volatile char pad[200];
  pad[0] = static_cast<char>(depth);
  if (depth == 0) {
    // Returns only at the next resume, with the value given there: 1 goes out, and in the first
    // test 10 comes back.
    t->got.push_back(number(Fibre::yield(value(1))));
    t->got.push_back(number(Fibre::yield(value(2))));
    if (t->abandonAfterSleep) Fibre::abandon(value(7));
    return pad[0];
  }
  // The work after the call keeps this from being a tail call. The pads add up to 0 + 1 + ... + 40
  // = 820 on the way out.
  int r = sleep_deep(depth - 1, t) + pad[0];
  ++t->unwound;
  return r;
}

void* sleeper(void* arg) {
  auto* t = static_cast<Trace*>(arg);
  return value(sleep_deep(40, t) + 1000);
}

[[gnu::noinline]] void abandon_deep(int depth, Trace* t) {
  if (depth < 0) return;
  volatile char pad[300];
  std::memset(const_cast<char*>(pad), depth, sizeof pad);
  // Control goes straight to the resumer with 42, so none of the 30 callers reaches its increment.
  if (depth == 0) Fibre::abandon(value(42));
  abandon_deep(depth - 1, t);
  ++t->unwound;
}

void* abandoner(void* arg) {
  abandon_deep(30, static_cast<Trace*>(arg));
  // Adds an amount no frame count could reach, so a wrong return from the abandoned chain stands
  // out.
  static_cast<Trace*>(arg)->unwound += 1000;
  return value(-1);
}

void* big_frame(void* arg) {
  // Writes 32 KiB of the fibre's stack, more than the roughly 9 KiB of pads in the abandoned
  // chain.
  char buf[32 * 1024];
  std::memset(buf, 0x5A, sizeof buf);
  *static_cast<int*>(arg) = buf[sizeof buf - 1];
  return value(5);
}

}  // namespace

TEST(Fibre, SleepsAndResumesFromDeepInsideNestedCalls) {
  Trace t;
  Fibre f;
  ASSERT_TRUE(f.create(Fibre::kSmallStack, sleeper, &t));
  EXPECT_EQ(f.state(), Fibre::State::Ready);
  // The first resume starts the entry function. No yield is waiting for its value, so the 0 does
  // not show up in the trace.
  EXPECT_EQ(number(f.resume(value(0))), 1);
  EXPECT_EQ(f.state(), Fibre::State::Suspended);
  EXPECT_EQ(Fibre::current(), nullptr);
  EXPECT_EQ(number(f.resume(value(10))), 2);
  EXPECT_EQ(t.unwound, 0);
  // The third resume lets all the frames return, giving 820 from the pads plus 1000 from the
  // entry.
  EXPECT_EQ(number(f.resume(value(20))), 1000 + (40 * 41) / 2);
  EXPECT_EQ(f.state(), Fibre::State::Finished);
  EXPECT_EQ(t.got, (std::vector<std::intptr_t>{10, 20}));
  EXPECT_EQ(t.unwound, 40);
  EXPECT_EQ(f.resume(), nullptr) << "a finished fibre does not run";
}

TEST(Fibre, AbandonLeavesWithoutRunningTheRestAndTheStackIsReused) {
  Trace t;
  Fibre f;
  ASSERT_TRUE(f.create(Fibre::kSmallStack, abandoner, &t));
  EXPECT_EQ(number(f.resume()), 42);
  EXPECT_EQ(f.state(), Fibre::State::Abandoned);
  EXPECT_EQ(t.unwound, 0) << "no frame of the abandoned fibre ran on";
  EXPECT_EQ(Fibre::current(), nullptr);

  // The dropped frames leave nothing behind that the next run on the same stack trips over.
  int seen = 0;
  ASSERT_TRUE(f.restart(big_frame, &seen));
  EXPECT_EQ(number(f.resume()), 5);
  EXPECT_EQ(seen, 0x5A);

  // Abandoned from a sleep, then restarted from the start.
  Trace s;
  s.abandonAfterSleep = true;
  ASSERT_TRUE(f.restart(sleeper, &s));
  EXPECT_EQ(number(f.resume()), 1);
  EXPECT_EQ(number(f.resume(value(3))), 2);
  // The second sleep ends with 4, and then the deepest frame abandons with 7 rather than
  // returning.
  EXPECT_EQ(number(f.resume(value(4))), 7);
  EXPECT_EQ(f.state(), Fibre::State::Abandoned);
  EXPECT_EQ(s.unwound, 0);
  Trace again;
  ASSERT_TRUE(f.restart(sleeper, &again));
  f.resume();
  f.resume();
  // The fibre is parked in its second yield here. Restarting drops those frames, so the next
  // resume yields 1 again.
  ASSERT_TRUE(f.restart(sleeper, &again)) << "a sleeping fibre can restart too";
  EXPECT_EQ(number(f.resume()), 1);
}

namespace {
struct Pair {
  Fibre inner;
  std::vector<int> order;
};
void* inner_entry(void* arg) {
  auto* p = static_cast<Pair*>(arg);
  p->order.push_back(2);
  Fibre::yield();
  p->order.push_back(4);
  return nullptr;
}
void* outer_entry(void* arg) {
  auto* p = static_cast<Pair*>(arg);
  Fibre* self = Fibre::current();
  p->order.push_back(1);
  p->inner.resume();
  // Once the inner fibre yields, the outer one must be current again; -3 in the order would show
  // that it is not.
  p->order.push_back(Fibre::current() == self ? 3 : -3);
  Fibre::yield();
  // Continues the inner fibre after its yield; it adds 4 and finishes before 5 is added.
  p->inner.resume();
  p->order.push_back(5);
  return nullptr;
}
}  // namespace

TEST(Fibre, FibresNest) {
  Pair p;
  Fibre outer;
  ASSERT_TRUE(p.inner.create(Fibre::kSmallStack, inner_entry, &p));
  ASSERT_TRUE(outer.create(Fibre::kSmallStack, outer_entry, &p));
  outer.resume();
  EXPECT_EQ(p.order, (std::vector<int>{1, 2, 3}));
  outer.resume();
  EXPECT_EQ(p.order, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(outer.state(), Fibre::State::Finished);
  EXPECT_EQ(p.inner.state(), Fibre::State::Finished);
}

namespace {
// Each call takes more than 4 KiB, and the addition after the call stops it becoming a loop, so
// the 16 KiB stack soon runs out.
[[gnu::noinline]] int overflow(int n) {
  if (n < 0) return 0;
  volatile char pad[4096];
  pad[0] = static_cast<char>(n);
  return overflow(n + 1) + pad[0];
}
void* overflow_entry(void*) { return value(overflow(0)); }
}  // namespace

TEST(FibreDeathTest, GuardPageStopsAStackOverflow) {
  // Death tests in this style run the test program afresh for the child instead of going on from a
  // bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Fibre f;
        f.create(16 * 1024, overflow_entry, nullptr);
        f.resume();
      },
      "");
}

namespace {
struct OnStack {
  std::uintptr_t local = 0;
};
OnStack gOnStack;
[[gnu::noinline]] void mix() { gOnStack.local = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }
}  // namespace

TEST(OSSwitchFiber, RunsTheRoutineOnTheGivenStack) {
  std::vector<char> stack(64 * 1024);
  char* top = stack.data() + stack.size() - 4;
  // Top lies 4 bytes below the buffer's end, and the size is reduced by the same 4, so top minus
  // size is exactly the buffer's start.
  OSSwitchFiber(mix, top, static_cast<u32>(stack.size() - 4));
  auto low = reinterpret_cast<std::uintptr_t>(stack.data());
  EXPECT_GE(gOnStack.local, low);
  EXPECT_LT(gOnStack.local, reinterpret_cast<std::uintptr_t>(top));
}
