/*
 * Turns parsed primitives into GL draws. draw_primitives decodes neighbouring primitives of one
 * vertex format into shared vertex and index lists, and flush uploads these to the stream buffers
 * and draws them as one batch; draw_batch draws from buffers that already exist. Both go through
 * prepare for the program, pixel state and textures, then bind_arrays, then draw_elements.
 * g_applied_pixel and g_bound remember what GL was last given, so code that changes it elsewhere
 * must call draw_invalidate_gl or draw_forget_buffers. draw_init must have run with a GL context
 * before anything is drawn.
 */
#include "platform/gx/GXDraw.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXListCache.h"
#include "platform/gx/GXShaderCache.h"
#include "platform/gx/GXState.h"
#include "platform/gx/GXTexCache.h"
#include "platform/gx/GXVertexDecode.h"
#include "platform/host/HostGL.h"
#include "platform/os/OSCache.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace gx {
namespace {

GLuint g_vao = 0;
u32 g_applied_pixel = 0; // pixel_version last applied; 0 = unknown
std::vector<u8> g_verts;
IndexLists g_idx;
std::vector<u32> g_ids;
std::vector<Primitive> g_prims;
DrawStats g_draw_stats = {};

GLenum gl_compare(u8 f) {
    static const GLenum t[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return t[f & 7];
}

// With dual, the source alpha factors read the fragment program's second output, which leaves the
// first output's alpha free to be stored.
GLenum gl_factor(u8 f, bool is_src, bool dual) {
    switch (f) {
    case GX_BL_ZERO:
        return GL_ZERO;
    case GX_BL_ONE:
        return GL_ONE;
    // As a source factor the colour factor is the destination's, as a destination factor the
    // source's.
    case GX_BL_SRCCLR:
        return is_src ? GL_DST_COLOR : GL_SRC_COLOR;
    case GX_BL_INVSRCCLR:
        return is_src ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GX_BL_SRCALPHA:
        return dual ? GL_SRC1_ALPHA : GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA:
        return dual ? GL_ONE_MINUS_SRC1_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA:
        return GL_DST_ALPHA;
    default:
        return GL_ONE_MINUS_DST_ALPHA;
    }
}

GLenum gl_logic(u8 op) {
    static const GLenum t[16] = {GL_CLEAR,         GL_AND,         GL_AND_REVERSE, GL_COPY,
                                 GL_AND_INVERTED,  GL_NOOP,        GL_XOR,         GL_OR,
                                 GL_NOR,           GL_EQUIV,       GL_INVERT,      GL_OR_REVERSE,
                                 GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND,        GL_SET};
    return t[op & 15];
}

void apply_pixel_state(const State& s) {
    if (g_applied_pixel == s.pixel_version) return;
    g_applied_pixel = s.pixel_version;
    const GLint efb_h = GLint(frame_efb_height());
    const bool alpha = s.pixel_fmt == GX_PF_RGBA6_Z24;
    // Alpha is written only when the pixel format has an alpha channel; otherwise the stored alpha
    // stays as it is.
    glColorMask(s.color_update, s.color_update, s.color_update, alpha && s.alpha_update);
    if (s.z_enable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl_compare(s.z_func));
        glDepthMask(s.z_update ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glDisable(GL_COLOR_LOGIC_OP);
    const bool dual = s.dst_alpha_enable != 0;
    switch (s.blend_mode) {
    case GX_BM_BLEND:
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        if (dual)
            glBlendFuncSeparate(gl_factor(s.blend_src, true, true),
                                gl_factor(s.blend_dst, false, true), GL_ONE, GL_ZERO);
        else
            glBlendFunc(gl_factor(s.blend_src, true, false), gl_factor(s.blend_dst, false, false));
        break;
    case GX_BM_SUBTRACT:
        // GL's reverse subtract is destination minus source, so with factors of ONE a source of
        // 0.25 over 0.75 leaves 0.5. With dual the alpha is replaced by the source's, not
        // subtracted.
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT,
                                dual ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT);
        glBlendFuncSeparate(GL_ONE, GL_ONE, dual ? GL_ONE : GL_ONE, dual ? GL_ZERO : GL_ONE);
        break;
    case GX_BM_LOGIC:
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_LOGIC_OP);
        glLogicOp(gl_logic(s.logic_op));
        break;
    default:
        glDisable(GL_BLEND);
        break;
    }
    // Front faces wind clockwise on screen.
    glFrontFace(GL_CW);
    switch (s.cull) {
    case GX_CULL_FRONT:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case GX_CULL_BACK:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case GX_CULL_ALL:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT_AND_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    // The viewport counts from the top and GL from the bottom: in a frame 528 high, a top of 0 and
    // a height of 448 give a GL bottom edge of 80. The scissor box below is turned over the same
    // way.
    const f32* v = s.viewport;
    glViewport(GLint(std::lround(v[0])), efb_h - GLint(std::lround(v[1] + v[3])),
               GLsizei(std::lround(v[2])), GLsizei(std::lround(v[3])));
    // The viewport's depth mapping is the vertex program's (u_depth).
    glDepthRange(0, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(s.scissor[0]), efb_h - GLint(s.scissor[1] + s.scissor[3]),
              GLsizei(s.scissor[2]), GLsizei(s.scissor[3]));
}

// With the z test before texturing (the default) the console writes the depth of a fragment that
// passed it before the alpha compare can drop the fragment: a second, depth-only pass without the
// compare writes what the discarded fragments would have.
bool needs_early_depth_pass(const State& s) {
    const bool compare =
        !(s.alpha_comp0 == GX_ALWAYS && s.alpha_comp1 == GX_ALWAYS && s.alpha_op == GX_AOP_AND);
    return compare && s.z_before_tex && s.z_enable && s.z_update;
}

void set_attrib(GLuint loc, s32 offset, GLint n, GLenum type, bool norm, u32 stride, u32 base) {
    // A negative offset marks an attribute the layout lacks. With its array off, GL feeds the
    // program one constant value for the whole draw.
    if (offset < 0) {
        glDisableVertexAttribArray(loc);
        return;
    }
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(uintptr_t(base + u32(offset))));
}

// Program, pixel state and textures for a draw of `layout`; false when no program can be made.
bool prepare(const OutLayout& layout) {
    State& s = state();
    Program* prog = program_for(s, layout);
    if (!prog) return false;
    frame_bind_efb();
    apply_pixel_state(s);
    // Set at every draw: other GL code in the context (the benchmarks' baselines) may not keep it.
    glEnable(GL_DEPTH_CLAMP);
    glEnable(GL_CLIP_DISTANCE0);
    glEnable(GL_CLIP_DISTANCE1);
    use_program(prog, s);
    // One bit for each map: stages reading maps 0 and 3 give binary 1001, and a map shared by
    // several stages is bound once.
    u8 maps = 0; // texture maps the stages read
    for (u32 i = 0; i < s.num_stages && i < 16; ++i)
        if (s.tev[i].texmap != GX_TEXMAP_NULL) maps |= u8(1 << (s.tev[i].texmap & 7));
    for (u32 m = 0; m < 8; ++m) {
        if (!(maps & (1 << m))) continue;
        if (s.texmap_loaded[m])
            tex_bind(m, s.texmap[m]);
        else
            tex_bind(m, GXTexObj{});
    }
    return true;
}

void set_layout(const OutLayout& l, u32 base) {
    set_attrib(LOC_POS, l.pos, 3, GL_FLOAT, false, l.stride, base);
    set_attrib(LOC_NRM, l.nrm, 3, GL_FLOAT, false, l.stride, base);
    set_attrib(LOC_CLR0, l.clr[0], 4, GL_UNSIGNED_BYTE, true, l.stride, base);
    set_attrib(LOC_CLR1, l.clr[1], 4, GL_UNSIGNED_BYTE, true, l.stride, base);
    set_attrib(LOC_PNMTX, l.pnmtx, 1, GL_FLOAT, false, l.stride, base);
    for (u32 t = 0; t < 8; ++t)
        set_attrib(LOC_TEX0 + t, l.tex[t], 2, GL_FLOAT, false, l.stride, base);
}

// The vertex array's buffers and attribute layout as last set, so that draws from the same buffer
// and layout (the batches of a list, or every immediate draw of one format) set nothing.
struct BoundArrays {
    bool valid = false;
    GLuint vbo = 0, ibo = 0;
    OutLayout layout;
} g_bound;

void bind_arrays(GLuint vbo, GLuint ibo, const OutLayout& l) {
    // Bound even when nothing else has changed, because the index buffer binding and the attribute
    // pointers belong to the vertex array.
    glBindVertexArray(g_vao);
    if (g_bound.valid && g_bound.ibo == ibo && g_bound.vbo == vbo &&
        std::memcmp(&g_bound.layout, &l, sizeof l) == 0)
        return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    // An attribute pointer takes whichever buffer is bound here when the pointer is set, so this
    // must come before set_layout.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    set_layout(l, 0);
    g_bound.valid = true;
    g_bound.vbo = vbo;
    g_bound.ibo = ibo;
    g_bound.layout = l;
}

// Vertex offsets are whole vertices, so one attribute layout serves every batch of a buffer.
void draw_elements(const DrawBatch& b) {
    static const GLenum modes[3] = {GL_TRIANGLES, GL_LINES, GL_POINTS};
    // A batch at byte 480 with a stride of 24 starts at vertex 20. GL adds that to each index, so
    // the indices count from the batch's own first vertex.
    const GLint base = b.layout.stride ? GLint(b.vertex_offset / b.layout.stride) : 0;
    auto draw_all = [&] {
        for (u32 k = 0; k < 3; ++k) {
            if (!b.count[k]) continue;
            glDrawElementsBaseVertex(modes[k], GLsizei(b.count[k]), GL_UNSIGNED_INT,
                                     reinterpret_cast<const void*>(uintptr_t(b.first[k]) * 4),
                                     base);
        }
    };
    draw_all();
    for (u32 k = 0; k < 3; ++k)
        if (b.count[k]) ++g_draw_stats.draws;
    g_draw_stats.vertices += b.nverts;
    State& s = state();
    if (needs_early_depth_pass(s)) {
        // Draws the same indices with the depth test that prepare set, so only the program and the
        // colour mask change.
        if (Program* dp = depth_program_for(s, b.layout)) {
            use_program(dp, s);
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            draw_all();
            g_applied_pixel = 0; // the colour mask again at the next draw
        }
    }
}

// A buffer that immediate drawing appends to; when full it starts over in fresh storage (the old
// storage stays with the draws that use it, so none waits), growing when one draw needs more.
// Written through the copy target, so the vertex array's bindings stay as they are.
struct StreamBuffer {
    GLuint buf = 0;
    u32 cap = 0, used = 0;

