// One 640 x 480 frame of 100 textured 2D quads (indexed arrays, blended) and 2,000 glyph quads
// (display lists of 20 glyphs), copied out and finished: the time is reported as a fraction of
// the 16.7 ms frame budget and against plain GL drawing the same rectangles.
#include "GLBaseline.h"
#include "GX2D.h"
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXShaderCache.h"
#include "platform/host/HostVideo.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using gxbench::ortho_2d;
using gxbench::translate;

// Prepares textures, quad corners and recorded strings once, then draws them each frame through GX
// and, for comparison, through plain GL. Scene owns the memory that the GX texture objects, vertex
// arrays and display lists point into, so it lives in a function static and must not move once
// build() has run. The GL side reads the same corners and font bytes from Scene but computes its
// own copies of the picture texels and glyph rectangles, so those formulas have to be changed in
// both places. Video must be open before scene() or baseline() is first called, which both
// benchmarks check at their start.
struct Corner {
    u8 r, g, b, a;
    f32 s, t;
    s16 x, y;
};

// Writes the GX RGBA8 layout: tiles of 4 x 4 texels, 64 bytes each, the first 32 bytes holding
// alpha and red pairs and the last 32 green and blue pairs. Both sizes must be multiples of 4, as
// the tile counts are whole divisions.
std::vector<u8> tiled_rgba8(u32 w, u32 h, u32 seed) {
    std::vector<u8> out(size_t(w) * h * 4);
    for (u32 ty = 0; ty < h / 4; ++ty)
        for (u32 tx = 0; tx < w / 4; ++tx) {
            // Tiles run row by row: in a picture 64 wide, tile column 1 of row 2 starts at (2 * 16
            // + 1) * 64 = 2112.
            u8* tile = out.data() + (ty * (w / 4) + tx) * 64;
            for (u32 i = 0; i < 16; ++i) {
                const u32 x = tx * 4 + i % 4, y = ty * 4 + i / 4;
                tile[i * 2] = u8(128 + (x ^ y));
                // Sums past 255 wrap in the cast: x = 63 with seed 3 gives 252 + 150 = 402, stored
                // as 146. The GL copy of the picture wraps the same way.
                tile[i * 2 + 1] = u8(x * 4 + seed * 50);
                tile[32 + i * 2] = u8(y * 4);
                tile[32 + i * 2 + 1] = u8(seed * 70);
            }
        }
    return out;
}

struct Scene {
    // The texture objects point at the inner vectors' storage. Growing the outer vector moves the
    // inner ones but leaves their buffers in place, so pointers taken during build() hold.
    std::vector<std::vector<u8>> textures;
    GXTexObj tex[4];
    std::vector<u8> font;
    GXTexObj font_obj;
    Corner corners[100][4];
    // GX wants display lists aligned to 32 bytes. One list is 20 * 64 + 160 = 1440 bytes, a
    // multiple of 32, so every list in the array starts aligned. A glyph takes four vertices of 12
    // bytes plus a short draw header, which fits in the 64 allowed.
    alignas(32) u8 lists[100][20 * 64 + 160];
    u32 list_size[100];
    alignas(32) u8 xfb[64];
};

// A display list holds raw vertex bytes without their format, so this runs both before recording
// and before the calls. Positions carry one fraction bit, which makes them half pixels: 23 means
// 11.5. There is no colour here, as the material register supplies it.
void glyph_format() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 1);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

