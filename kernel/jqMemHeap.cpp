/*
 * Builds the game's heaps in one pass at start-up and supplies the fallback rules for requests
 * that the heap asked cannot meet itself. jqMemHeapInit carves the large regions from the system
 * heap and the fixed-block heaps from wave_heap, then gives the largest block still free to
 * overflow_heap. The strategies are handed to the library when a heap is created, and each passes
 * an ordered list of heaps to tryHeaps. They read the heap globals at call time, so a list can
 * name overflow_heap before that heap exists.
 */
#include "kernel/jqMemHeap.h"

#include <initializer_list>

_jqMemHeap* permanent_heap = nullptr;
_jqMemHeap* section_heap = nullptr;
_jqMemHeap* VORQTAZK_HEAP = nullptr;
_jqMemHeap* wave_heap = nullptr;
_jqMemHeap* cpp_heap = nullptr;
_jqMemHeap* movie_heap = nullptr;
_jqMemHeap* qxobj_heap = nullptr;
_jqMemHeap* qxsobj_heap = nullptr;
_jqMemHeap* qxmaterial_heap = nullptr;
_jqMemHeap* qxproc_heap = nullptr;
_jqMemHeap* fixed_block_16_heap = nullptr;
_jqMemHeap* fixed_block_32_heap = nullptr;
_jqMemHeap* fixed_block_64_heap = nullptr;
_jqMemHeap* fixed_block_128_heap = nullptr;
_jqMemHeap* fixed_block_1024_heap = nullptr;
_jqMemHeap* tinystack_heap = nullptr;
_jqMemHeap* bigstack_heap = nullptr;
_jqMemHeap* overflow_heap = nullptr;

namespace {

// One attempt per heap, in order; the first that serves becomes the caller's heap. A block served
// by another heap than the one asked records the index of the one asked.
template <class... Heaps> void* tryHeaps(u32 size, _jqMemHeap** heap, s32 code, Heaps... heaps) {
    // Saved first, because a successful attempt overwrites *heap. When no heap serves, *heap keeps
    // its value and the result is null.
    _jqMemHeap* asked = *heap;
    s32 requested = -1;
    void* p = nullptr;
    auto attempt = [&](_jqMemHeap* h) {
        // The index is looked up on the first heap that differs from the one asked and reused for
        // the rest. A request that the asked heap serves itself skips the lookup and passes 0.
        if (h != asked && requested < 0) {
            _jqMemHeapInfo info;
            requested = jqMemHeapGetInfo(asked, &info) ? info.index : 0;
        }
        p = jqMemHeapStrategyCallback(size, h, code, h == asked ? 0 : u8(requested));
        if (p) *heap = h;
        return p != nullptr;
    };
    (attempt(heaps) || ...);
    return p;
}

_jqMemHeap* makeHeap(_jqMemHeap* parent, u32 size, s32 type, const _jqMemFixedBlockParams* fixed,
                     const char* name, jqMemStrategyFn strategy, s32 line) {
    _jqMemHeapCreateParams create{parent, size, 0, type, fixed, name, 0};
    _jqMemHeapParams params{strategy, 0, 0, 0xAB, 0, 1, {0, 0}};
    return _jqMemHeapCreate(&create, &params, "jqMemHeap", line);
}

_jqMemHeap* makeFixed(const char* name, u32 count, u32 blockSize, s32 code,
                      jqMemStrategyFn strategy, s32 line) {
    _jqMemFixedBlockParams fixed{count, blockSize, code, {0, 0}};
    // The size is 0 because count and blockSize in fixed describe the heap. The parent is
    // wave_heap, which must therefore be made first.
    return makeHeap(wave_heap, 0, jqMEM_HEAP_FIXED_BLOCK, &fixed, name, strategy, line);
}

} // namespace

// Tries its own 64-byte blocks, then the 128-byte class, then the general heaps. It climbs one
// class at most, so small requests cannot drain the larger classes.
void* fixed16_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, fixed_block_16_heap, fixed_block_32_heap, wave_heap,
                    overflow_heap);
}
void* fixed32_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, fixed_block_32_heap, fixed_block_64_heap, wave_heap,
                    overflow_heap);
}
void* fixed64_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, fixed_block_64_heap, fixed_block_128_heap, wave_heap,
                    overflow_heap);
}
// Goes from the 512-byte blocks straight to wave_heap, leaving the 4096-byte blocks alone.
void* fixed128_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, fixed_block_128_heap, wave_heap, overflow_heap);
}
void* fixed1024_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, fixed_block_1024_heap, wave_heap, overflow_heap);
}
// movie_heap is not in its own list, so whatever is served comes from another heap, which is told
// the index of movie_heap.
void* movie_strategy(u32 size, _jqMemHeap** heap, s32 code, u8) {
    return tryHeaps(size, heap, code, wave_heap, section_heap, permanent_heap, overflow_heap);
}