    // Offset of `bytes` copied in, a multiple of `align`.
    u32 put(const void* data, u32 bytes, u32 align) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buf);
        // Rounded up to a multiple of align, which need not be a power of two: 100 bytes used with
        // an align of 24 give 120, the start of vertex 5.
        u32 at = (used + align - 1) / align * align;
        if (at + bytes > cap) {
            if (bytes > cap) {
                // Starts at 256 KiB and doubles, so a draw of 300 KiB gets 512 KiB.
                cap = cap ? cap : 256u << 10;
                while (cap < bytes)
                    cap *= 2;
            }
            // The new storage keeps the buffer's name, so the vertex array needs no new setup. The
            // first put also comes here, from a cap of 0, and is counted.
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(cap), nullptr, GL_STREAM_DRAW);
            ++g_draw_stats.stream_orphans;
            at = 0;
        }
        glBufferSubData(GL_COPY_WRITE_BUFFER, GLintptr(at), GLsizeiptr(bytes), data);
        used = at + bytes;
        return at;
    }
};
StreamBuffer g_stream_v, g_stream_i;
std::vector<u32> g_stream_idx;

// Uploads and draws what has gathered under one plan. The lists are emptied even when nothing
// could be drawn, so vertices of one layout never mix with the next.
void flush(const DecodePlan& plan) {
    const u32 nverts = plan.out.stride ? u32(g_verts.size() / plan.out.stride) : 0;
    if (nverts && !g_idx.empty() && prepare(plan.out)) {
        DrawBatch b;
        b.layout = plan.out;
        b.nverts = nverts;
        g_stream_idx.clear();
        const std::vector<u32>* lists[3] = {&g_idx.tris, &g_idx.lines, &g_idx.points};
        // The three lists are joined end to end: 6 triangle, 4 line and 2 point indices get first
        // values of 0, 6 and 10.
        for (u32 k = 0; k < 3; ++k) {
            b.first[k] = u32(g_stream_idx.size());
            b.count[k] = u32(lists[k]->size());
            g_stream_idx.insert(g_stream_idx.end(), lists[k]->begin(), lists[k]->end());
        }
        b.vertex_offset = g_stream_v.put(g_verts.data(), u32(g_verts.size()), plan.out.stride);
        const u32 ioff = g_stream_i.put(g_stream_idx.data(), u32(g_stream_idx.size() * 4), 4);
        // From positions in the joined list to positions in the whole index buffer: an offset of
        // 400 bytes moves each by 100.
        for (u32 k = 0; k < 3; ++k)
            b.first[k] += ioff / 4;
        bind_arrays(g_stream_v.buf, g_stream_i.buf, b.layout);
        draw_elements(b);
    }
    g_verts.clear();
    g_idx.clear();
}

} // namespace