void build(Scene& s) {
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    GXSetDispCopySrc(0, 0, 640, 480);
    for (u32 i = 0; i < 4; ++i) {
        s.textures.push_back(tiled_rgba8(64, 64, i));
        GXInitTexObj(&s.tex[i], s.textures[i].data(), 64, 64, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP,
                     GX_FALSE);
    }
    // A 256 x 128 intensity font sheet.
    s.font.assign(256 * 128, 0);
    for (size_t i = 0; i < s.font.size(); ++i)
        s.font[i] = u8((i * 37) & 0xFF);
    GXInitTexObj(&s.font_obj, s.font.data(), 256, 128, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&s.font_obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    for (int q = 0; q < 100; ++q) {
        // Quad 37 lands at x = 7 * 62 + 10 = 444, y = 3 * 46 + 10 = 148. The last quad ends at
        // 616, 472, inside the frame; rows are 46 apart for quads 48 high, so neighbouring rows
        // overlap by 2 pixels.
        const s16 x = s16((q % 10) * 62 + 10), y = s16((q / 10) * 46 + 10);
        // Corners go bottom left, top left, top right, bottom right, and the texture coordinates
        // below follow the same order with t = 1 at the bottom.
        const s16 xs[4] = {x, x, s16(x + 48), s16(x + 48)},
                  ys[4] = {s16(y + 48), y, y, s16(y + 48)};
        const f32 ss[4] = {0, 0, 1, 1}, ts[4] = {1, 0, 0, 1};
        for (int c = 0; c < 4; ++c)
            s.corners[q][c] = Corner{255, 255, 255, 200, ss[c], ts[c], xs[c], ys[c]};
    }
    glyph_format();
    for (int l = 0; l < 100; ++l) {
        GXBeginDisplayList(s.lists[l], sizeof s.lists[l]);
        for (int g = 0; g < 20; ++g) {
            // Picks a 10 x 19 cell from a grid of 23 columns and 6 rows. String 1, glyph 2 gives
            // column (7 + 26) % 23 = 10, so s runs from 110 to 120 over 256 and t from 40 to 59
            // over 128. The farthest cell ends at 252, 119, within the sheet.
            const int px = g * 11, gx = (l * 7 + g * 13) % 23;
            const f32 s0 = gx * 11 / 256.0f, s1 = s0 + 10 / 256.0f, t0 = (g % 6) * 20 / 128.0f,
                      t1 = t0 + 19 / 128.0f;
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            // Doubled for the fraction bit, with the added 1 being half a pixel. The glyph spans y
            // from -18.5 to 0.5, so it stands on the string's origin.
            GXPosition2s16(s16(2 * px + 1), s16(-2 * 19 + 1));
            GXTexCoord2f32(s0, t0);
            GXPosition2s16(s16(2 * px + 1), 1);
            GXTexCoord2f32(s0, t1);
            GXPosition2s16(s16(2 * (px + 10) + 1), 1);
            GXTexCoord2f32(s1, t1);
            GXPosition2s16(s16(2 * (px + 10) + 1), s16(-2 * 19 + 1));
            GXTexCoord2f32(s1, t0);
            GXEnd();
        }
        s.list_size[l] = GXEndDisplayList();
    }
}

// Sets up its whole pipeline state each frame because the text half changes the vertex format,
// material source and matrix that the quad half needs.
void draw_frame(Scene& s) {
    ortho_2d();
    GXSetCullMode(GX_CULL_NONE);
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetNumChans(1);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);

    // 2D quads: indexed corner records, as the screen objects draw.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    GXSetVtxDesc(GX_VA_TEX0, GX_INDEX8);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    // The corners are already in screen coordinates, so the quads take no offset; the strings
    // further down each set their own.
    translate(0, 0);
    for (int q = 0; q < 100; ++q) {
        GXLoadTexObj(&s.tex[q % 4], GX_TEXMAP0);
        // The array bases move to each quad's first corner, so the indices stay 0 to 3. One shared
        // base would need indices up to 399, more than 8 bits hold. The stride steps over the
        // whole record, as the three attributes are interleaved.
        GXSetArray(GX_VA_POS, &s.corners[q][0].x, sizeof(Corner));
        GXSetArray(GX_VA_CLR0, &s.corners[q][0].r, sizeof(Corner));
        GXSetArray(GX_VA_TEX0, &s.corners[q][0].s, sizeof(Corner));
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (u8 i = 0; i < 4; ++i) {
            // GX takes a vertex's attributes in its own fixed order of position, colour, texture
            // coordinate, whatever their order in Corner.
            GXPosition1x8(i);
            GXColor1x8(i);
            GXTexCoord1x8(i);
        }
        GXEnd();
    }

    // Text: one display list per string, coloured by the material register.
    glyph_format();
    // With lighting off the channel passes on the material colour, now read from the register
    // because glyph vertices have none.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
    GXLoadTexObj(&s.font_obj, GX_TEXMAP0);
    for (int l = 0; l < 100; ++l) {
        GXSetChanMatColor(GX_COLOR0A0, GXColor{u8(100 + l), 255, u8(255 - l), 255});
        // String 50 goes to x = 2 * 210 = 420, y = 24 + 16 * 14 = 248. The rightmost glyphs end at
        // 639.5; string 99 sits at y = 486, so its lower part is cut off by the frame.
        translate(f32((l % 3) * 210), f32(24 + (l / 3) * 14));
        GXCallDisplayList(s.lists[l], s.list_size[l]);
    }
    // GX_TRUE also clears the frame buffer after the copy, which gives the next frame an empty one
    // to blend over.
    GXCopyDisp(s.xfb, GX_TRUE);
    GXDrawDone();
}

// The same rectangles in plain GL: the quads streamed into one buffer each frame, the strings
// from one static buffer, one draw per quad and per string, as above.
struct Baseline {
    glbase::Target target;
    GLuint prog = 0, vao = 0, quad_vbo = 0, glyph_vbo = 0, ibo = 0, tex[4] = {}, font = 0;
    GLint u_offset = -1;
    struct Vert {
        f32 x, y, s, t;
        u8 r, g, b, a;
    };

