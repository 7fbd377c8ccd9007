/*
 * Passes display-list recording to the stream writer and replay to the list cache; nothing is kept
 * here.
 */
#include "platform/gx/GXDispList.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXListCache.h"

void GXBeginDisplayList(void* list, u32 size) { gx::stream_begin_list(list, size); }

u32 GXEndDisplayList() { return gx::stream_end_list(); }

void GXCallDisplayList(const void* list, u32 nbytes) {
    gx::list_cache_draw(static_cast<const u8*>(list), nbytes);
}
