#pragma once
// The heap library ("0.90 rev 0"): a hierarchy of named heaps over the OS arena. Inside the library
// every link is a 32-bit offset from the arena base, so block headers keep their 16 bytes; callers
// get plain host pointers. The library takes no lock: only the main thread may call it.
#include "platform/os/OSTypes.h"

#define jqMEM_VERSION "0.90 rev 0"

struct _jqMemHeap;

enum jqMemHeapType : s32 {
    jqMEM_HEAP_DYNAMIC = 0,
    jqMEM_HEAP_VIRTUAL = 1,
    jqMEM_HEAP_FIXED_BLOCK = 2,
    jqMEM_HEAP_BEST_FIT = 3,
    jqMEM_HEAP_OVERFLOW = 4,
};

// Alignment codes; 0, 1, 3, 4 and any unlisted value give 16 bytes.
enum jqMemEnumAlign : s32 {
    jqMEM_ALIGN_16 = 4,
    jqMEM_ALIGN_32 = 5,
    jqMEM_ALIGN_64 = 6,
    jqMEM_ALIGN_128 = 7,
    jqMEM_ALIGN_256 = 8,
    jqMEM_ALIGN_NONE = 128,
};

inline constexpr u32 jqMEM_BLOCK_HEADER_SIZE = 16;
inline constexpr u32 jqMEM_HEAP_HEADER_SIZE = 112;
inline constexpr u32 jqMEM_HEAP_MAGIC = 0xBEABBEABu;
inline constexpr u32 jqMEM_VIRTUAL_HEAP_SIZE = 143;

// Header flags.
inline constexpr u8 jqMEM_FLAG_ALIGN_MASK = 0x0F; // alignment as a power of two (0, or 4 to 8)
inline constexpr u8 jqMEM_FLAG_PREV_FREE = 0x10;  // the block physically before this one is free
inline constexpr u8 jqMEM_FLAG_FREE = 0x20;

// 16 bytes directly before a block's payload; prev/next are offsets from the arena base.
// Used block: prev/next link the used list (newer/older). Free block: the free list (lower/higher
// address). The header of a user pointer p is at p - 16 - p[-1].
#pragma pack(push, 1)
struct _memUsedHdr {
    u32 prev;
    u32 next;
    u32 size;   // payload bytes up to the next header
    u8 slack;   // payload size minus the (rounded) size asked for
    u8 reqHeap; // index of the heap a strategy was asked, when another heap served it
    u8 flags;
    u8 pad; // bytes between the header and the user pointer
};
#pragma pack(pop)
using _memFreeHdr = _memUsedHdr;
static_assert(sizeof(_memUsedHdr) == jqMEM_BLOCK_HEADER_SIZE);

// A strategy serves every request made to its heap; it may store the heap that served into *heap.
using jqMemStrategyFn = void* (*)(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);

struct _jqMemHeapParams {
    jqMemStrategyFn strategy;
    u32 blockSize;
    u32 param;
    u8 allocFill;
    u8 freeFill;
    u8 overflowAllowed;
    u32 user[2];
};

struct _jqMemFixedBlockParams {
    u32 count;
    u32 blockSize;
    s32 alignCode;
    u32 unused[2];
};

struct _jqMemHeapCreateParams {
    _jqMemHeap* parent;
    u32 size;
    u32 unused;
    s32 type; // jqMemHeapType
    const _jqMemFixedBlockParams* fixed;
    const char* name;
    u32 extraHeaders;
};

struct _jqMemHeapInfo {
    const char* name;
    void* start;
    void* end;
    u32 size;
    s32 type;
    u8 overflowed;
    u8 index;
    u32 bytesInUse;
    u32 peakBytesInUse;
    u32 totalBytes;
    u32 blocksInUse;
    u32 peakBlocksInUse;
    u32 bytesFree;
};

u32 jqMemSystemGetAvailSize();
s32 jqMemSystemCreate(u32 size, const u32* params);
_jqMemHeap* jqMemSystemGetHeap(s32 slot);
s32 jqMemSystemSetHeap(s32 slot, _jqMemHeap* heap);

_jqMemHeap* _jqMemHeapCreate(const _jqMemHeapCreateParams* create, const _jqMemHeapParams* params,
                             const char* file, s32 line);

void* _jqMemMalloc(_jqMemHeap* heap, u32 size, s32 code, const char* name = nullptr,
                   const char* file = nullptr, s32 line = 0);
void* _jqMemMallocVirtual(_jqMemHeap* heap, u32 size, s32 code, const char* name, const char* file,
                          s32 line, u8 requestedIndex);
void* _jqMemCalloc(_jqMemHeap* heap, u32 count, u32 size, s32 code, const char* name = nullptr,
                   const char* file = nullptr, s32 line = 0);
void* _jqMemRealloc(void* block, _jqMemHeap* heap, u32 size, s32 code, const char* name = nullptr,
                    const char* file = nullptr, s32 line = 0);
void _jqMemFree(void* block, const char* file = nullptr, s32 line = 0);

s32 jqMemHeapGetInfo(_jqMemHeap* heap, _jqMemHeapInfo* info);
s32 jqMemHeapGetMaxFreeBlock(_jqMemHeap* heap, u32* largest, u32* count);
u32 jqMemHeapGetFixedBlockHeapSize(const _jqMemFixedBlockParams* fixed);
s32 jqMemHeapGetDefaultParams(_jqMemHeapParams* params);
s32 jqMemHeapGetParams(_jqMemHeap* heap, _jqMemHeapParams* params);
s32 jqMemHeapSetParams(_jqMemHeap* heap, const _jqMemHeapParams* params);
void* jqMemHeapStrategyCallback(u32 size, _jqMemHeap* heap, s32 code, u8 requestedIndex);
s32 jqMemHeapWipe(_jqMemHeap* heap);

void MEMPRINT(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test seam: forgets every heap and the arena so that a test can build a fresh system.
void jqMemSystemResetForTest();
