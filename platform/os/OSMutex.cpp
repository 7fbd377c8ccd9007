#include "platform/os/OSMutex.h"

#include <condition_variable>
#include <mutex>

#include "platform/os/InterruptLock.h"
#include "platform/os/ThreadHost.h"

namespace {
// One host lock and wake-up for every OS mutex (the game has one). Never destroyed: a thread
// may wait on a mutex that is held for good until the process ends.
std::mutex& gHost = *new std::mutex;
std::condition_variable& gFreed = *new std::condition_variable;
}  // namespace

void OSInitMutex(OSMutex* mutex) {
  std::lock_guard lk(gHost);
  mutex->owner = nullptr;
  mutex->count = 0;
  mutex->waiters = 0;
}

void OSLockMutex(OSMutex* mutex) {
  os::thread_checkpoint();
  OSThread* self = os::thread_current();
  {
    std::lock_guard lk(gHost);
    if (mutex->owner == nullptr || mutex->owner == self) {
      mutex->owner = self;
      ++mutex->count;
      return;
    }
  }
  os::InterruptLockYield open;
  std::unique_lock lk(gHost);
  ++mutex->waiters;
  gFreed.wait(lk, [&] { return mutex->owner == nullptr; });
  --mutex->waiters;
  mutex->owner = self;
  mutex->count = 1;
}

void OSUnlockMutex(OSMutex* mutex) {
  OSThread* self = os::thread_current();
  std::lock_guard lk(gHost);
  if (mutex->owner != self || mutex->count <= 0) return;
  if (--mutex->count > 0) return;
  mutex->owner = nullptr;
  if (mutex->waiters > 0) gFreed.notify_all();
}

BOOL OSTryLockMutex(OSMutex* mutex) {
  OSThread* self = os::thread_current();
  std::lock_guard lk(gHost);
  if (mutex->owner != nullptr && mutex->owner != self) return FALSE;
  mutex->owner = self;
  ++mutex->count;
  return TRUE;
}
