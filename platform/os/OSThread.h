#pragma once
// Threads. Each OSThread record stands for one host thread.
//
// A thread is created suspended and starts at its first OSResumeThread. The priority is
// recorded only: host threads are scheduled by the host.
//
// Suspending or cancelling another thread does not stop it at once: nothing is killed or
// stopped from outside. The request is honoured at that thread's next cooperative point: any
// OS call that may wait (OSYieldThread, OSLockMutex, OSSuspendThread, OSJoinThread) and the
// moment it enables interrupts again (never while it has them disabled). There a suspended
// thread waits until it is resumed, and a cancelled one stops for good: it is then terminated
// (OSIsThreadTerminated, OSJoinThread), and its stack and any mutex it holds stay as they are.
// A thread that suspends or cancels itself stops at once. A thread blocked in a mutex or a join
// when the request comes keeps waiting until that wait ends.
//
// The game's main thread is the one that ran the program's start (static initialisation);
// OSRecordMainThread makes the calling thread the main thread instead.
#include "platform/os/OSTypes.h"

using OSThreadFunc = void* (*)(void* param);

inline constexpr u16 OS_THREAD_ATTR_DETACH = 0x0001;

inline constexpr u16 OS_THREAD_STATE_READY = 1;
inline constexpr u16 OS_THREAD_STATE_RUNNING = 2;
inline constexpr u16 OS_THREAD_STATE_WAITING = 4;
inline constexpr u16 OS_THREAD_STATE_MORIBUND = 8;

inline constexpr s32 OS_PRIORITY_MIN = 0;  // highest
inline constexpr s32 OS_PRIORITY_MAX = 31;  // lowest

struct OSThread {
  OSThreadFunc func;
  void* param;
  void* stack;  // recorded; the host thread runs on a stack of its own
  u32 stackSize;
  s32 priority;
  u16 attr;
  u16 state;      // 0 until created
  s32 suspend;    // suspend count; a created thread starts at 1
  s32 cancelled;  // a cancel is pending or done
  s32 started;    // the host thread exists
  void* result;   // what func returned
};

BOOL OSCreateThread(OSThread* thread, OSThreadFunc func, void* param, void* stackTop, u32 stackSize,
                    s32 priority, u16 attr);
s32 OSResumeThread(OSThread* thread);   // returns the previous suspend count
s32 OSSuspendThread(OSThread* thread);  // returns the previous suspend count
void OSCancelThread(OSThread* thread);
BOOL OSJoinThread(OSThread* thread, void** result);  // FALSE for a detached thread
void OSDetachThread(OSThread* thread);
BOOL OSIsThreadTerminated(OSThread* thread);
BOOL OSIsThreadSuspended(OSThread* thread);
void OSYieldThread();
OSThread* OSGetCurrentThread();
s32 OSGetThreadPriority(OSThread* thread);

void OSRecordMainThread();
BOOL OSIsMainThread();
