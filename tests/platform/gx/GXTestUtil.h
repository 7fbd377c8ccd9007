/*
 * Drawing starts with setup_2d, which opens the video on first use, puts the GX state in a known
 * 2D form and clears the frame. The quad helpers then send immediate-mode vertices in pixel
 * coordinates, and efb_pixel with near turns the result into a gtest assertion. Each quad helper
 * describes its own vertex layout again, because they share GX_VTXFMT0; glyph is the exception and
 * depends on glyph_format. encode_tiled is separate from drawing and builds the texture memory the
 * tests load.
 */
#pragma once
// Shared set-up for the drawing tests: a headless GL context, a 2D projection over the 640 x 480
// frame (y down), and readers of the embedded frame buffer.
#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace gxtest {

// Maps depth to GX's -1 to 0 range, not OpenGL's -1 to 1: eye z of -n gives -1 and -f gives 0.
// With t = 0 and b = 480, y = 0 goes to +1 and y = 480 to -1, which makes y run downwards.
// Opposite bounds must differ, as their differences are divisors.
inline void ortho(f32 m[4][4], f32 t, f32 b, f32 l, f32 r, f32 n, f32 f) {
    std::memset(m, 0, sizeof(f32) * 16);
    m[0][0] = 2.0f / (r - l);
    m[0][3] = -(r + l) / (r - l);
    m[1][1] = 2.0f / (t - b);
    m[1][3] = -(t + b) / (t - b);
    m[2][2] = -1.0f / (f - n);
    m[2][3] = -f / (f - n);
    m[3][3] = 1.0f;
}

// The -1 on z lets callers pass depth as a positive number while the view looks along negative z.
// The matrix is loaded but not selected; that takes GXSetCurrentMtx.
inline void load_translation(f32 x, f32 y, u32 id = GX_PNMTX0) {
    const f32 m[3][4] = {{1, 0, 0, x}, {0, 1, 0, y}, {0, 0, -1, 0}};
    GXLoadPosMtxImm(m, id);
}

inline bool ensure_video() {
    // The static keeps the first result, so the video is opened once per process and a failed open
    // is not tried again.
    static const bool open = host::video_open({.headless = true});
    return open;
}

// GX state for flat 2D drawing onto a cleared frame.
inline void setup_2d() {
    // A failing ASSERT returns from setup_2d alone and the calling test goes on; it also requires
    // this function to stay void.
    ASSERT_TRUE(ensure_video());
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetViewport(0, 0, 640, 480, 0, 1);
    GXSetScissor(0, 0, 640, 480);
    f32 p[4][4];
    ortho(p, 0, 480, 0, 640, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    load_translation(0, 0);
    GXSetCurrentMtx(GX_PNMTX0);
    // Needed by quads of either winding: glyph goes round the other way from colour_quad.
    GXSetCullMode(GX_CULL_NONE);
    // Without a depth test, later quads cover earlier ones.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_COPY);
    GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetNumChans(1);
    // Lighting is off and the material comes from the vertex, so the raster colour is exactly the
    // colour sent.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    // Has to precede the copy, which clears to these values. 0xFFFFFF is the farthest 24-bit
    // depth.
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    static u8 scratch_xfb[16];
    GXCopyDisp(scratch_xfb, GX_TRUE); // start from a cleared frame
}

struct RGBA {
    int r, g, b, a;
};

inline RGBA efb_pixel(int x, int y) {
    std::vector<u8> px;
    if (!gx_read_efb_rgba(x, y, 1, 1, &px)) return {-1, -1, -1, -1};
    return {px[0], px[1], px[2], px[3]};
}

// The bound is inclusive and applies to each channel: a wanted 80 accepts 78 to 82 by default.
// Returning an AssertionResult makes EXPECT_TRUE print both colours.
inline ::testing::AssertionResult near(RGBA got, RGBA want, int tol = 2) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol &&
        std::abs(got.b - want.b) <= tol && std::abs(got.a - want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want ("
           << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

inline ::testing::AssertionResult near_rgb(RGBA got, RGBA want, int tol = 2) {
    // got is a copy; giving it the wanted alpha takes alpha out of the comparison.
    got.a = want.a;
    return near(got, want, tol);
}

// A quad with position s16 (x, y) and colour RGBA8, direct.
inline void colour_quad(int x0, int y0, int x1, int y1, GXColor c) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // Corners run clockwise on screen, and the culling test depends on that order.
    GXPosition2s16(s16(x0), s16(y0));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition2s16(s16(x1), s16(y0));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition2s16(s16(x1), s16(y1));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition2s16(s16(x0), s16(y1));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXEnd();
}

// A textured quad with position s16, colour and f32 texture coordinates 0..1, direct.
inline void textured_quad(int x0, int y0, int x1, int y1, GXColor c, f32 s0 = 0, f32 t0 = 0,
                          f32 s1 = 1, f32 t1 = 1) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // Each vertex sends position, colour, then texture coordinate, the fixed GX attribute order.
    GXPosition2s16(s16(x0), s16(y0));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s0, t0);
    GXPosition2s16(s16(x1), s16(y0));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s1, t0);
    GXPosition2s16(s16(x1), s16(y1));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s1, t1);
    GXPosition2s16(s16(x0), s16(y1));
    GXColor4u8(c.r, c.g, c.b, c.a);
    GXTexCoord2f32(s0, t1);
    GXEnd();
}

