#pragma once
// The host threads behind OSThread records, and the cooperative points where suspend and
// cancel requests take effect (see OSThread.h).
#include "platform/os/InterruptLock.h"
#include "platform/os/OSThread.h"

#include <atomic>

namespace os {

namespace detail {
extern constinit thread_local OSThread* thread_record;  // null until the thread first asks
void thread_checkpoint_slow();
}

OSThread* thread_current();
void thread_make_main();
bool thread_is_main();

// Honours a pending suspend or cancel of the calling thread. Does nothing while the calling
// thread has interrupts disabled. Other platform modules call it in their long waits.
// Inline: the interrupt calls pass here on every outermost disable and restore.
inline void thread_checkpoint() {
  if (interrupt_lock_held()) return;
  OSThread* self = detail::thread_record;
  if (self && std::atomic_ref<s32>(self->suspend).load(std::memory_order_acquire) <= 0 &&
      std::atomic_ref<s32>(self->cancelled).load(std::memory_order_acquire) == 0)
    return;
  detail::thread_checkpoint_slow();
}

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
