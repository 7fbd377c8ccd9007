#pragma once
// The sound library's memory: blocks of the heap it is given (VORQTAZK_HEAP unless said), and
// the fixed pools its systems take their records from.
#include <cstddef>

#include "kernel/gcutils.h"
#include "platform/os/OSTypes.h"

struct _jqMemHeap;

// Size of VORQTAZK_HEAP.
u32 vorqGetHeapSize();
// 1 when `p` lies inside VORQTAZK_HEAP.
s32 vorqHeapHolds(const void* p);
// A 32-byte aligned block of VORQTAZK_HEAP (the sound kit's allocation hook).
void* vorqAlignedAlloc(u32 size);
void* vorqHeapAlignedAlloc(_jqMemHeap* heap, u32 size, const char* tag);
void* vorqHeapAlloc(_jqMemHeap* heap, u32 size, const char* tag);
// Blocks go back through quibHeapFree (kernel/qx_mem.h).

// A fixed pool of records. A record is taken while 0x80 of its in-use byte is set; the record
// type names that byte with an overload of vorqPoolByte. `cursor` is the record the next
// allocation takes, or null when a scan has to find one.
inline constexpr u8 VORQ_POOL_IN_USE = 0x80;

template <class T> struct vorqPool {
    u32 count;
    T* base;
    T* cursor;
};

// Reports a record outside its pool: the pool's range, a dump of its records six words a line,
// then "<operation> ms pointer out of bounds <address>".
void vorqPoolRangeReport(const void* record, const void* base, std::size_t bytes,
                         const char* operation);

// 1 when `record` is one of the pool's records; otherwise reports it (above) and gives 0.
template <class T> s32 vorqPoolHolds(const vorqPool<T>& pool, const T* record, const char* operation) {
    if (pool.base && record >= pool.base && record < pool.base + pool.count) return 1;
    vorqPoolRangeReport(record, pool.base, std::size_t(pool.count) * sizeof(T), operation);
    return 0;
}

// Takes the cursor's record, or the first free one when there is no cursor, moves the cursor to
// the next free record after it (wrapping; null once it comes round), and hands the record out
// cleared and marked. Null when every record is taken.
template <class T> T* vorqPoolAlloc(vorqPool<T>& pool) {
    disableIRQ();
    T* taken = pool.cursor;
    if (!taken)
        for (u32 i = 0; i < pool.count && !taken; ++i)
            if (!(vorqPoolByte(pool.base[i]) & VORQ_POOL_IN_USE)) taken = &pool.base[i];
    if (taken) {
        T* next = taken;
        do {
            next = next + 1 == pool.base + pool.count ? pool.base : next + 1;
        } while (next != taken && (vorqPoolByte(*next) & VORQ_POOL_IN_USE));
        pool.cursor = next == taken ? nullptr : next;
        *taken = T{};
        vorqPoolByte(*taken) = VORQ_POOL_IN_USE;
    }
    enableIRQ();
    return taken;
}

template <class T> void vorqPoolFree(T* record) {
    disableIRQ();
    vorqPoolByte(*record) &= u8(~VORQ_POOL_IN_USE);
    enableIRQ();
}
