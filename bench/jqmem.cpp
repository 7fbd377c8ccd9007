// Small blocks on the game's heaps against the C library's malloc/free, in real time. Each round
// takes 64 blocks and gives them back (newest first, or in allocation order); every iteration runs
// one glibc round and one heap round back to back, so both see the same machine load. The
// reported time is the heap's; "ratio" is heap time over glibc time for the same rounds.
#include "kernel/jqMemHeap.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

using Clock = std::chrono::steady_clock;

template <class Alloc, class Free> double round(Alloc alloc, Free release, bool lifo) {
    void* blocks[kBlocks];
    const auto t0 = Clock::now();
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
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

template <class Alloc, class Free>
void against_glibc(benchmark::State& state, Alloc alloc, Free release) {
    setUp();
    const bool lifo = state.range(0) != 0;
    auto glibc_alloc = [](u32 n) { return std::malloc(n); };
    auto glibc_free = [](void* p) { std::free(p); };
    // Warm both: glibc's caches and the heap's first split.
    round(glibc_alloc, glibc_free, lifo);
    round(alloc, release, lifo);
    double heap = 0, glibc = 0;
    bool heap_first = false;
    for (auto _ : state) {
        // Alternate the order so neither side always runs on a cache the other warmed.
        heap_first = !heap_first;
        double h, g;
        if (heap_first) {
            h = round(alloc, release, lifo);
            g = round(glibc_alloc, glibc_free, lifo);
        } else {
            g = round(glibc_alloc, glibc_free, lifo);
            h = round(alloc, release, lifo);
        }
        state.SetIterationTime(h);
        heap += h;
        glibc += g;
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
    state.counters["glibc_ns"] = benchmark::Counter(glibc * 1e9 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(glibc > 0 ? heap / glibc : 0);
}

// A dynamic heap: first fit from the top, split, merge.
void BM_jqMem_dynamic(benchmark::State& state) {
    against_glibc(
        state, [](u32 n) { return _jqMemMalloc(wave_heap, n, 4); }, [](void* p) { _jqMemFree(p); });
}

// The size-class heap of small headed records, through its strategy.
void BM_jqMem_fixed_block_16(benchmark::State& state) {
    against_glibc(
        state, [](u32 n) { return _jqMemMalloc(fixed_block_16_heap, n, 4); },
        [](void* p) { _jqMemFree(p); });
}

// A record heap without a strategy.
void BM_jqMem_fixed_qxsobj(benchmark::State& state) {
    against_glibc(
        state, [](u32 n) { return _jqMemMalloc(qxsobj_heap, n, 4); },
        [](void* p) { _jqMemFree(p); });
}

} // namespace

// Argument: 1 frees in reverse order (newest first), 0 in allocation order.
BENCHMARK(BM_jqMem_dynamic)->Arg(1)->Arg(0)->UseManualTime();
BENCHMARK(BM_jqMem_fixed_block_16)->Arg(1)->Arg(0)->UseManualTime();
BENCHMARK(BM_jqMem_fixed_qxsobj)->Arg(1)->Arg(0)->UseManualTime();