// Vertices left over from an unfinished shape are dropped: 7 vertices of GX_QUADS give one quad.
// The loop bounds add to i and do not subtract from n, so a small n cannot wrap.
void primitive_indices(u8 prim, const u32* id, u32 n, IndexLists* out) {
    std::vector<u32>& tris = out->tris;
    std::vector<u32>& lines = out->lines;
    switch (prim) {
    case GX_QUADS:
        for (u32 i = 0; i + 3 < n; i += 4)
            tris.insert(tris.end(), {id[i], id[i + 1], id[i + 2], id[i], id[i + 2], id[i + 3]});
        break;
    case GX_TRIANGLES:
        for (u32 i = 0; i + 2 < n; i += 3)
            tris.insert(tris.end(), {id[i], id[i + 1], id[i + 2]});
        break;
    case GX_TRIANGLESTRIP:
        for (u32 i = 0; i + 2 < n; ++i) {
            // Every second triangle of a strip winds the other way, so its first two vertices are
            // swapped: a strip 0 1 2 3 gives 0 1 2 and 2 1 3. Without the swap, culling would drop
            // half the strip.
            if (i & 1)
                tris.insert(tris.end(), {id[i + 1], id[i], id[i + 2]});
            else
                tris.insert(tris.end(), {id[i], id[i + 1], id[i + 2]});
        }
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 1; i + 1 < n; ++i)
            tris.insert(tris.end(), {id[0], id[i], id[i + 1]});
        break;
    case GX_LINES:
        for (u32 i = 0; i + 1 < n; i += 2)
            lines.insert(lines.end(), {id[i], id[i + 1]});
        break;
    case GX_LINESTRIP:
        for (u32 i = 0; i + 1 < n; ++i)
            lines.insert(lines.end(), {id[i], id[i + 1]});
        break;
    default:
        out->points.insert(out->points.end(), id, id + n);
        break;
    }
}

