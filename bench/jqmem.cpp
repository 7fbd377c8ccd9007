// Small blocks on a dynamic heap and on a fixed-block heap of the game's layout, against the C
// library's malloc/free. Each iteration takes 64 blocks and gives them back.
#include "kernel/jqMemHeap.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int kBlocks = 64;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
}

template <class Alloc, class Free> void run(benchmark::State& state, Alloc alloc, Free release) {
    void* blocks[kBlocks];
    const bool lifo = state.range(0) != 0;
    for (auto _ : state) {
        for (int k = 0; k < kBlocks; k++)
            blocks[k] = alloc(16 + (k & 3) * 16);
        benchmark::DoNotOptimize(blocks);
        if (lifo)
            for (int k = kBlocks - 1; k >= 0; k--)
                release(blocks[k]);
        else
            for (int k = 0; k < kBlocks; k++)
                release(blocks[k]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

void BM_glibc(benchmark::State& state) {
    run(
        state, [](u32 n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_jqMem_dynamic(benchmark::State& state) {
    setUp();
    run(
        state, [](u32 n) { return _jqMemMalloc(wave_heap, n, 4); }, [](void* p) { _jqMemFree(p); });
}

// The size-class heap of small headed records, through its strategy.
void BM_jqMem_fixed_block_16(benchmark::State& state) {
    setUp();
    run(
        state, [](u32 n) { return _jqMemMalloc(fixed_block_16_heap, n, 4); },
        [](void* p) { _jqMemFree(p); });
}

// A record heap without a strategy.
void BM_jqMem_fixed_qxsobj(benchmark::State& state) {
    setUp();
    run(
        state, [](u32 n) { return _jqMemMalloc(qxsobj_heap, n, 4); },
        [](void* p) { _jqMemFree(p); });
}

} // namespace

// Argument: 1 frees in reverse order (newest first), 0 in allocation order.
BENCHMARK(BM_glibc)->Arg(1)->Arg(0);
BENCHMARK(BM_jqMem_dynamic)->Arg(1)->Arg(0);
BENCHMARK(BM_jqMem_fixed_block_16)->Arg(1)->Arg(0);
BENCHMARK(BM_jqMem_fixed_qxsobj)->Arg(1)->Arg(0);
