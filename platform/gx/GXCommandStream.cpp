/*
 * Writes drawing commands through one shared writer and parses them back. stream_begin puts a
 * three-byte header, vertex data follows, and stream_end compares the bytes written with the
 * vertices announced before immediate data goes to draw_stream. In list mode the same calls fill
 * the caller's buffer between stream_begin_list and stream_end_list, and an overflow or a broken
 * primitive makes the whole list come back as 0 bytes.
 */
#include "platform/gx/GXCommandStream.h"

#include "platform/gx/GXDraw.h"
#include "platform/gx/GXListCache.h"
#include "platform/gx/GXVertexDecode.h"

#include <cstdio>
#include <cstring>

namespace gx {
namespace {
StreamWriter g_writer;
StreamStats g_stats;
bool g_stray_reported = false; // once per list, once for immediate drawing
} // namespace

StreamWriter& writer() { return g_writer; }
StreamStats& stream_stats() { return g_stats; }

bool is_primitive(u8 prim) {
    switch (prim) {
    case 0x80: case 0x90: case 0x98: case 0xA0: case 0xA8: case 0xB0: case 0xB8: return true;
    default: return false;
    }
}

u32 vertex_size(u32 vtxfmt) { return decode_plan(vtxfmt).in_size; }

void stream_stray(u32 n) {
    if (g_stray_reported) return;
    g_stray_reported = true;
    std::fprintf(stderr, "gx: %u bytes of vertex data outside GXBegin/GXEnd ignored%s\n", n,
                 g_writer.list_mode ? " in a display list" : "");
}

void stream_begin(u8 prim, u8 vtxfmt, u16 nverts) {
    StreamWriter& w = g_writer;
    if (w.in_begin) {
        std::fprintf(stderr, "gx: GXBegin inside GXBegin; the open primitive is dropped\n");
        ++g_stats.refused_primitives;
        // Back to before the dropped primitive's header, one command byte and two count bytes: a
        // begin_offset of 35 gives a size of 32.
        if (!w.list_mode) w.size = 0;
        else w.size = w.begin_offset >= 3 ? w.begin_offset - 3 : 0;
    }
    if (!w.list_mode) {
        if (w.immediate.empty()) w.immediate.resize(4096);
        w.data = w.immediate.data();
        w.cap = u32(w.immediate.size());
        w.size = 0;
    }
    w.in_begin = true;
    w.prim = prim;
    w.vtxfmt = vtxfmt & 7;
    w.nverts = nverts;
    const u8 cmd = u8((prim & 0xF8) | (vtxfmt & 7));
    stream_put_raw(&cmd, 1);
    stream_put_raw(&nverts, 2);
    w.begin_offset = w.size;
}

bool stream_end() {
    StreamWriter& w = g_writer;
    if (!w.in_begin) return false;
    w.in_begin = false;
    const u32 written = w.size - w.begin_offset;
    const u32 expected = u32(w.nverts) * vertex_size(w.vtxfmt);
    // Four vertices of 12 bytes need exactly 48 bytes written; one more or one less refuses the
    // primitive.
    const bool ok = is_primitive(w.prim) && !w.overflow && written == expected;
    if (!ok) {
        ++g_stats.refused_primitives;
        if (w.list_mode) {
            w.overflow = true; // a list with a broken primitive is not returned
        } else {
            std::fprintf(stderr, "gx: primitive refused (%u bytes of vertices for %u expected)\n",
                         written, expected);
        }
        return false;
    }
    if (w.nverts && !expected) {
        // No attributes: nothing to place, and a count without data reads as damage.
        if (w.list_mode) w.size = w.begin_offset - 3;
        else w.size = 0;
        return true;
    }
    if (!w.list_mode) {
        draw_stream(w.data, w.size);
        w.size = 0;
    }
    return true;
}

void stream_begin_list(void* buf, u32 size) {
    StreamWriter& w = g_writer;
    w.list_mode = true;
    w.data = static_cast<u8*>(buf);
    // A null buffer gets no room, so the first write overflows and the list ends as 0 bytes.
    w.cap = buf ? size : 0;
    w.size = 0;
    w.overflow = false;
    w.in_begin = false;
    g_stray_reported = false;
}

u32 stream_end_list() {
    StreamWriter& w = g_writer;
    if (!w.list_mode) return 0;
    if (w.in_begin) {
        w.in_begin = false;
        w.overflow = true;
    }
    // A size of 45 takes 19 no-ops to reach 64. The padding needs room too: with a capacity of 50
    // it overflows and the list is given up.
    while (!w.overflow && (w.size & 31)) {
        const u8 nop = CMD_NOP;
        stream_put_raw(&nop, 1);
    }
    const u32 n = w.overflow ? 0 : w.size;
    list_cache_note_written(w.data, w.cap); // what was decoded from the old bytes is gone
    w.list_mode = false;
    w.data = nullptr;
    w.cap = w.size = 0;
    w.overflow = false;
    return n;
}

// Drops what is being written. A list's buffer is still reported as written, since recording may
// already have changed its bytes.
void stream_abort() {
    StreamWriter& w = g_writer;
    if (w.list_mode) list_cache_note_written(w.data, w.cap);
    w.in_begin = false;
    w.list_mode = false;
    w.overflow = false;
    w.data = nullptr;
    w.cap = w.size = 0;
}

// The primitives point into p and copy nothing, so the stream must stay in place for as long as
// they are used.
bool parse_stream(const u8* p, u32 size, std::vector<Primitive>* out) {
    out->clear();
    if (!p) return size == 0;
    u32 pos = 0;
    while (pos < size) {
        const u8 cmd = p[pos++];
        if (cmd == CMD_NOP || cmd == CMD_INVAL_VTX) continue;
        const u8 prim = cmd & 0xF8;
        if (!is_primitive(prim) || size - pos < 2) {
            out->clear();
            return false;
        }
        u16 count;
        std::memcpy(&count, p + pos, 2);
        pos += 2;
        const u32 vsize = vertex_size(cmd & 7);
        // A 64-bit product cannot wrap and slip past the length check. A count with vertices of
        // zero size is refused as well.
        const u64 bytes = u64(count) * vsize;
        if (bytes > size - pos || (count && !vsize)) {
            out->clear();
            return false;
        }
        out->push_back({prim, u8(cmd & 7), count, p + pos});
        pos += u32(bytes);
    }
    return true;
}

} // namespace gx