// Draws nothing while the vertex array or the frame is missing, or when no program can be made.
// The buffers remain the caller's.
void draw_batch(unsigned vbo, unsigned ibo, const DrawBatch& b) {
    if (!g_vao || !frame_ready() || !prepare(b.layout)) return;
    bind_arrays(vbo, ibo, b.layout);
    draw_elements(b);
}

void draw_end_frame() {
    list_cache_end_frame();
}

DrawStats& draw_stats() {
    return g_draw_stats;
}

bool draw_init() {
    if (g_vao) return true;
    glGenVertexArrays(1, &g_vao);
    glBindVertexArray(g_vao);
    g_stream_v = {};
    g_stream_i = {};
    glGenBuffers(1, &g_stream_v.buf);
    glGenBuffers(1, &g_stream_i.buf);
    g_applied_pixel = 0;
    // Memory reported as written may hold a display list, so the list cache hears of it and can
    // drop what it decoded from the old bytes.
    os::set_memory_write_listener(list_cache_note_written);
    return true;
}

void draw_shutdown() {
    // The listener goes first, so that no reported write reaches the list cache after its
    // shutdown.
    os::set_memory_write_listener(nullptr);
    list_cache_shutdown();
    shader_cache_clear();
    tex_cache_shutdown();
    if (g_stream_v.buf) glDeleteBuffers(1, &g_stream_v.buf);
    if (g_stream_i.buf) glDeleteBuffers(1, &g_stream_i.buf);
    if (g_vao) glDeleteVertexArrays(1, &g_vao);
    g_vao = 0;
    g_bound = {};
    g_stream_v = {};
    g_stream_i = {};
}

// Version 0 makes the next apply_pixel_state set everything again. The remembered vertex array
// bindings are not touched.
void draw_invalidate_gl() {
    g_applied_pixel = 0;
}

// GL may give a deleted buffer's name to a new buffer. bind_arrays compares names, so without this
// it could take the new one for the old and set nothing.
void draw_forget_buffers() {
    g_bound.valid = false;
}

bool draw_ready() {
    return g_vao && frame_ready();
}

bool draw_stream(const u8* p, u32 size) {
    if (!parse_stream(p, size, &g_prims)) return false;
    draw_primitives(g_prims);
    return true;
}

void draw_primitives(const std::vector<Primitive>& prims) {
    if (!g_vao || !frame_ready()) return;
    const DecodePlan* cur = nullptr;
    u32 cur_fmt = ~0u;
    for (const Primitive& pr : prims) {
        const DecodePlan& plan = decode_plan(pr.vtxfmt);
        // Another format has another vertex layout, so what has gathered is drawn first, which
        // also keeps the drawing order. cur still points at the previous format's plan here, so
        // decode_plan must keep that plan valid when asked for another.
        if (cur && cur_fmt != pr.vtxfmt) flush(*cur);
        cur = &plan;
        cur_fmt = pr.vtxfmt;
        if (plan.out.pos < 0 || !pr.count) continue; // nothing to place without positions
        // Indices go on after the vertices already gathered: with 6 there, a primitive of 4 gets
        // ids 6 to 9.
        const u32 base = u32(g_verts.size() / plan.out.stride);
        g_verts.resize(g_verts.size() + size_t(pr.count) * plan.out.stride);
        decode_vertices(plan, pr.vertices, pr.count,
                        g_verts.data() + size_t(base) * plan.out.stride);
        g_ids.resize(pr.count);
        for (u32 i = 0; i < pr.count; ++i)
            g_ids[i] = base + i;
        primitive_indices(pr.prim, g_ids.data(), pr.count, &g_idx);
    }
    if (cur) flush(*cur);
}

} // namespace gx
