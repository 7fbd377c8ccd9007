#pragma once
// The free bytes of the game's heaps, without the test framework (the benchmarks use it too).
#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"

#include <vector>

// The free bytes of every game heap, in one order: the leak checker does not see inside the
// heaps, so fixtures compare these before and after what they start and shut down.
inline std::vector<u32> heap_free_totals() {
    std::vector<u32> v;
    for (_jqMemHeap* h :
         {permanent_heap, section_heap, VORQTAZK_HEAP, wave_heap, cpp_heap, movie_heap, qxobj_heap,
          qxsobj_heap, qxmaterial_heap, qxproc_heap, fixed_block_16_heap, fixed_block_32_heap,
          fixed_block_64_heap, fixed_block_128_heap, fixed_block_1024_heap, tinystack_heap,
          bigstack_heap, overflow_heap}) {
        _jqMemHeapInfo info{};
        if (h) jqMemHeapGetInfo(h, &info);
        v.push_back(info.bytesFree);
    }
    return v;
}