s32 jqMemHeapInit() {
    _jqMemHeap* sys = jqMemSystemGetHeap(0);
    permanent_heap = makeHeap(sys, PERMANENT_HEAP_SIZE, jqMEM_HEAP_DYNAMIC, nullptr,
                              "Permanent heap", nullptr, __LINE__);
    section_heap = makeHeap(sys, SECTION_HEAP_SIZE, jqMEM_HEAP_DYNAMIC, nullptr, "Section heap",
                            nullptr, __LINE__);
    VORQTAZK_HEAP = makeHeap(sys, VORQTAZK_HEAP_SIZE, jqMEM_HEAP_DYNAMIC, nullptr, "VORQTAZK heap",
                             nullptr, __LINE__);
    wave_heap =
        makeHeap(sys, WAVE_HEAP_SIZE, jqMEM_HEAP_DYNAMIC, nullptr, "Wave heap", nullptr, __LINE__);
    // A size of 0 is refused, so the default-heap slot stays empty.
    cpp_heap = makeHeap(sys, 0, jqMEM_HEAP_DYNAMIC, nullptr, "CPP heap", nullptr, __LINE__);
    jqMemSystemSetHeap(2, cpp_heap);
    movie_heap = makeHeap(sys, jqMEM_VIRTUAL_HEAP_SIZE, jqMEM_HEAP_VIRTUAL, nullptr, "MPEG heap",
                          movie_strategy, __LINE__);

    // These heaps share the 0x280000 bytes of wave_heap with the strategies' fallback blocks, so
    // raising a count shrinks that reserve. The 1024 class alone takes 96 * 4096 = 393216 bytes of
    // payload.
    qxobj_heap = makeFixed("QXOBJ fixed block heap", 100, QXOBJ_BLOCK_SIZE, 4, nullptr, __LINE__);
    qxsobj_heap =
        makeFixed("QXSOBJ fixed block heap", 120, QXSOBJ_BLOCK_SIZE, 4, nullptr, __LINE__);
    qxmaterial_heap =
        makeFixed("QXMATERIAL fixed block heap", 100, QXMATERIAL_BLOCK_SIZE, 4, nullptr, __LINE__);
    qxproc_heap =
        makeFixed("QXPROC fixed block heap", 160, QXPROC_BLOCK_SIZE, 3, nullptr, __LINE__);
    fixed_block_16_heap =
        makeFixed("fixed block 16 heap", 256, FIXED_BLOCK_16_SIZE, 4, fixed16_strategy, __LINE__);
    fixed_block_32_heap =
        makeFixed("fixed block 32 heap", 128, FIXED_BLOCK_32_SIZE, 4, fixed32_strategy, __LINE__);
    fixed_block_64_heap =
        makeFixed("fixed block 64 heap", 64, FIXED_BLOCK_64_SIZE, 4, fixed64_strategy, __LINE__);
    fixed_block_128_heap =
        makeFixed("fixed block 128 heap", 64, FIXED_BLOCK_128_SIZE, 4, fixed128_strategy, __LINE__);
    fixed_block_1024_heap = makeFixed("fixed block 1024 heap", 96, FIXED_BLOCK_1024_SIZE, 4,
                                      fixed1024_strategy, __LINE__);
    tinystack_heap =
        makeFixed("TINYSTACK fixed block heap", 144, TINYSTACK_BLOCK_SIZE, 3, nullptr, __LINE__);
    bigstack_heap =
        makeFixed("BIGSTACK fixed block heap", 16, BIGSTACK_BLOCK_SIZE, 3, nullptr, __LINE__);

    // Measured after the other children of sys are carved, since the overflow heap takes the whole
    // of the largest free block. A heap added to sys below this point would find that block gone.
    u32 largest = 0;
    jqMemHeapGetMaxFreeBlock(sys, &largest, nullptr);
    MEMPRINT("==>> allocated OVERFLOW_HEAP size: %6.2f K\n", double(largest) / 1024.0);
    overflow_heap =
        makeHeap(sys, largest, jqMEM_HEAP_OVERFLOW, nullptr, "OVERFLOW Heap", nullptr, __LINE__);
    jqMemSystemSetHeap(1, overflow_heap);

    // Creation does not stop at the first failure; the results are checked together here. Heaps
    // already made stay in place when 0 is returned.
    for (_jqMemHeap* h : std::initializer_list<_jqMemHeap*>{
             permanent_heap, section_heap, VORQTAZK_HEAP, wave_heap, movie_heap, qxobj_heap,
             qxsobj_heap, qxmaterial_heap, qxproc_heap, fixed_block_16_heap, fixed_block_32_heap,
             fixed_block_64_heap, fixed_block_128_heap, fixed_block_1024_heap, tinystack_heap,
             bigstack_heap, overflow_heap})
        if (!h) return 0;
    return 1;
}
