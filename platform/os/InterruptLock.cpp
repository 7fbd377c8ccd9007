#include "platform/os/InterruptLock.h"

#include <mutex>

namespace os {
namespace {
std::mutex& gLock = *new std::mutex;  // never destroyed: it may be held at exit
thread_local bool tHeld = false;
}  // namespace

bool interrupt_lock_held() { return tHeld; }

bool interrupt_lock_acquire() {
  if (tHeld) return false;
  gLock.lock();
  tHeld = true;
  return true;
}

void interrupt_lock_release() {
  if (!tHeld) return;
  tHeld = false;
  gLock.unlock();
}

InterruptLockYield::InterruptLockYield() : held_(tHeld) {
  if (held_) interrupt_lock_release();
}

InterruptLockYield::~InterruptLockYield() {
  if (held_) interrupt_lock_acquire();
}

}  // namespace os
