#include "platform/os/OSFiber.h"

#include <cstdint>

#include "platform/os/Fibre.h"

namespace {
void call_plain(void* fn) { reinterpret_cast<void (*)()>(fn)(); }
}  // namespace

void OSSwitchFiber(void (*func)(), void* stackTop, u32 stackSize) {
  if (!func || !stackTop || stackSize < 4096) return;
  // The routine's stack top need not be aligned; keep the usable part 16-byte aligned.
  auto top = reinterpret_cast<std::uintptr_t>(stackTop) & ~std::uintptr_t{15};
  auto low = reinterpret_cast<std::uintptr_t>(stackTop) - stackSize;
  os::run_on_stack(reinterpret_cast<void*>(low), top - low, call_plain, reinterpret_cast<void*>(func));
}
