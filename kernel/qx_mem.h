#pragma once
// The game's allocation wrappers over its heaps: the game's own "malloc" callers, the 3D kit, the
// movie player and the sound and file libraries. The C library's malloc is left alone.
#include "kernel/jqMem.h"
#include "platform/kit3d/RwEngine.h"

#include <cstddef>

// The game's "malloc"/"free": the permanent heap, 16-byte aligned.
void* game_malloc(u32 size);
void game_free(void* block);

// The 3D kit's memory functions: the permanent heap, 16-byte aligned.
void* _rwDolphinHeapAlloc(std::size_t size);
void _rwDolphinHeapFree(void* block);
void* _rwDolphinHeapRealloc(void* block, std::size_t size);
void* _rwDolphinHeapCalloc(std::size_t count, std::size_t size);

// The table handed to the kit at its start-up, in the order alloc, free, realloc, calloc.
RwMemoryFunctions* setup_memory_functions();

// The movie player's memory: the movie heap, whose strategy places blocks in the wave, section
// and permanent heaps.
void* _MovieSmallMalloc(u32 size, s32 code, const char* name, const char* file = nullptr,
                        s32 line = 0);
void* _MovieBigMalloc(u32 size, s32 code, const char* name, const char* file = nullptr,
                      s32 line = 0);
void* _MovieSmallCalloc(u32 count, u32 size, s32 code, const char* name, const char* file = nullptr,
                        s32 line = 0);
void MovieFree(void* block);

// The sound and file libraries' memory, on the heap they name.
void* quibHeapAlloc(_jqMemHeap* heap, u32 size);
void* quibAlignedHeapAlloc(_jqMemHeap* heap, u32 size);
void* quibHeapRealloc(_jqMemHeap* heap, void* block, u32 size);
void quibHeapFree(void* block);