// The text layer's glyph format: positions in half pixels, f32 texture coordinates, direct.
inline constexpr u32 kGlyphVertexSize = 2 * 2 + 2 * 4;

inline void glyph_format() {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    // One fractional bit: a stored 21 means 10.5 pixels.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 1);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
}

// One glyph quad in that format, showing the texture whole.
inline void glyph(int x0, int y0, int x1, int y1) {
    // glyph_format must be the last layout set, since the other quad helpers replace the
    // descriptor and this format. Positions are doubled to undo the fractional bit.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(s16(2 * x0), s16(2 * y0));
    GXTexCoord2f32(0, 0);
    GXPosition2s16(s16(2 * x0), s16(2 * y1));
    GXTexCoord2f32(0, 1);
    GXPosition2s16(s16(2 * x1), s16(2 * y1));
    GXTexCoord2f32(1, 1);
    GXPosition2s16(s16(2 * x1), s16(2 * y0));
    GXTexCoord2f32(1, 0);
    GXEnd();
}

// --- Texel encoders into the console's tiled big-endian layouts ---

struct Tile {
    u32 w, h, bytes;
};

// A tile fills 32 bytes, for example 8 x 8 texels of 4 bits or 4 x 4 of 16; RGBA8 needs 64 for its
// 4 x 4. The default serves the 16-bit formats.
inline Tile tile_of(u32 fmt) {
    switch (fmt) {
    case GX_TF_I4:
    case GX_TF_C4:
    case GX_TF_CMPR:
        return {8, 8, 32};
    case GX_TF_I8:
    case GX_TF_IA4:
    case GX_TF_C8:
        return {8, 4, 32};
    case GX_TF_RGBA8:
        return {4, 4, 64};
    default:
        return {4, 4, 32};
    }
}

// `texel(x, y)` gives the value to store: for 16-bit formats the u16, for 8-bit the byte, for
// 4-bit the nibble, for RGBA8 a packed 0xAARRGGBB.
template <typename F> std::vector<u8> encode_tiled(u32 fmt, u32 w, u32 h, F texel) {
    const Tile t = tile_of(fmt);
    // Rounds up to whole tiles: a width of 10 with 4-texel tiles gives 13 / 4 = 3.
    const u32 tx = (w + t.w - 1) / t.w, ty = (h + t.h - 1) / t.h;
    // The zero fill matters for 4-bit formats, whose nibbles are ORed in.
    std::vector<u8> out(size_t(tx) * ty * t.bytes, 0);
    for (u32 by = 0; by < ty; ++by)
        for (u32 bx = 0; bx < tx; ++bx) {
            u8* tile = out.data() + (by * tx + bx) * t.bytes;
            for (u32 y = 0; y < t.h; ++y)
                for (u32 x = 0; x < t.w; ++x) {
                    const u32 px = bx * t.w + x, py = by * t.h + y;
                    // Padding texels past the image edge become 0, and texel is not called for
                    // them.
                    const u32 v = (px < w && py < h) ? texel(px, py) : 0;
                    const u32 i = y * t.w + x;
                    switch (fmt) {
                    case GX_TF_I4:
                    case GX_TF_C4:
                        // The even texel takes the high nibble.
                        tile[i / 2] |= u8((i & 1) ? (v & 15) : (v & 15) << 4);
                        break;
                    case GX_TF_I8:
                    case GX_TF_IA4:
                    case GX_TF_C8:
                        tile[i] = u8(v);
                        break;
                    case GX_TF_RGBA8:
                        // RGBA8 splits a tile into 32 bytes of alpha and red pairs, then 32 of
                        // green and blue: texel 5 occupies bytes 10, 11, 42 and 43.
                        tile[i * 2] = u8(v >> 24);
                        tile[i * 2 + 1] = u8(v >> 16);
                        tile[32 + i * 2] = u8(v >> 8);
                        tile[32 + i * 2 + 1] = u8(v);
                        break;
                    default:
                        tile[i * 2] = u8(v >> 8);
                        tile[i * 2 + 1] = u8(v);
                        break;
                    }
                }
        }
    return out;
}

} // namespace gxtest
