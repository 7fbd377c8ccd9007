#include "platform/gx/GXDispList.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXDraw.h"

#include <cstdio>

void GXBeginDisplayList(void* list, u32 size) { gx::stream_begin_list(list, size); }

u32 GXEndDisplayList() { return gx::stream_end_list(); }

void GXCallDisplayList(const void* list, u32 nbytes) {
    static std::vector<gx::Primitive> prims;
    if (!gx::parse_stream(static_cast<const u8*>(list), nbytes, &prims)) {
        ++gx::stream_stats().refused_lists;
        std::fprintf(stderr, "gx: display list of %u bytes refused: damaged\n", nbytes);
        return;
    }
    gx::draw_primitives(prims);
}
