// One fibre switch: a resume and the fibre's yield back make two switches.
#include <benchmark/benchmark.h>

#include "platform/os/Fibre.h"
#include "platform/os/OSInterrupt.h"

namespace {

void* ping(void*) {
  // Never returns: each resume continues after the last yield and loops straight into the next, so
  // the fibre can be resumed without limit.
  for (;;) os::Fibre::yield();
}

void BM_FibreSwitch(benchmark::State& state) {
  os::Fibre f;
  f.create(os::Fibre::kSmallStack, ping, nullptr);
  for (auto _ : state) f.resume();
  state.SetItemsProcessed(state.iterations() * 2);
  // The rate is switches per second and kInvert turns it into seconds per switch: 1,000,000
  // iterations in 0.1 s give 5e-8, displayed as 50n.
  state.counters["ns_per_switch"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 2, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FibreSwitch);

void BM_InterruptDisableRestore(benchmark::State& state) {
  for (auto _ : state) {
    BOOL l = OSDisableInterrupts();
    benchmark::DoNotOptimize(l);
    // Restoring the saved state, rather than simply enabling, leaves interrupts as each pass found
    // them.
    OSRestoreInterrupts(l);
  }
}
BENCHMARK(BM_InterruptDisableRestore);

}  // namespace
