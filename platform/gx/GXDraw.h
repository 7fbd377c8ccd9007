#pragma once
// Drawing: a command stream decoded into vertices and drawn with the GL state and program made
// from the current state. Immediate drawing appends its vertices to one stream buffer (not a new
// buffer per draw); display lists draw indexed from the buffers the list cache keeps.
#include "platform/gx/GXVertexDecode.h"

#include <vector>

namespace gx {

bool draw_init();
void draw_shutdown();
bool draw_ready(); // a GL context and the frame exist
// Draws every primitive of a stream; a damaged stream draws nothing. Returns false when refused.
bool draw_stream(const u8* p, u32 size);
// Draws primitives already read from a stream.
void draw_primitives(const std::vector<Primitive>& prims);
// Forget the GL state last set (someone else changed it).
void draw_invalidate_gl();
// Buffers were deleted: the vertex array's bindings are set again at the next draw.
void draw_forget_buffers();
// Once per frame (lists not drawn for a while are forgotten).
void draw_end_frame();

// Index lists of decoded primitives: triangles, lines, points.
struct IndexLists {
    std::vector<u32> tris, lines, points;
    void clear() { tris.clear(), lines.clear(), points.clear(); }
    bool empty() const { return tris.empty() && lines.empty() && points.empty(); }
};
// Appends the primitive's indices; `ids[i]` is the decoded vertex of its i-th vertex.
void primitive_indices(u8 prim, const u32* ids, u32 n, IndexLists* out);

// Decoded vertices of one layout and their indices, held in GL buffers.
struct DrawBatch {
    OutLayout layout;
    u32 vertex_offset = 0; // bytes into the vertex buffer, a multiple of the layout's stride
    u32 nverts = 0;
    u32 first[3] = {}, count[3] = {}; // triangles, lines, points: indices into the index buffer
};
// Draws a batch with the current state.
void draw_batch(unsigned vbo, unsigned ibo, const DrawBatch& b);

struct DrawStats {
    u64 draws;
    u64 vertices;       // decoded vertices drawn
    u64 stream_orphans; // times the stream buffers started over
};
DrawStats& draw_stats();

} // namespace gx
