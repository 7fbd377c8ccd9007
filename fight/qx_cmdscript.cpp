#include "fight/qx_cmdscript.h"

#include "kernel/jqMem.h"
#include "kernel/jqMemHeap.h"

u8* alloc_cmo_pool(cmo_pool* pool, u32 size) {
    u8* block = static_cast<u8*>(_jqMemMalloc(wave_heap, size, 3, "cmo pool"));
    if (!block) {
        *pool = {};
        return nullptr;
    }
    *pool = {block, block + size, size};
    return block;
}

void destroy_cmo_pool(cmo_pool* pool) {
    if (pool->end) _jqMemFree(pool->end - pool->size);
    *pool = {};
}

void init_cmdscript_system() {}
