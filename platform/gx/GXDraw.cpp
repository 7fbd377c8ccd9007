#include "platform/gx/GXDraw.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXShaderCache.h"
#include "platform/gx/GXState.h"
#include "platform/gx/GXTexCache.h"
#include "platform/gx/GXVertexDecode.h"
#include "platform/host/HostGL.h"

#include <cmath>
#include <vector>

namespace gx {
namespace {

GLuint g_vao = 0, g_vbo = 0, g_ibo = 0;
u32 g_applied_pixel = 0; // pixel_version last applied; 0 = unknown
std::vector<u8> g_verts;
std::vector<u32> g_tris, g_lines, g_points;
std::vector<Primitive> g_prims;
DrawStats g_draw_stats = {};

GLenum gl_compare(u8 f) {
    static const GLenum t[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return t[f & 7];
}

GLenum gl_factor(u8 f, bool is_src, bool dual) {
    switch (f) {
    case GX_BL_ZERO: return GL_ZERO;
    case GX_BL_ONE: return GL_ONE;
    // As a source factor the colour factor is the destination's, as a destination factor the source's.
    case GX_BL_SRCCLR: return is_src ? GL_DST_COLOR : GL_SRC_COLOR;
    case GX_BL_INVSRCCLR: return is_src ? GL_ONE_MINUS_DST_COLOR : GL_ONE_MINUS_SRC_COLOR;
    case GX_BL_SRCALPHA: return dual ? GL_SRC1_ALPHA : GL_SRC_ALPHA;
    case GX_BL_INVSRCALPHA: return dual ? GL_ONE_MINUS_SRC1_ALPHA : GL_ONE_MINUS_SRC_ALPHA;
    case GX_BL_DSTALPHA: return GL_DST_ALPHA;
    default: return GL_ONE_MINUS_DST_ALPHA;
    }
}

GLenum gl_logic(u8 op) {
    static const GLenum t[16] = {GL_CLEAR, GL_AND, GL_AND_REVERSE, GL_COPY, GL_AND_INVERTED, GL_NOOP,
                                 GL_XOR, GL_OR, GL_NOR, GL_EQUIV, GL_INVERT, GL_OR_REVERSE,
                                 GL_COPY_INVERTED, GL_OR_INVERTED, GL_NAND, GL_SET};
    return t[op & 15];
}

void apply_pixel_state(const State& s) {
    if (g_applied_pixel == s.pixel_version) return;
    g_applied_pixel = s.pixel_version;
    const GLint efb_h = GLint(frame_efb_height());
    const bool alpha = s.pixel_fmt == GX_PF_RGBA6_Z24;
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
            glBlendFuncSeparate(gl_factor(s.blend_src, true, true), gl_factor(s.blend_dst, false, true), GL_ONE, GL_ZERO);
        else
            glBlendFunc(gl_factor(s.blend_src, true, false), gl_factor(s.blend_dst, false, false));
        break;
    case GX_BM_SUBTRACT:
        glEnable(GL_BLEND);
        glBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, dual ? GL_FUNC_ADD : GL_FUNC_REVERSE_SUBTRACT);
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
    case GX_CULL_FRONT: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT); break;
    case GX_CULL_BACK: glEnable(GL_CULL_FACE); glCullFace(GL_BACK); break;
    case GX_CULL_ALL: glEnable(GL_CULL_FACE); glCullFace(GL_FRONT_AND_BACK); break;
    default: glDisable(GL_CULL_FACE); break;
    }
    const f32* v = s.viewport;
    glViewport(GLint(std::lround(v[0])), efb_h - GLint(std::lround(v[1] + v[3])), GLsizei(std::lround(v[2])),
               GLsizei(std::lround(v[3])));
    glDepthRange(v[4], v[5]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(s.scissor[0]), efb_h - GLint(s.scissor[1] + s.scissor[3]), GLsizei(s.scissor[2]),
              GLsizei(s.scissor[3]));
}

// With the z test before texturing (the default) the console writes the depth of a fragment that
// passed it before the alpha compare can drop the fragment: a second, depth-only pass without the
// compare writes what the discarded fragments would have.
bool needs_early_depth_pass(const State& s) {
    const bool compare = !(s.alpha_comp0 == GX_ALWAYS && s.alpha_comp1 == GX_ALWAYS && s.alpha_op == GX_AOP_AND);
    return compare && s.z_before_tex && s.z_enable && s.z_update;
}

void set_attrib(GLuint loc, s32 offset, GLint n, GLenum type, bool norm, u32 stride) {
    if (offset < 0) {
        glDisableVertexAttribArray(loc);
        return;
    }
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(uintptr_t(offset)));
}

