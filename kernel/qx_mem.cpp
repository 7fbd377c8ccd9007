/*
 * Forwards allocation calls from several users to the _jqMem functions, with each wrapper settling
 * the heap or taking it from its caller, and passing on labels and a line number. The 3D kit works
 * in size_t, so its requests are range-checked before they are narrowed to 32 bits.
 * setup_memory_functions gathers the kit's four functions into the table the kit calls through.
 */
#include "kernel/qx_mem.h"

#include "kernel/jqMemHeap.h"

namespace {
// The kit asks in size_t; anything past 32 bits cannot be served.
inline bool fits(std::size_t n) {
    // Without this test the cast to u32 would drop the high bits: a request for 0x100000010 bytes
    // would come back as a block of 0x10.
    return n <= 0xFFFFFFFFu;
}
} // namespace

void* game_malloc(u32 size) {
    return _jqMemMalloc(permanent_heap, size, 3, "game_malloc", "qx_mem", __LINE__);
}
void game_free(void* block) {
    _jqMemFree(block, "qx_mem", __LINE__);
}

void* _rwDolphinHeapAlloc(std::size_t size) {
    if (!fits(size)) return nullptr;
    return _jqMemMalloc(permanent_heap, u32(size), 3, "rwDolphinHeapAlloc", "rwDolphinHeap",
                        __LINE__);
}

void _rwDolphinHeapFree(void* block) {
    _jqMemFree(block, "rwDolphinHeap", __LINE__);
}

void* _rwDolphinHeapRealloc(void* block, std::size_t size) {
    // An oversized request returns before the heap is touched, so the old block is still valid and
    // still the caller's.
    if (!fits(size)) return nullptr;
    return _jqMemRealloc(block, permanent_heap, u32(size), 3, "rwDolphinHeapRealloc",
                         "rwDolphinHeap", __LINE__);
}

void* _rwDolphinHeapCalloc(std::size_t count, std::size_t size) {
    if (!fits(count) || !fits(size)) return nullptr;
    return _jqMemCalloc(permanent_heap, u32(count), u32(size), 3, "rwDolphinHeapCalloc",
                        "rwDolphinHeap", __LINE__);
}

RwMemoryFunctions* setup_memory_functions() {
    // Static, because the caller receives a pointer that must outlive this call; a repeated call
    // refills the same table with the same entries.
    static RwMemoryFunctions functions;
    // The kit's hint (the kind of object) does not choose a heap.
    functions = {[](size_t size, RwUInt32) { return _rwDolphinHeapAlloc(size); },
                 _rwDolphinHeapFree,
                 [](void* block, size_t size, RwUInt32) { return _rwDolphinHeapRealloc(block, size); },
                 [](size_t count, size_t size, RwUInt32) { return _rwDolphinHeapCalloc(count, size); }};
    return &functions;
}

void* _MovieSmallMalloc(u32 size, s32 code, const char* name, const char* file, s32 line) {
    return _jqMemMalloc(movie_heap, size, code, name, file, line);
}

void* _MovieBigMalloc(u32 size, s32 code, const char* name, const char* file, s32 line) {
    return _jqMemMalloc(movie_heap, size, code, name, file, line);
}

void* _MovieSmallCalloc(u32 count, u32 size, s32 code, const char* name, const char* file,
                        s32 line) {
    return _jqMemCalloc(movie_heap, count, size, code, name, file, line);
}

void MovieFree(void* block) {
    _jqMemFree(block, "MovieFree", __LINE__);
}

void* quibHeapAlloc(_jqMemHeap* heap, u32 size) {
    // The line argument is a fixed literal here, so it does not follow edits to this file as
    // __LINE__ does.
    return _jqMemMalloc(heap, size, 3, "vorqAlloc", "vorqMem", 58);
}

void* quibAlignedHeapAlloc(_jqMemHeap* heap, u32 size) {
    return _jqMemMalloc(heap, size, 5, "vorqAlignedAlloc", "vorqMem", 66);
}

void* quibHeapRealloc(_jqMemHeap* heap, void* block, u32 size) {
    return _jqMemRealloc(block, heap, size, 3, "vorqRealloc", "vorqMem", 75);
}

void quibHeapFree(void* block) {
    _jqMemFree(block, "vorqMem", 82);
}
