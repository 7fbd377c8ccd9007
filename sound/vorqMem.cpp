/*
 * Wraps the kernel's heap for the sound library and reports records that fall outside a pool. The
 * allocation calls pass heap, size, alignment and tag on to _jqMemMalloc and give back its result
 * unchecked, so callers test it for null. The heap queries read the heap's description afresh at
 * each call; no state is kept here.
 */
#include "sound/vorqMem.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"
#include "platform/os/OSReport.h"

namespace {

_jqMemHeapInfo heap_info() {
    _jqMemHeapInfo info{};
    jqMemHeapGetInfo(VORQTAZK_HEAP, &info);
    return info;
}

} // namespace

u32 vorqGetHeapSize() {
    return heap_info().size;
}

s32 vorqHeapHolds(const void* p) {
    const _jqMemHeapInfo info = heap_info();
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(info.start);
    // The end is exclusive, and a heap without a start address holds nothing.
    return info.start && a >= start && a < start + vorqGetHeapSize() ? 1 : 0;
}

void* vorqAlignedAlloc(u32 size) {
    return vorqHeapAlignedAlloc(VORQTAZK_HEAP, size, "VORQ heap aligned alloc");
}

void* vorqHeapAlignedAlloc(_jqMemHeap* heap, u32 size, const char* tag) {
    return _jqMemMalloc(heap, size, jqMEM_ALIGN_32, tag, "vorqMem", __LINE__);
}

void* vorqHeapAlloc(_jqMemHeap* heap, u32 size, const char* tag) {
    return _jqMemMalloc(heap, size, 3, tag, "vorqMem", __LINE__);
}

void vorqPoolRangeReport(const void* record, const void* base, std::size_t bytes,
                         const char* operation) {
    const auto* first = static_cast<const u8*>(base);
    OSReport("Bad ms pointer: %08" PRIxPTR "  pool range %08" PRIxPTR " to %08" PRIxPTR " \n",
             reinterpret_cast<std::uintptr_t>(record), reinterpret_cast<std::uintptr_t>(first),
             reinterpret_cast<std::uintptr_t>(first + bytes));
    if (first)
        for (std::size_t at = 0; at + 4 <= bytes; at += 24) {
            // A line needs at most 16 address digits, a colon and six words of nine characters, 71
            // in all, so n stays inside the buffer.
            char line[128];
            int n = std::snprintf(line, sizeof line, "%08" PRIxPTR ":",
                                  reinterpret_cast<std::uintptr_t>(first + at));
            // The last line stops at the last whole word: 32 bytes print six words, then two.
            for (std::size_t w = at; w < at + 24 && w + 4 <= bytes; w += 4) {
                u32 word;
                std::memcpy(&word, first + w, 4);
                n += std::snprintf(line + n, sizeof line - size_t(n), " %08x", word);
            }
            OSReport("%s\n", line);
        }
    OSReport("%s ms pointer out of bounds %" PRIxPTR "\n", operation,
             reinterpret_cast<std::uintptr_t>(record));
}