void add_indices(u8 prim, u32 base, u32 n) {
    switch (prim) {
    case GX_QUADS:
        for (u32 i = 0; i + 3 < n; i += 4) {
            const u32 a = base + i;
            g_tris.insert(g_tris.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
        }
        break;
    case GX_TRIANGLES:
        for (u32 i = 0; i + 2 < n; i += 3) g_tris.insert(g_tris.end(), {base + i, base + i + 1, base + i + 2});
        break;
    case GX_TRIANGLESTRIP:
        for (u32 i = 0; i + 2 < n; ++i) {
            if (i & 1) g_tris.insert(g_tris.end(), {base + i + 1, base + i, base + i + 2});
            else g_tris.insert(g_tris.end(), {base + i, base + i + 1, base + i + 2});
        }
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 1; i + 1 < n; ++i) g_tris.insert(g_tris.end(), {base, base + i, base + i + 1});
        break;
    case GX_LINES:
        for (u32 i = 0; i + 1 < n; i += 2) g_lines.insert(g_lines.end(), {base + i, base + i + 1});
        break;
    case GX_LINESTRIP:
        for (u32 i = 0; i + 1 < n; ++i) g_lines.insert(g_lines.end(), {base + i, base + i + 1});
        break;
    default:
        for (u32 i = 0; i < n; ++i) g_points.push_back(base + i);
        break;
    }
}

void flush(const DecodePlan& plan) {
    const u32 nverts = plan.out.stride ? u32(g_verts.size() / plan.out.stride) : 0;
    if (!nverts || (g_tris.empty() && g_lines.empty() && g_points.empty())) {
        g_verts.clear();
        g_tris.clear();
        g_lines.clear();
        g_points.clear();
        return;
    }
    State& s = state();
    Program* prog = program_for(s, plan.out);
    if (prog) {
        frame_bind_efb();
        apply_pixel_state(s);
        use_program(prog, s);
        // Texture maps the stages read
        u8 maps = 0;
        for (u32 i = 0; i < s.num_stages && i < 16; ++i)
            if (s.tev[i].texmap != GX_TEXMAP_NULL) maps |= u8(1 << (s.tev[i].texmap & 7));
        for (u32 m = 0; m < 8; ++m) {
            if (!(maps & (1 << m))) continue;
            if (s.texmap_loaded[m]) tex_bind(m, s.texmap[m]);
            else tex_bind(m, GXTexObj{});
        }
        glBindVertexArray(g_vao);
        glBindBuffer(GL_ARRAY_BUFFER, g_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g_verts.size()), g_verts.data(), GL_STREAM_DRAW);
        const OutLayout& l = plan.out;
        set_attrib(LOC_POS, l.pos, 3, GL_FLOAT, false, l.stride);
        set_attrib(LOC_NRM, l.nrm, 3, GL_FLOAT, false, l.stride);
        set_attrib(LOC_CLR0, l.clr[0], 4, GL_UNSIGNED_BYTE, true, l.stride);
        set_attrib(LOC_CLR1, l.clr[1], 4, GL_UNSIGNED_BYTE, true, l.stride);
        set_attrib(LOC_PNMTX, l.pnmtx, 1, GL_FLOAT, false, l.stride);
        for (u32 t = 0; t < 8; ++t) set_attrib(LOC_TEX0 + t, l.tex[t], 2, GL_FLOAT, false, l.stride);
        auto draw = [&](std::vector<u32>& idx, GLenum mode) {
            if (idx.empty()) return;
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STREAM_DRAW);
            glDrawElements(mode, GLsizei(idx.size()), GL_UNSIGNED_INT, nullptr);
            ++g_draw_stats.draws;
        };
        draw(g_tris, GL_TRIANGLES);
        draw(g_lines, GL_LINES);
        draw(g_points, GL_POINTS);
        g_draw_stats.vertices += nverts;
        if (needs_early_depth_pass(s)) {
            if (Program* dp = depth_program_for(s, plan.out)) {
                use_program(dp, s);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                draw(g_tris, GL_TRIANGLES);
                draw(g_lines, GL_LINES);
                draw(g_points, GL_POINTS);
                g_applied_pixel = 0; // the colour mask again at the next draw
            }
        }
    }
    g_verts.clear();
    g_tris.clear();
    g_lines.clear();
    g_points.clear();
}

} // namespace

DrawStats& draw_stats() { return g_draw_stats; }

bool draw_init() {
    if (g_vao) return true;
    glGenVertexArrays(1, &g_vao);
    glBindVertexArray(g_vao);
    glGenBuffers(1, &g_vbo);
    glGenBuffers(1, &g_ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_ibo); // part of the vertex array's state
    g_applied_pixel = 0;
    return true;
}

void draw_shutdown() {
    shader_cache_clear();
    tex_cache_shutdown();
    if (g_vbo) glDeleteBuffers(1, &g_vbo);
    if (g_ibo) glDeleteBuffers(1, &g_ibo);
    if (g_vao) glDeleteVertexArrays(1, &g_vao);
    g_vao = g_vbo = g_ibo = 0;
}

void draw_invalidate_gl() { g_applied_pixel = 0; }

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
        if (cur && cur_fmt != pr.vtxfmt) flush(*cur);
        cur = &plan;
        cur_fmt = pr.vtxfmt;
        if (plan.out.pos < 0 || !pr.count) continue; // nothing to place without positions
        const u32 base = u32(g_verts.size() / plan.out.stride);
        g_verts.resize(g_verts.size() + size_t(pr.count) * plan.out.stride);
        decode_vertices(plan, pr.vertices, pr.count, g_verts.data() + size_t(base) * plan.out.stride);
        add_indices(pr.prim, base, pr.count);
    }
    if (cur) flush(*cur);
}

} // namespace gx
