#pragma once
// The graphics processor's command stream, as immediate drawing and display lists write it, and
// the one reader that decodes it.
//
// Format: one command byte, then its operands.
//   0x00                  no operation (display lists are padded with it to 32 bytes)
//   0x48                  invalidate the vertex cache (no effect here)
//   primitive | vtxfmt    GXPrimitive in the high five bits, the vertex format in the low three;
//                         then a vertex count (u16) and that many vertices laid out as the vertex
//                         descriptor and the format's attribute formats say at decode time.
// Multi-byte values (counts, indices, vertex components) are in the game's own byte order, the
// order of the vertex arrays it writes in memory.
#include "platform/os/OSTypes.h"

#include <algorithm>
#include <vector>

namespace gx {

enum : u8 { CMD_NOP = 0x00, CMD_INVAL_VTX = 0x48 };

bool is_primitive(u8 prim);

// Bytes of one vertex in the given format under the current descriptor.
u32 vertex_size(u32 vtxfmt);

// --- Writer ---
struct StreamWriter {
    u8* data = nullptr;
    u32 size = 0;
    u32 cap = 0;
    bool overflow = false;
    bool list_mode = false;
    std::vector<u8> immediate; // backing store outside display lists

    bool in_begin = false;
    u32 begin_offset = 0; // of the first vertex byte
    u8 prim = 0, vtxfmt = 0;
    u16 nverts = 0;
};

StreamWriter& writer();

inline void stream_put_raw(const void* p, u32 n) {
    StreamWriter& w = writer();
    if (w.size + n > w.cap) {
        if (w.list_mode) {
            w.overflow = true;
            return;
        }
        w.immediate.resize(std::max<size_t>(w.immediate.size() * 2, w.size + n + 256));
        w.data = w.immediate.data();
        w.cap = u32(w.immediate.size());
    }
    const u8* s = static_cast<const u8*>(p);
    for (u32 i = 0; i < n; ++i) w.data[w.size + i] = s[i];
    w.size += n;
}

// Vertex data outside GXBegin/GXEnd would sit in a list as commands the reader refuses: dropped.
void stream_stray(u32 n);

// Vertex data of the open primitive.
inline void stream_put(const void* p, u32 n) {
    if (!writer().in_begin) {
        stream_stray(n);
        return;
    }
    stream_put_raw(p, n);
}

// Starts immediate-mode writing (outside display lists the stream restarts at every GXBegin).
void stream_begin(u8 prim, u8 vtxfmt, u16 nverts);
// Ends a primitive: checks that exactly the vertices announced were written; immediate mode then
// draws it. Returns false when the primitive was refused.
bool stream_end();
// Display-list recording.
void stream_begin_list(void* buf, u32 size);
u32 stream_end_list(); // bytes written (padded to 32) or 0 when the list did not fit
void stream_abort();

// --- Reader ---
struct Primitive {
    u8 prim, vtxfmt;
    u16 count;
    const u8* vertices;
};

// Walks a stream into its primitives. Fails, giving nothing, when any command is unknown or any
// primitive's vertices would run past the end: a damaged list is refused whole.
bool parse_stream(const u8* p, u32 size, std::vector<Primitive>* out);

struct StreamStats {
    u32 refused_lists = 0;      // damaged display lists not drawn
    u32 refused_primitives = 0; // GXEnd with the wrong amount of vertex data
};
StreamStats& stream_stats();

} // namespace gx
