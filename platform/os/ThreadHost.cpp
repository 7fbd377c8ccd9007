#include "platform/os/ThreadHost.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/os/InterruptLock.h"

namespace os {

constinit thread_local OSThread* detail::thread_record = nullptr;

namespace {

// One lock and one wake-up for all thread records: there are few threads and state changes
// are rare. Never destroyed: a cancelled thread waits on them until the process ends.
std::mutex& gLock = *new std::mutex;
std::condition_variable& gChanged = *new std::condition_variable;

OSThread gMainRecord{};
std::thread::id gMainId = std::this_thread::get_id();
thread_local OSThread tAdopted{};  // record of a host thread the OS did not create

using detail::thread_record;

void init_running(OSThread* t, s32 priority) {
  if (t->state == 0) {
    t->priority = priority;
    t->state = OS_THREAD_STATE_RUNNING;
  }
}

bool pending(OSThread* t) {
  return std::atomic_ref<s32>(t->suspend).load(std::memory_order_acquire) > 0 ||
         std::atomic_ref<s32>(t->cancelled).load(std::memory_order_acquire) != 0;
}

void store(s32& field, s32 v) { std::atomic_ref<s32>(field).store(v, std::memory_order_release); }

// Waits while the calling thread is suspended. A cancelled thread never comes back, and once
// terminated it no longer reads its record: the owner may reuse or drop it.
void park(OSThread* self, std::unique_lock<std::mutex>& lk) {
  while (self->cancelled || self->suspend > 0) {
    if (self->cancelled) {
      self->state = OS_THREAD_STATE_MORIBUND;
      gChanged.notify_all();
      for (;;) gChanged.wait(lk);
    }
    self->state = OS_THREAD_STATE_WAITING;
    gChanged.wait(lk);
  }
  self->state = OS_THREAD_STATE_RUNNING;
}

void host_entry(OSThread* t) {
  thread_record = t;
  {
    std::unique_lock lk(gLock);
    park(t, lk);  // a suspend may have come between the resume and this start
  }
  void* result = t->func(t->param);
  interrupt_lock_release();  // a thread that ends with interrupts disabled gives them back
  std::lock_guard lk(gLock);
  t->result = result;
  t->state = OS_THREAD_STATE_MORIBUND;
  gChanged.notify_all();
}

}  // namespace

OSThread* thread_current() {
  if (thread_record) return thread_record;
  if (std::this_thread::get_id() == gMainId) {
    std::lock_guard lk(gLock);
    init_running(&gMainRecord, 16);
    thread_record = &gMainRecord;
  } else {
    std::lock_guard lk(gLock);
    init_running(&tAdopted, 16);
    thread_record = &tAdopted;
  }
  return thread_record;
}

void thread_make_main() {
  std::lock_guard lk(gLock);
  gMainId = std::this_thread::get_id();
  init_running(&gMainRecord, 16);
  thread_record = &gMainRecord;
}

bool thread_is_main() { return std::this_thread::get_id() == gMainId; }

void detail::thread_checkpoint_slow() {
  if (interrupt_lock_held()) return;
  OSThread* self = thread_current();
  if (!pending(self)) return;
  std::unique_lock lk(gLock);
  park(self, lk);
}

bool thread_create(OSThread* t, OSThreadFunc func, void* param, void* stackTop, u32 stackSize,
                   s32 priority, u16 attr) {
  if (!t || !func || priority < OS_PRIORITY_MIN || priority > OS_PRIORITY_MAX) return false;
  std::lock_guard lk(gLock);
  t->func = func;
  t->param = param;
  t->stack = stackTop;
  t->stackSize = stackSize;
  t->priority = priority;
  t->attr = attr;
  t->state = OS_THREAD_STATE_READY;
  store(t->suspend, 1);
  store(t->cancelled, 0);
  t->started = 0;
  t->result = nullptr;
  return true;
}

s32 thread_resume(OSThread* t) {
  std::lock_guard lk(gLock);
  s32 prev = t->suspend;
  if (prev <= 0) return prev;
  store(t->suspend, prev - 1);
  if (prev - 1 == 0) {
    if (!t->started && !t->cancelled && t->func) {
      t->started = 1;
      t->state = OS_THREAD_STATE_RUNNING;
      try {
        std::thread(host_entry, t).detach();
      } catch (...) {
        std::fprintf(stderr, "OS: cannot start a host thread\n");
        t->state = OS_THREAD_STATE_MORIBUND;
      }
    }
    gChanged.notify_all();
  }
  return prev;
}

s32 thread_suspend(OSThread* t) {
  OSThread* self = thread_current();
  std::unique_lock lk(gLock);
  s32 prev = t->suspend;
  if (t->state == OS_THREAD_STATE_MORIBUND) return prev;
  store(t->suspend, prev + 1);
  if (t == self) {
    lk.unlock();
    InterruptLockYield open;  // taken back after gLock is released: lock order is interrupts first
    std::unique_lock relk(gLock);
    park(self, relk);
  }
  return prev;
}

void thread_cancel(OSThread* t) {
  OSThread* self = thread_current();
  std::unique_lock lk(gLock);
  if (t->state == 0 || t->state == OS_THREAD_STATE_MORIBUND) return;
  store(t->cancelled, 1);
  if (!t->started && t != self) {
    t->state = OS_THREAD_STATE_MORIBUND;
    gChanged.notify_all();
    return;
  }
  if (t == self) {
    lk.unlock();
    interrupt_lock_release();
    lk.lock();
    park(self, lk);  // never returns
  }
  gChanged.notify_all();
}

bool thread_join(OSThread* t, void** result) {
  thread_checkpoint();
  std::unique_lock lk(gLock);
  if (t->attr & OS_THREAD_ATTR_DETACH) return false;
  if (t->state == 0) return false;
  if (t->state != OS_THREAD_STATE_MORIBUND) {
    lk.unlock();
    InterruptLockYield open;
    std::unique_lock relk(gLock);
    gChanged.wait(relk, [t] { return t->state == OS_THREAD_STATE_MORIBUND; });
    if (result) *result = t->cancelled ? nullptr : t->result;
    return true;
  }
  if (result) *result = t->cancelled ? nullptr : t->result;
  return true;
}

void thread_detach(OSThread* t) {
  std::lock_guard lk(gLock);
  t->attr |= OS_THREAD_ATTR_DETACH;
}

bool thread_is_terminated(OSThread* t) {
  std::lock_guard lk(gLock);
  return t->state == 0 || t->state == OS_THREAD_STATE_MORIBUND;
}

bool thread_is_suspended(OSThread* t) {
  std::lock_guard lk(gLock);
  return t->suspend > 0;
}

u16 thread_state(OSThread* t) {
  std::lock_guard lk(gLock);
  return t->state;
}

}  // namespace os
