#pragma once
// Command-script pools and the script system's start-up.
#include "platform/os/OSTypes.h"

// A pool: {next free byte, end, size}; all zero when it holds no block.
struct cmo_pool {
    u8* base;
    u8* end;
    u32 size;
};

// Takes size bytes of the wave heap for the pool; the base, or 0 (the record all zero).
u8* alloc_cmo_pool(cmo_pool* pool, u32 size);
// Frees the pool's block (it starts at end - size) and clears the record; an empty record is
// only cleared.
void destroy_cmo_pool(cmo_pool* pool);
// Binds the script-callable functions; there are none yet.
void init_cmdscript_system();
