// One walk of 160 processes of mixed kinds, each sleeping one tick, against 160 plain calls.
#include <benchmark/benchmark.h>

#include "kernel/jqMemHeap.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSArena.h"

namespace {

volatile s32 g_work = 0;

f32 nostack_tick() {
    g_work = g_work + 1;
    return 1.0f;
}

f32 coroutine_tick() {
    for (;;) {
        g_work = g_work + 1;
        qxproc_sleep(1.0f);
    }
}

[[gnu::noinline]] f32 plain_call() {
    g_work = g_work + 1;
    return 1.0f;
}

void setup_heaps() {
    OSInit();
    jqMemSystemResetForTest();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    renew_global_instance_ctr();
    init_free_qxptrs();
    init_qxproc();
}

void BM_Dispatch160Mixed(benchmark::State& state) {
    setup_heaps();
    // 96 without stack, 48 tiny, 16 big: the pools' counts, no overflow.
    for (s32 i = 0; i < 96; ++i)
        create_qxproc_generic_nostack(0x100, i % 40, nostack_tick, 0, nullptr);
    for (s32 i = 0; i < 48; ++i)
        create_qxproc_generic_tinystack(0x200, i % 40, coroutine_tick, 0, nullptr);
    for (s32 i = 0; i < 16; ++i)
        create_qxproc_generic_bigstack(0x300, i % 40, coroutine_tick, 0, nullptr);
    qxproc_dispatch(); // first runs start the coroutines
    for (auto _ : state)
        qxproc_dispatch();
    destroy_all_qxprocs();
    init_qxproc();
}
BENCHMARK(BM_Dispatch160Mixed);

void BM_PlainCalls160(benchmark::State& state) {
    f32 (*volatile fn)() = plain_call;
    for (auto _ : state) {
        f32 sum = 0.0f;
        for (s32 i = 0; i < 160; ++i)
            sum += fn();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainCalls160);

// Creating and ending a tiny-stack process: the fibre comes from the pool.
void BM_CreateDestroyTiny(benchmark::State& state) {
    setup_heaps();
    for (auto _ : state) {
        qxproc* p = create_qxproc_generic_tinystack(0x400, 10, coroutine_tick, 0, nullptr);
        qxhdr_destroy(&p->header);
        discard_list(&active_proc_list);
    }
    init_qxproc();
}
BENCHMARK(BM_CreateDestroyTiny);

} // namespace
