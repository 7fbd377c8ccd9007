#pragma once
// The OS arena: one host block standing for all free memory of the console, with the OS's own
// simple allocator over it. The game's heap library takes the whole arena from it once.
#include "platform/os/OSTypes.h"

using OSHeapHandle = s32;

// Sets up the arena (the host block is allocated on the first call only).
void OSInit();

void* OSGetArenaLo();
void* OSGetArenaHi();
void OSSetArenaLo(void* lo);
void OSSetArenaHi(void* hi);

// Prepares the OS allocator for up to maxHeaps heaps in [arenaStart, arenaEnd); returns the new
// arena low (arenaStart rounded up to 32 bytes).
void* OSInitAlloc(void* arenaStart, void* arenaEnd, s32 maxHeaps);
// A heap over [start, end) (rounded inwards to 32 bytes); -1 when no slot or no room is left.
OSHeapHandle OSCreateHeap(void* start, void* end);
// Makes heap current; returns the previous current heap (-1 for none).
OSHeapHandle OSSetCurrentHeap(OSHeapHandle heap);
// Free bytes of the heap after a consistency check, or -1 when the heap is invalid or damaged.
s32 OSCheckHeap(OSHeapHandle heap);
// A 32-byte aligned block of at least size bytes, or nullptr.
void* OSAllocFromHeap(OSHeapHandle heap, u32 size);
void OSFreeToHeap(OSHeapHandle heap, void* ptr);

// Test seam: forgets the OS heaps and puts the arena bounds back to the whole host block.
void OSArenaResetForTest();
