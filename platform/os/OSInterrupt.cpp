/*
 * Maps the interrupt flag onto holding one lock; each call returns whether interrupts were enabled
 * before it.
 */
#include "platform/os/OSInterrupt.h"

#include "platform/os/InterruptLock.h"
#include "platform/os/ThreadHost.h"

BOOL OSDisableInterrupts() {
  if (os::interrupt_lock_held()) return FALSE;
  // Must precede the acquire: with the lock held, a checkpoint does not honour a pending suspend
  // or cancel.
  os::thread_checkpoint();
  os::interrupt_lock_acquire();
  return TRUE;
}

BOOL OSEnableInterrupts() {
  BOOL was = os::interrupt_lock_held() ? FALSE : TRUE;
  if (!was) {
    os::interrupt_lock_release();
    os::thread_checkpoint();
  }
  return was;
}

BOOL OSRestoreInterrupts(BOOL level) {
  BOOL was = os::interrupt_lock_held() ? FALSE : TRUE;
  if (level) {
    if (!was) {
      os::interrupt_lock_release();
      os::thread_checkpoint();
    }
  } else if (was) {
    os::interrupt_lock_acquire();
  }
  return was;
}
