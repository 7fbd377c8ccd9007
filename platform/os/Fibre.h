#pragma once
// Stackful fibres over Boost.Context's fcontext, for the process scheduler.
//
// A fibre runs on a stack of its own (mmap'd, with a PROT_NONE guard page below it). The
// resumer runs it with resume() until it comes back: by yield() (it can be resumed later and
// yield() returns the value of that resume), by returning from its entry (Finished), or by
// abandon() (Abandoned). yield() and abandon() may be called at any depth inside the fibre.
// restart() makes a finished, abandoned or suspended fibre start again from its entry on the
// same stack.
//
// Rule for code that runs inside fibres: hold no RAII resource (lock guard, container, smart
// pointer, open file) on the fibre's stack across a call that may yield or abandon. An
// abandoned or restarted fibre's frames are dropped without unwinding: no destructor runs.
//
// Built with AddressSanitizer (GAME_SANITIZE), every switch tells the sanitizer which stack it
// enters, and an abandoned stack's poisoning is cleared before the stack is used again.
#include <boost/context/detail/fcontext.hpp>
#include <cstddef>

#include "platform/os/OSTypes.h"

namespace os {

class Fibre {
 public:
  using Entry = void* (*)(void* arg);
  enum class State : u8 { Empty, Ready, Running, Suspended, Finished, Abandoned };

  static constexpr std::size_t kSmallStack = 64 * 1024;
  static constexpr std::size_t kBigStack = 256 * 1024;

  Fibre() = default;
  ~Fibre() { destroy(); }
  Fibre(const Fibre&) = delete;
  Fibre& operator=(const Fibre&) = delete;

  // Maps the stack and prepares the first run of entry(arg). False when no stack can be had.
  bool create(std::size_t stackSize, Entry entry, void* arg);
  // Unmaps the stack. Not while the fibre is running.
  void destroy();
  // Starts over from entry(arg) on the same stack. Not while the fibre is running.
  bool restart(Entry entry, void* arg);

  // Runs the fibre until it yields, finishes or is abandoned; returns the value it passed
  // (yield, abandon) or its entry's result. A fibre that cannot run returns nullptr at once.
  void* resume(void* value = nullptr);

  // Inside a fibre: back to the resumer. Returns the value of the next resume().
  static void* yield(void* value = nullptr);
  // Inside a fibre: back to the resumer for good; the rest of the fibre's code never runs.
  [[noreturn]] static void abandon(void* value = nullptr);
  // The fibre the calling code runs in, or nullptr outside fibres.
  static Fibre* current();

  State state() const { return state_; }
  bool runnable() const { return state_ == State::Ready || state_ == State::Suspended; }
  std::size_t stackSize() const { return stackSize_; }

 private:
  using Context = boost::context::detail::fcontext_t;
  static void trampoline(boost::context::detail::transfer_t t);
  [[noreturn]] void leave(State how, void* value);

  Context ctx_ = nullptr;     // the fibre's saved context
  Context caller_ = nullptr;  // the resumer's saved context
  void* value_ = nullptr;
  Entry entry_ = nullptr;
  void* arg_ = nullptr;
  Fibre* outer_ = nullptr;  // the fibre that was current at resume()
  char* map_ = nullptr;
  std::size_t mapSize_ = 0;
  char* stackLow_ = nullptr;
  std::size_t stackSize_ = 0;
  State state_ = State::Empty;
  // Sanitizer bookkeeping (unused otherwise).
  void* fakeStack_ = nullptr;
  const void* callerLow_ = nullptr;
  std::size_t callerSize_ = 0;
};

// Runs fn(arg) on the given memory as its stack and returns when fn returns. fn is not a fibre:
// it must not yield or abandon.
void run_on_stack(void* stackLow, std::size_t size, void (*fn)(void*), void* arg);

}  // namespace os