    explicit Baseline(const Scene& sc) {
        target.init();
        // Maps pixels to clip space with y pointing down: 0, 0 becomes -1, 1 and 320, 240 becomes
        // 0, 0.
        prog = glbase::compile(R"(#version 330 core
layout(location = 0) in vec4 a_pos_uv;
layout(location = 1) in vec4 a_col;
uniform vec2 u_offset;
out vec2 v_uv;
out vec4 v_col;
void main() {
    vec2 p = a_pos_uv.xy + u_offset;
    gl_Position = vec4(p.x / 320.0 - 1.0, 1.0 - p.y / 240.0, 0.0, 1.0);
    v_uv = a_pos_uv.zw;
    v_col = a_col;
})",
                               R"(#version 330 core
in vec2 v_uv;
in vec4 v_col;
uniform sampler2D s_tex;
out vec4 o_col;
void main() { o_col = texture(s_tex, v_uv) * v_col; })");
        u_offset = glGetUniformLocation(prog, "u_offset");
        for (u32 i = 0; i < 4; ++i) {
            std::vector<u8> px(64 * 64 * 4);
            for (u32 k = 0; k < 64 * 64; ++k) {
                const u32 x = k % 64, y = k / 64;
                // The same texel values as tiled_rgba8, in plain row order and RGBA bytes.
                px[k * 4] = u8(x * 4 + i * 50), px[k * 4 + 1] = u8(y * 4),
                       px[k * 4 + 2] = u8(i * 70), px[k * 4 + 3] = u8(128 + (x ^ y));
            }
            tex[i] = texture(64, 64, px.data(), GL_LINEAR);
        }
        std::vector<u8> px(256 * 128 * 4);
        // An intensity texel supplies all four channels in GX, alpha included, so the byte is
        // copied to each.
        for (size_t k = 0; k < 256 * 128; ++k)
            px[k * 4] = px[k * 4 + 1] = px[k * 4 + 2] = px[k * 4 + 3] = sc.font[k];
        font = texture(256, 128, px.data(), GL_NEAREST);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        std::vector<u32> idx;
        for (u32 q = 0; q < 20; ++q)
            idx.insert(idx.end(), {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3});
        glGenBuffers(1, &ibo);
        // Bound while the vertex array is bound, which records it; frame() therefore need not bind
        // the indices again. The 120 indices cover a string of 20 quads, and the first 6 serve a
        // single quad.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(),
                     GL_STATIC_DRAW);
        std::vector<Vert> glyphs;
        for (int l = 0; l < 100; ++l)
            for (int g = 0; g < 20; ++g) {
                const int px0 = g * 11, gx0 = (l * 7 + g * 13) % 23;
                const f32 s0 = gx0 * 11 / 256.0f, s1 = s0 + 10 / 256.0f, t0 = (g % 6) * 20 / 128.0f,
                          t1 = t0 + 19 / 128.0f;
                const f32 x0 = px0 + 0.5f, x1 = px0 + 10.5f, y0 = -19 + 0.5f, y1 = 0.5f;
                // Each string fills 80 consecutive vertices, which frame() relies on for its base
                // vertex. The white is not read when drawing, as the text's colour is set per
                // string.
                glyphs.insert(glyphs.end(), {{x0, y0, s0, t0, 255, 255, 255, 255},
                                             {x0, y1, s0, t1, 255, 255, 255, 255},
                                             {x1, y1, s1, t1, 255, 255, 255, 255},
                                             {x1, y0, s1, t0, 255, 255, 255, 255}});
            }
        glGenBuffers(1, &glyph_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, glyph_vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(glyphs.size() * sizeof(Vert)), glyphs.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &quad_vbo);
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        // Only reserves room for 100 quads of four vertices; the contents arrive each frame.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(400 * sizeof(Vert)), nullptr, GL_STREAM_DRAW);
        glBindVertexArray(0);
    }

    // Leaves the new texture bound and hands its name to the caller. Just level 0 is uploaded, so
    // the filter passed in must be one without mipmaps.
    static GLuint texture(u32 w, u32 h, const u8* px, GLint filter) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        return t;
    }

    // Needs the vertex array bound, since it records the attribute pointers there, along with the
    // buffer bound at that moment. The colour offset of 16 skips Vert's four floats; with colours
    // false, attribute 1 takes the constant set by glVertexAttrib4f.
    static void layout(GLuint vbo, bool colours) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vert), nullptr);
        if (colours) {
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vert),
                                  reinterpret_cast<void*>(16));
        } else {
            glDisableVertexAttribArray(1);
        }
    }

    void frame(const Scene& sc) {
        glbase::KeepGXState keep;
        target.begin(false);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_SCISSOR_TEST);
        // GL counts rows from the bottom, so this keeps the draws out of the target's lowest 48
        // rows.
        glScissor(0, 48, 640, 480);
        glUseProgram(prog);
        glBindVertexArray(vao);
        glActiveTexture(GL_TEXTURE0);
        Vert quads[400];
        for (int q = 0; q < 100; ++q)
            for (int c = 0; c < 4; ++c) {
                const Corner& k = sc.corners[q][c];
                quads[q * 4 + c] = {f32(k.x), f32(k.y), k.s, k.t, k.r, k.g, k.b, k.a};
            }
        glBindBuffer(GL_ARRAY_BUFFER, quad_vbo);
        // Passing null first gives the buffer fresh storage, so the upload need not wait for draws
        // still reading the last frame's quads.
        glBufferData(GL_ARRAY_BUFFER, sizeof quads, nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quads, quads);
        layout(quad_vbo, true);
        glUniform2f(u_offset, 0, 0);
        for (int q = 0; q < 100; ++q) {
            glBindTexture(GL_TEXTURE_2D, tex[q % 4]);
            // The base vertex is added to indices 0 to 3: quad 5 draws vertices 20 to 23.
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, q * 4);
        }
        layout(glyph_vbo, false);
        glBindTexture(GL_TEXTURE_2D, font);
        for (int l = 0; l < 100; ++l) {
            // The same tint as the GX material colour, running from 100, 255, 255 for string 0 to
            // 199, 255, 156 for string 99.
            glVertexAttrib4f(1, (100 + l) / 255.0f, 1.0f, (255 - l) / 255.0f, 1.0f);
            glUniform2f(u_offset, f32((l % 3) * 210), f32(24 + (l / 3) * 14));
            glDrawElementsBaseVertex(GL_TRIANGLES, 120, GL_UNSIGNED_INT, nullptr, l * 80);
        }
        target.end();
    }
};

