#pragma once
// The OS mutex: recursive for its owner thread, as the console's is (each lock needs its
// unlock). A thread that blocks in OSLockMutex while it has interrupts disabled lets other
// threads have them until it gets the mutex.
#include "platform/os/OSThread.h"

struct OSMutex {
  OSThread* owner;
  s32 count;
  s32 waiters;
};

void OSInitMutex(OSMutex* mutex);
void OSLockMutex(OSMutex* mutex);
void OSUnlockMutex(OSMutex* mutex);  // by a thread that is not the owner: ignored
BOOL OSTryLockMutex(OSMutex* mutex);
