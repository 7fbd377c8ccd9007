#pragma once
// The host threads behind OSThread records, and the cooperative points where suspend and
// cancel requests take effect (see OSThread.h).
#include "platform/os/OSThread.h"

namespace os {

OSThread* thread_current();
void thread_make_main();
bool thread_is_main();

// Honours a pending suspend or cancel of the calling thread. Does nothing while the calling
// thread has interrupts disabled. Other platform modules call it in their long waits.
void thread_checkpoint();

bool thread_create(OSThread* t, OSThreadFunc func, void* param, void* stackTop, u32 stackSize,
                   s32 priority, u16 attr);
s32 thread_resume(OSThread* t);
s32 thread_suspend(OSThread* t);
void thread_cancel(OSThread* t);
bool thread_join(OSThread* t, void** result);
void thread_detach(OSThread* t);
bool thread_is_terminated(OSThread* t);
bool thread_is_suspended(OSThread* t);
u16 thread_state(OSThread* t);  // read under the records' lock

}  // namespace os
