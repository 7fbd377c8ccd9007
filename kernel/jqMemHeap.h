#pragma once
// The game's heap layout over the heap library, built once at start-up.
#include "kernel/jqMem.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"

// Block sizes of the record heaps: each is the size of the record the heap serves.
inline constexpr u32 QXOBJ_BLOCK_SIZE = sizeof(qxobj);
inline constexpr u32 QXSOBJ_BLOCK_SIZE = sizeof(qxsobj);
inline constexpr u32 QXMATERIAL_BLOCK_SIZE = sizeof(qxmaterial);
inline constexpr u32 QXPROC_BLOCK_SIZE = sizeof(qxproc);
inline constexpr u32 TINYSTACK_BLOCK_SIZE = 512;  // tiny process stack
inline constexpr u32 BIGSTACK_BLOCK_SIZE = 16384; // big process stack

// The size classes of headed records.
inline constexpr u32 FIXED_BLOCK_16_SIZE = 64;
inline constexpr u32 FIXED_BLOCK_32_SIZE = 128;
inline constexpr u32 FIXED_BLOCK_64_SIZE = 256;
inline constexpr u32 FIXED_BLOCK_128_SIZE = 512;
inline constexpr u32 FIXED_BLOCK_1024_SIZE = 4096;

inline constexpr u32 PERMANENT_HEAP_SIZE = 0x580000;
inline constexpr u32 SECTION_HEAP_SIZE = 0xB00000;
inline constexpr u32 VORQTAZK_HEAP_SIZE = 665600;
inline constexpr u32 WAVE_HEAP_SIZE = 0x280000;

extern _jqMemHeap* permanent_heap;
extern _jqMemHeap* section_heap;
extern _jqMemHeap* VORQTAZK_HEAP;
extern _jqMemHeap* wave_heap;
extern _jqMemHeap* cpp_heap;
extern _jqMemHeap* movie_heap;
extern _jqMemHeap* qxobj_heap;
extern _jqMemHeap* qxsobj_heap;
extern _jqMemHeap* qxmaterial_heap;
extern _jqMemHeap* qxproc_heap;
extern _jqMemHeap* fixed_block_16_heap;
extern _jqMemHeap* fixed_block_32_heap;
extern _jqMemHeap* fixed_block_64_heap;
extern _jqMemHeap* fixed_block_128_heap;
extern _jqMemHeap* fixed_block_1024_heap;
extern _jqMemHeap* tinystack_heap;
extern _jqMemHeap* bigstack_heap;
extern _jqMemHeap* overflow_heap;

void* fixed16_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);
void* fixed32_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);
void* fixed64_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);
void* fixed128_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);
void* fixed1024_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);
void* movie_strategy(u32 size, _jqMemHeap** heap, s32 code, u8 requestedIndex);

// Builds the layout after jqMemSystemCreate; 1 when every heap of it (but the refused CPP heap)
// was made.
s32 jqMemHeapInit();
