#include "platform/os/InterruptLock.h"

#include <atomic>

namespace os {
namespace {
// 0 free, 1 held, 2 held with threads waiting. A bare word rather than a mutex: the uncontended
// take and give back are a single atomic each, on a path the file and queue code take per call.
constinit std::atomic<unsigned> gState{0};

void take_slow() {
  // Once contended, leave the word at 2 so that the holder's release wakes a waiter.
  while (gState.exchange(2, std::memory_order_acquire) != 0) gState.wait(2, std::memory_order_relaxed);
}
}  // namespace

namespace detail {
constinit thread_local bool interrupt_lock_mine = false;
}
using detail::interrupt_lock_mine;

bool interrupt_lock_acquire() {
  if (interrupt_lock_mine) return false;
  unsigned expected = 0;
  if (!gState.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                      std::memory_order_relaxed))
    take_slow();
  interrupt_lock_mine = true;
  return true;
}

void interrupt_lock_release() {
  if (!interrupt_lock_mine) return;
  interrupt_lock_mine = false;
  if (gState.exchange(0, std::memory_order_release) == 2) gState.notify_one();
}

InterruptLockYield::InterruptLockYield() : held_(interrupt_lock_mine) {
  if (held_) interrupt_lock_release();
}

InterruptLockYield::~InterruptLockYield() {
  if (held_) interrupt_lock_acquire();
}

}  // namespace os
