/*
 * Switches between a resumer and a fibre by saving each side's context as control leaves it.
 * resume() jumps into ctx_, the first time through trampoline(), and yield() or leave() jumps back
 * through caller_. A single slot, value_, carries the value in both directions, and tCurrent tells
 * the static calls which fibre they are in. Each jump is bracketed by the sanitizer calls, which
 * do nothing in a build without GAME_SANITIZE.
 */
#include "platform/os/Fibre.h"

#include <sys/mman.h>
#include <unistd.h>

#ifdef GAME_SANITIZE
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace os {
namespace {

namespace bc = boost::context::detail;

thread_local Fibre* tCurrent = nullptr;

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

#ifdef GAME_SANITIZE
inline void start_switch(void** fake, const void* low, std::size_t size) {
  __sanitizer_start_switch_fiber(fake, low, size);
}
inline void finish_switch(void* fake, const void** low, std::size_t* size) {
  __sanitizer_finish_switch_fiber(fake, low, size);
}
inline void unpoison(void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
inline void start_switch(void**, const void*, std::size_t) {}
inline void finish_switch(void*, const void**, std::size_t*) {}
inline void unpoison(void*, std::size_t) {}
#endif

}  // namespace

bool Fibre::create(std::size_t stackSize, Entry entry, void* arg) {
  destroy();
  std::size_t page = page_size();
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192. A size of 0 still gets one
  // page.
  std::size_t stack = (stackSize + page - 1) / page * page;
  if (stack == 0) stack = page;
  std::size_t total = stack + page;
  void* map = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (map == MAP_FAILED) return false;
  // The stack grows down from the top of the mapping, so an overrun reaches this lowest page and
  // faults instead of writing over other memory.
  if (mprotect(map, page, PROT_NONE) != 0) {
    munmap(map, total);
    return false;
  }
  map_ = static_cast<char*>(map);
  mapSize_ = total;
  stackLow_ = map_ + page;
  stackSize_ = stack;
  state_ = State::Empty;
  return restart(entry, arg);
}

void Fibre::destroy() {
  if (!map_ || state_ == State::Running) return;
  unpoison(stackLow_, stackSize_);
  munmap(map_, mapSize_);
  map_ = nullptr;
  mapSize_ = 0;
  stackLow_ = nullptr;
  stackSize_ = 0;
  ctx_ = caller_ = nullptr;
  state_ = State::Empty;
}

bool Fibre::restart(Entry entry, void* arg) {
  if (!map_ || !entry || state_ == State::Running) return false;
  // Frames left by an abandoned or suspended run are dropped; the sanitizer must forget them.
  unpoison(stackLow_, stackSize_);
  entry_ = entry;
  arg_ = arg;
  // make_fcontext wants the high end of the stack. Making a new context is what discards an
  // earlier run.
  ctx_ = bc::make_fcontext(stackLow_ + stackSize_, stackSize_, &Fibre::trampoline);
  state_ = State::Ready;
  return true;
}

void* Fibre::resume(void* value) {
  if (!runnable()) return nullptr;
  value_ = value;
  // Fibres can resume other fibres, so the one current here is put back once this one returns
  // control.
  outer_ = tCurrent;
  tCurrent = this;
  state_ = State::Running;
  void* fake = nullptr;
  start_switch(&fake, stackLow_, stackSize_);
  bc::transfer_t t = bc::jump_fcontext(ctx_, this);
  finish_switch(fake, nullptr, nullptr);
  tCurrent = outer_;
  // Still Running means the fibre came back through yield(), so its new context is kept for the
  // next resume. leave() sets Finished or Abandoned before it jumps, and that context is never
  // entered again.
  if (state_ == State::Running) {
    state_ = State::Suspended;
    ctx_ = t.fctx;
  }
  return value_;
}

void Fibre::trampoline(bc::transfer_t t) {
  Fibre* f = static_cast<Fibre*>(t.data);
  f->caller_ = t.fctx;
  finish_switch(nullptr, &f->callerLow_, &f->callerSize_);
  void* result = f->entry_(f->arg_);
  f->leave(State::Finished, result);
}

void Fibre::leave(State how, void* value) {
  value_ = value;
  state_ = how;
  // A null save slot tells the sanitizer that this stack will not be returned to, so its fake
  // frames can be released.
  start_switch(nullptr, callerLow_, callerSize_);  // this stack's run is over
  bc::jump_fcontext(caller_, this);
  __builtin_unreachable();
}

void* Fibre::yield(void* value) {
  Fibre* f = tCurrent;
  if (!f) return nullptr;
  f->value_ = value;
  start_switch(&f->fakeStack_, f->callerLow_, f->callerSize_);
  bc::transfer_t t = bc::jump_fcontext(f->caller_, f);
  finish_switch(f->fakeStack_, &f->callerLow_, &f->callerSize_);
  // Every resume() saves a new resumer context, so the one from the previous switch is stale by
  // now.
  f->caller_ = t.fctx;
  return f->value_;
}

void Fibre::abandon(void* value) {
  Fibre* f = tCurrent;
  if (!f) __builtin_trap();  // nothing to return to
  f->leave(State::Abandoned, value);
}

Fibre* Fibre::current() { return tCurrent; }

namespace {

struct StackCall {
  void (*fn)(void*);
  void* arg;
  bc::fcontext_t caller;
  const void* callerLow;
  std::size_t callerSize;
};

void stack_call_entry(bc::transfer_t t) {
  auto* call = static_cast<StackCall*>(t.data);
  call->caller = t.fctx;
  finish_switch(nullptr, &call->callerLow, &call->callerSize);
  call->fn(call->arg);
  start_switch(nullptr, call->callerLow, call->callerSize);
  bc::jump_fcontext(call->caller, nullptr);
  __builtin_unreachable();
}

}  // namespace

void run_on_stack(void* stackLow, std::size_t size, void (*fn)(void*), void* arg) {
  // This record lives on the caller's stack, which stays valid because the caller is suspended
  // until fn returns.
  StackCall call{fn, arg, nullptr, nullptr, 0};
  char* top = static_cast<char*>(stackLow) + size;
  bc::fcontext_t ctx = bc::make_fcontext(top, size, &stack_call_entry);
  Fibre* outer = tCurrent;
  // With no current fibre, a yield() inside fn returns nullptr rather than switching away from the
  // borrowed stack.
  tCurrent = nullptr;
  void* fake = nullptr;
  start_switch(&fake, stackLow, size);
  bc::jump_fcontext(ctx, &call);
  finish_switch(fake, nullptr, nullptr);
  tCurrent = outer;
}

}  // namespace os