Scene& scene() {
    static Scene s;
    // The comma gives build() a value to initialise a static with, so it runs once, on the first
    // call.
    static const bool built = (build(s), true);
    (void)built;
    return s;
}

Baseline& baseline() {
    static Baseline b(scene());
    return b;
}

void BM_GXFrameGLBaseline(benchmark::State& state) {
    if (!host::video_open({.headless = true})) {
        state.SkipWithError("no GL context");
        return;
    }
    Baseline& b = baseline();
    b.frame(scene());
    for (auto _ : state)
        b.frame(scene());
    // Rate and invert together give elapsed time over iterations * 0.0167. For 100 frames in 0.167
    // s that is 0.167 / 1.67 = 0.1, a tenth of the budget.
    state.counters["budget_fraction"] =
        benchmark::Counter(f64(state.iterations()) * 0.0167,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_GXFrame(benchmark::State& state) {
    if (!host::video_open({.headless = true})) {
        state.SkipWithError("no GL context");
        return;
    }
    Scene& scene = ::scene();
    draw_frame(scene); // programs and textures made once
    // Done before the timed loop, so it costs the result nothing. If the frame can't be read or
    // the file opened, the picture is skipped and the benchmark goes on.
    if (const char* path = std::getenv("GX_FRAME_PPM")) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        if (gx_read_frame_rgb(&rgb, &w, &h)) {
            if (FILE* f = std::fopen(path, "wb")) {
                std::fprintf(f, "P6\n%d %d\n255\n", w, h);
                std::fwrite(rgb.data(), 1, rgb.size(), f);
                std::fclose(f);
            }
        }
    }
    // Resets after the warm-up frame, so that the programs it made don't count as misses.
    gx_shader_cache_reset_stats();
    for (auto _ : state)
        draw_frame(scene);
    // Read before the ratio below, whose extra GX frames would add to the hits while the divisor
    // stays at the timed iterations.
    const GXShaderCacheStats st = gx_shader_cache_stats();
    state.counters["budget_fraction"] =
        benchmark::Counter(f64(state.iterations()) * 0.0167,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["program_misses"] = f64(st.misses);
    state.counters["draws_per_frame"] = f64(st.hits) / f64(state.iterations());
    Baseline& b = baseline();
    b.frame(scene);
    b.target.dump("GX_FRAME_BASELINE_PPM");
    state.counters["x_baseline"] =
        glbase::ratio_in_turns([&] { draw_frame(scene); }, [&] { b.frame(scene); });
}

} // namespace

// Wall time is used because waiting for the GPU in GXDrawDone takes little of the thread's CPU
// time.
BENCHMARK(BM_GXFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GXFrameGLBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();
