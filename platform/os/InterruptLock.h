#pragma once
// The one global interrupt lock that stands for the console's interrupt disabling.
//
// A thread "has interrupts disabled" while it holds the lock; other threads that want it (alarm
// handlers, the audio callback, any OSDisableInterrupts) wait. Holding is per thread and does
// not count: disabling again while holding changes nothing, as on the console.
namespace os {

namespace detail {
extern constinit thread_local bool interrupt_lock_mine;
}

// By the calling thread. Inline: every interrupt call asks it first.
inline bool interrupt_lock_held() { return detail::interrupt_lock_mine; }
bool interrupt_lock_acquire();  // true when the calling thread did not hold it before
void interrupt_lock_release();  // no-op when not held

// Holds the lock for a scope; nests with a caller that holds it already.
class InterruptLockScope {
 public:
  InterruptLockScope() : took_(interrupt_lock_acquire()) {}
  ~InterruptLockScope() {
    if (took_) interrupt_lock_release();
  }
  InterruptLockScope(const InterruptLockScope&) = delete;
  InterruptLockScope& operator=(const InterruptLockScope&) = delete;

 private:
  bool took_;
};

// Lets a thread that holds the lock block in an OS wait without stopping every other
// thread's interrupts: on the console the disabled state belongs to the thread and is not in
// force while it sleeps. Releases on construction, takes the lock back on destruction.
class InterruptLockYield {
 public:
  InterruptLockYield();
  ~InterruptLockYield();
  InterruptLockYield(const InterruptLockYield&) = delete;
  InterruptLockYield& operator=(const InterruptLockYield&) = delete;

 private:
  bool held_;
};

}  // namespace os
