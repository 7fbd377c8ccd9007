/*
 * Forwards thread calls to the os:: thread functions, turning their bool results into BOOL. A
 * thread made by OSCreateThread has a suspend count of 1, so func can run only once OSResumeThread
 * brings that to 0.
 */
#include "platform/os/OSThread.h"

#include <thread>

#include "platform/os/ThreadHost.h"

BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* param, void* stackTop, u32 stackSize,
                    s32 priority, u16 attr) {
  // Fails on a null thread or func, or a priority outside 0 to 31, leaving the record untouched.
  return os::thread_create(thread, func, param, stackTop, stackSize, priority, attr) ? TRUE : FALSE;
}

s32 OSResumeThread(OSThread* thread) { return os::thread_resume(thread); }
s32 OSSuspendThread(OSThread* thread) { return os::thread_suspend(thread); }
void OSCancelThread(OSThread* thread) { os::thread_cancel(thread); }
BOOL OSJoinThread(OSThread* thread, void** result) { return os::thread_join(thread, result) ? TRUE : FALSE; }
void OSDetachThread(OSThread* thread) { os::thread_detach(thread); }
BOOL OSIsThreadTerminated(OSThread* thread) { return os::thread_is_terminated(thread) ? TRUE : FALSE; }
BOOL OSIsThreadSuspended(OSThread* thread) { return os::thread_is_suspended(thread) ? TRUE : FALSE; }

void OSYieldThread() {
  // A suspended caller with interrupts enabled waits here until resumed; a cancelled one never
  // reaches the yield.
  os::thread_checkpoint();
  std::this_thread::yield();
}

OSThread* OSGetCurrentThread() { return os::thread_current(); }
s32 OSGetThreadPriority(OSThread* thread) { return thread->priority; }

void OSRecordMainThread() { os::thread_make_main(); }
BOOL OSIsMainThread() { return os::thread_is_main() ? TRUE : FALSE; }
