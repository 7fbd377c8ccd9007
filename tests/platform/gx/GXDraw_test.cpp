// Golden images made by the tests: expected colours are computed here and compared with what the
// frame holds, within a small tolerance.
#include "GXTestUtil.h"

#include "platform/gx/GXDraw.h"

#include <cmath>
#include <functional>

using namespace gxtest;

namespace {

// Keeps texel data alive for as long as the draw needs it.
struct Tex {
    std::vector<u8> data;
    GXTexObj obj;
};

// Builds a texture from a function giving each texel as ARGB and loads it into the given map. The
// object points into data's heap buffer, which stays in place when t is returned by move, so the
// caller must keep the result until its draws are done.
Tex rgba8_texture(u32 w, u32 h, std::function<u32(u32, u32)> argb, GXTexMapID map = GX_TEXMAP0) {
    Tex t;
    t.data = encode_tiled(GX_TF_RGBA8, w, h, argb);
    GXInitTexObj(&t.obj, t.data.data(), u16(w), u16(h), GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    // Nearest filtering makes every texel a flat block of its own colour, so a sample at its
    // centre needs no blending in the expected value.
    GXInitTexObjLOD(&t.obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&t.obj, map);
    return t;
}

u32 argb(u32 r, u32 g, u32 b, u32 a) { return a << 24 | r << 16 | g << 8 | b; }
// Multiplies two 0..255 values as fractions of 255, rounded to nearest: 50 x 64 / 255 is 12.55 and
// gives 13, where plain integer division would give 12.
int mul(int a, int b) { return (a * b + 127) / 255; }

void single_texture_stage(GXTevMode mode) {
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, mode);
}

} // namespace

// The rectangle includes its left and top edges and excludes its right and bottom ones: columns
// 100 to 227 and rows 398 to 429 are filled. One sample just outside each side catches a shift of
// one pixel.
TEST(GXDraw, QuadCoversTheScreenRectangleItIsGiven) {
    setup_2d();
    colour_quad(100, 398, 228, 430, GXColor{255, 255, 255, 255});
    EXPECT_TRUE(near(efb_pixel(100, 398), {255, 255, 255, 255}));
    EXPECT_TRUE(near(efb_pixel(227, 429), {255, 255, 255, 255}));
    EXPECT_TRUE(near(efb_pixel(99, 398), {0, 0, 0, 0}));
    EXPECT_TRUE(near(efb_pixel(228, 429), {0, 0, 0, 0}));
    EXPECT_TRUE(near(efb_pixel(100, 397), {0, 0, 0, 0}));
    EXPECT_TRUE(near(efb_pixel(100, 430), {0, 0, 0, 0}));
}

TEST(GXDraw, ModulatedTexturedQuad) {
    setup_2d();
    const RGBA texel[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
    Tex t = rgba8_texture(2, 2, [&](u32 x, u32 y) {
        const RGBA c = texel[y * 2 + x];
        return argb(c.r, c.g, c.b, c.a);
    });
    single_texture_stage(GX_MODULATE);
    const GXColor vc{128, 255, 64, 200};
    // The 64-pixel quad gives each of the 2 x 2 texels 32 pixels, so samples at 116 and 148 fall
    // in their centres. For the white texel of alpha 128 the vertex alpha 200 makes the expected
    // alpha 100.
    textured_quad(100, 100, 164, 164, vc);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const RGBA c = texel[y * 2 + x];
            EXPECT_TRUE(near(efb_pixel(116 + 32 * x, 116 + 32 * y),
                             {mul(c.r, vc.r), mul(c.g, vc.g), mul(c.b, vc.b), mul(c.a, vc.a)}))
                << "texel " << x << ", " << y;
        }
}

// --- Every texel format, drawn ---

struct FormatCase {
    // One texel format with the raw values to encode and the colours they must decode to. An empty
    // tlut means the texels hold their colour directly; otherwise they are indices into it, read
    // as tlut_fmt. stored may be null for CMPR, whose blocks the test packs itself.
    const char* name;
    u32 fmt;
    std::function<u32(u32, u32)> stored;   // value the encoder stores per texel
    std::function<RGBA(u32, u32)> expected; // the colour it stands for
    u32 tlut_fmt;
    std::vector<u16> tlut;
};

class GXFormats : public ::testing::TestWithParam<FormatCase> {};

namespace {
// Widens 5 bits to 8 by repeating the top bits at the bottom, so 0 stays 0 and 31 becomes 255; 16
// becomes 132. e6 does the same for 6 bits.
int e5(int v) { return v << 3 | v >> 2; }
int e6(int v) { return v << 2 | v >> 4; }
RGBA from565(u32 v) { return {e5(v >> 11), e6((v >> 5) & 63), e5(v & 31), 255}; }
// The top bit chooses the layout: set, three 5-bit channels and full alpha; clear, 3 bits of alpha
// and three 4-bit channels. Alpha 5 widens to 160 + 20 + 2 = 182, and a 4-bit channel is scaled by
// 17 so that 15 gives 255.
RGBA from5a3(u32 v) {
    if (v & 0x8000) return {e5((v >> 10) & 31), e5((v >> 5) & 31), e5(v & 31), 255};
    const int a = (v >> 12) & 7;
    return {int((v >> 8) & 15) * 17, int((v >> 4) & 15) * 17, int(v & 15) * 17, a << 5 | a << 2 | a >> 1};
}
// For x and y up to 7 each term fits its field: at most 28 for red, 63 for green and 31 for blue,
// so no channel spills into the next.
u32 c565(u32 x, u32 y) { return (x * 4) << 11 | (y * 9) << 5 | (31 - x * 4); }
// Odd columns use the layout with alpha and even columns the opaque one, so one image tests both.
// With y = 3, x = 1 gives 0x313E, which decodes to 17, 51, 238 with alpha 109, and x = 2 gives
// 0xA187.
u32 c5a3(u32 x, u32 y) {
    return (x & 1) ? (y % 8) << 12 | x << 8 | y << 4 | (15 - x) : 0x8000 | (x * 4) << 10 | (y * 4) << 5 | 7;
}
// Has 64 entries because the CI8 case indexes it with x * 8 + y, which runs from 0 to 63 over the
// 8 x 8 image.
std::vector<u16> tlut565() {
    std::vector<u16> t(64);
    for (u32 i = 0; i < 64; ++i) t[i] = u16((i % 32) << 11 | (63 - i) << 5 | (i / 2));
    return t;
}
// CMPR: block b (0..3) of the one tile has colours c0 > c1 and index (x + y) % 4.
u16 cmpr_c0(u32 b) { return u16(0xF800 | (b * 8) << 5); }
// Stays at or below 0x019F while cmpr_c0 starts at 0xF800, which keeps every block in the mode
// with four opaque colours; with c0 not above c1 the format gives index 3 a transparent meaning.
u16 cmpr_c1(u32 b) { return u16(0x001F | (b * 4) << 5); }
RGBA cmpr_colour(u32 x, u32 y) {
    const u32 b = (y / 4) * 2 + x / 4, i = (x + y) % 4;
    const RGBA p0 = from565(cmpr_c0(b)), p1 = from565(cmpr_c1(b));
    // The two middle colours mix the ends 5 to 3 in eighths, rounded down: red 255 against 0 gives
    // 159 for index 2 and 95 for index 3.
    auto bl = [](int n, int f) { return (n * 5 + f * 3) >> 3; };
    switch (i) {
    case 0: return p0;
    case 1: return p1;
    case 2: return {bl(p0.r, p1.r), bl(p0.g, p1.g), bl(p0.b, p1.b), 255};
    default: return {bl(p1.r, p0.r), bl(p1.g, p0.g), bl(p1.b, p0.b), 255};
    }
}
} // namespace

TEST_P(GXFormats, DecodedAndDrawn) {
    const FormatCase& fc = GetParam();
    setup_2d();
    std::vector<u8> data;
    if (fc.fmt == GX_TF_CMPR) {
        // The 8 x 8 image is one 32-byte tile of four 8-byte blocks, each covering 4 x 4 texels:
        // two colours with the high byte first, then one byte of indices per row.
        data.assign(32, 0);
        for (u32 b = 0; b < 4; ++b) {
            u8* p = data.data() + b * 8;
            const u16 c0 = cmpr_c0(b), c1 = cmpr_c1(b);
            p[0] = u8(c0 >> 8); p[1] = u8(c0); p[2] = u8(c1 >> 8); p[3] = u8(c1);
            for (u32 r = 0; r < 4; ++r) {
                u8 row = 0;
                for (u32 c = 0; c < 4; ++c) {
                    const u32 x = (b & 1) * 4 + c, y = (b >> 1) * 4 + r;
                    // The leftmost texel takes the top two bits. In block 0 the first row holds
                    // indices 0, 1, 2, 3 and packs to 0x1B.
                    row |= u8(((x + y) % 4) << (6 - 2 * c));
                }
                p[4 + r] = row;
            }
        }
    } else {
        data = encode_tiled(fc.fmt, 8, 8, fc.stored);
    }
    std::vector<u8> tlut;
    // Table entries are stored with the high byte first whatever the host's byte order.
    for (u16 v : fc.tlut) { tlut.push_back(u8(v >> 8)); tlut.push_back(u8(v)); }
    GXTexObj obj;
    if (!fc.tlut.empty()) {
        GXTlutObj tl;
        GXInitTlutObj(&tl, tlut.data(), GXTlutFmt(fc.tlut_fmt), u16(fc.tlut.size()));
        // The texture object below names the same slot, which is how the draw finds the table for
        // its indices.
        GXLoadTlut(&tl, GX_TLUT3);
        GXInitTexObjCI(&obj, data.data(), 8, 8, GXCITexFmt(fc.fmt), GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT3);
    } else {
        GXInitTexObj(&obj, data.data(), 8, 8, GXTexFmt(fc.fmt), GX_CLAMP, GX_CLAMP, GX_FALSE);
    }
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    single_texture_stage(GX_REPLACE);
    // Each of the 8 x 8 texels covers 8 x 8 pixels, so the loop samples 4 pixels into each block.
    textured_quad(200, 200, 264, 264, GXColor{255, 255, 255, 255});
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_TRUE(near(efb_pixel(204 + 8 * int(x), 204 + 8 * int(y)), fc.expected(x, y), 1))
                << fc.name << " texel " << x << ", " << y;
}

// Each case pairs an encoder function with the colour worked out separately. In IA4 the high four
// bits are alpha and the low four intensity: x = 3, y = 5 stores 0x3A and expects intensity 170
// with alpha 51. I4 and I8 repeat their intensity in alpha. CI4 cycles through four table entries
// of alternating RGB5A3 layouts. The last argument turns the case name into the test's name, so
// names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Every, GXFormats,
    ::testing::Values(
        FormatCase{"I4", GX_TF_I4, [](u32 x, u32 y) { return (x + 2 * y) & 15; },
                   [](u32 x, u32 y) { const int v = int((x + 2 * y) & 15) * 17; return RGBA{v, v, v, v}; }, 0, {}},
        FormatCase{"I8", GX_TF_I8, [](u32 x, u32 y) { return x * 30 + y; },
                   [](u32 x, u32 y) { const int v = int(x * 30 + y); return RGBA{v, v, v, v}; }, 0, {}},
        FormatCase{"IA4", GX_TF_IA4, [](u32 x, u32 y) { return x << 4 | y * 2; },
                   [](u32 x, u32 y) { const int i = int(y * 2) * 17; return RGBA{i, i, i, int(x) * 17}; }, 0, {}},
        FormatCase{"IA8", GX_TF_IA8, [](u32 x, u32 y) { return (x * 30) << 8 | y * 30; },
                   [](u32 x, u32 y) { const int i = int(y) * 30; return RGBA{i, i, i, int(x) * 30}; }, 0, {}},
        FormatCase{"RGB565", GX_TF_RGB565, c565, [](u32 x, u32 y) { return from565(c565(x, y)); }, 0, {}},
        FormatCase{"RGB5A3", GX_TF_RGB5A3, c5a3, [](u32 x, u32 y) { return from5a3(c5a3(x, y)); }, 0, {}},
        FormatCase{"RGBA8", GX_TF_RGBA8, [](u32 x, u32 y) { return argb(x * 30, y * 30, 100, 255 - x * 20); },
                   [](u32 x, u32 y) { return RGBA{int(x) * 30, int(y) * 30, 100, 255 - int(x) * 20}; }, 0, {}},
        FormatCase{"CI4", GX_TF_C4, [](u32 x, u32 y) { return (x + y) % 4; },
                   [](u32 x, u32 y) { return from5a3(c5a3((x + y) % 4, 3)); }, GX_TL_RGB5A3,
                   {u16(c5a3(0, 3)), u16(c5a3(1, 3)), u16(c5a3(2, 3)), u16(c5a3(3, 3))}},
        FormatCase{"CI8", GX_TF_C8, [](u32 x, u32 y) { return x * 8 + y; },
                   [](u32 x, u32 y) { return from565(tlut565()[x * 8 + y]); }, GX_TL_RGB565, tlut565()},
        FormatCase{"CMPR", GX_TF_CMPR, nullptr, cmpr_colour, 0, {}}),
    [](const ::testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(GXDraw, AlphaMapGreenChannelThroughSwapTable) {
    setup_2d();
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    colour_quad(0, 0, 640, 480, GXColor{0, 0, 255, 255});
    Tex base = rgba8_texture(1, 1, [](u32, u32) { return argb(200, 100, 50, 255); }, GX_TEXMAP0);
    // Green carries the map; the alpha of the map image must not matter.
    const int green[4] = {255, 128, 0, 64};
    // Alpha holds the inverse of green, so a combiner that read the map's real alpha would give
    // clearly wrong blends.
    Tex map = rgba8_texture(4, 1, [&](u32 x, u32) { return argb(7, u32(green[x]), 9, 255 - u32(green[x])); }, GX_TEXMAP1);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    // The fourth entry is the source for alpha, so a texture read through this table delivers its
    // green there. Only stage 1 selects it for its texture, and stage 0 still sees the base
    // texture unswapped.
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP3);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
    // With a and d zero the stage yields b times c, the alpha so far scaled by the map. The colour
    // inputs above pass the previous colour through d unchanged.
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    textured_quad(100, 100, 164, 116, GXColor{255, 255, 255, 255});
    for (int i = 0; i < 4; ++i) {
        const int a = green[i];
        // The result blends over the blue background. For green 128 it is 200, 100, 50 at about
        // half strength plus 127 of blue, giving 100, 50, 152.
        const RGBA want{mul(200, a), mul(100, a), mul(50, a) + mul(255, 255 - a), 255};
        EXPECT_TRUE(near_rgb(efb_pixel(108 + 16 * i, 108), want, 3)) << "green " << a;
    }
}

TEST(GXDraw, IndexedArraysFetchEveryAttributeByIndex) {
    setup_2d();
    // The 2D quad corner record: colour, texture coordinate, position; 16 bytes.
    struct Corner {
        u8 r, g, b, a;
        f32 s, t;
        s16 x, y;
    };
    // The arrays below step by sizeof(Corner), so padding would change the 16-byte record this
    // test stands for.
    static_assert(sizeof(Corner) == 16);
    const RGBA texel[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    Tex t = rgba8_texture(2, 2, [&](u32 x, u32 y) {
        const RGBA c = texel[y * 2 + x];
        return argb(c.r, c.g, c.b, c.a);
    });
    single_texture_stage(GX_MODULATE);
    for (GXAttrType kind : {GX_INDEX8, GX_INDEX16}) {
        // Records stored in reverse so that the indices decide the corners.
        Corner corners[4] = {{255, 255, 255, 255, 0, 1, 300, 364},
                             {255, 255, 255, 255, 1, 1, 364, 364},
                             {255, 255, 255, 255, 1, 0, 364, 300},
                             {255, 255, 255, 255, 0, 0, 300, 300}};
        // Draws the second pass 100 pixels further right, so its samples cannot pass on pixels
        // left by the 8-bit pass.
        if (kind == GX_INDEX16)
            for (Corner& c : corners) c.x = s16(c.x + 100);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, kind);
        GXSetVtxDesc(GX_VA_CLR0, kind);
        GXSetVtxDesc(GX_VA_TEX0, kind);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        // Each array starts at its own field of the first record and shares the stride, so one
        // index picks position, colour and texture coordinate from the same corner.
        GXSetArray(GX_VA_POS, &corners[0].x, sizeof(Corner));
        GXSetArray(GX_VA_CLR0, &corners[0].r, sizeof(Corner));
        GXSetArray(GX_VA_TEX0, &corners[0].s, sizeof(Corner));
        // The records are rewritten for each pass, possibly at the same address, so vertex data
        // cached from the previous pass must be dropped before drawing.
        GXInvalidateVtxCache();
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        // Counting down undoes the reversed storage and yields top left, top right, bottom right,
        // bottom left.
        for (int i = 3; i >= 0; --i) {
            if (kind == GX_INDEX8) {
                GXPosition1x8(u8(i)); GXColor1x8(u8(i)); GXTexCoord1x8(u8(i));
            } else {
                GXPosition1x16(u16(i)); GXColor1x16(u16(i)); GXTexCoord1x16(u16(i));
            }
        }
        GXEnd();
        const int x0 = kind == GX_INDEX8 ? 300 : 400;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_TRUE(near(efb_pixel(x0 + 16 + 32 * x, 316 + 32 * y), texel[y * 2 + x]))
                    << (kind == GX_INDEX8 ? "8-bit" : "16-bit") << " indices, texel " << x << ", " << y;
    }
}

TEST(GXDraw, ImmediateDrawsShareOneStreamBufferThatStartsOverWhenFull) {
    setup_2d();
    // 4,800 one-quad draws of 64 bytes each: the stream starts over at least once on the way.
    const u64 orphans = gx::draw_stats().stream_orphans;
    // Eighty quads per row and sixty rows at a pitch of 8 pixels fill the 640 x 480 frame without
    // overlap, so each draw can still be checked after the last one.
    for (int i = 0; i < 4800; ++i) {
        const int x = (i % 80) * 8, y = (i / 80) * 8;
        // The colour encodes the draw's number: quad 4799 gets red 30 and green 19 * 12 = 228. A
        // quad overwritten or drawn from the wrong part of the buffer would show another number's
        // colour.
        colour_quad(x, y, x + 4, y + 4, GXColor{u8(i % 251), u8(i / 251 * 12), 200, 255});
    }
    const u64 restarts = gx::draw_stats().stream_orphans - orphans;
    EXPECT_GE(restarts, 1u);
    EXPECT_LE(restarts, 3u) << "not a buffer per draw";
    // Takes in the first and last draws and both sides of draw 4096, by which 262,144 bytes have
    // gone through the stream.
    for (int i : {0, 1, 2047, 4095, 4096, 4799}) {
        const int x = (i % 80) * 8, y = (i / 80) * 8;
        EXPECT_TRUE(near(efb_pixel(x + 2, y + 2), RGBA{i % 251, i / 251 * 12, 200, 255})) << "quad " << i;
    }
    // One primitive larger than the buffer: it grows.
    setup_2d();
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    // Makes 64,000 vertices, which still fit the 16-bit count, and at 8 bytes each 512,000 bytes
    // of vertex data in a single primitive.
    const int quads = 16000;
    GXBegin(GX_QUADS, GX_VTXFMT0, u16(quads * 4));
    for (int i = 0; i < quads; ++i) {
        const s16 x = s16((i % 160) * 4), y = s16((i / 160) * 4);
        // Only the last quad has green, so its pixel at 637, 397 shows that the end of the data
        // arrived along with the start.
        const u8 g = i == quads - 1 ? 255 : 0;
        GXPosition2s16(x, y); GXColor4u8(0, g, 255, 255);
        GXPosition2s16(s16(x + 2), y); GXColor4u8(0, g, 255, 255);
        GXPosition2s16(s16(x + 2), s16(y + 2)); GXColor4u8(0, g, 255, 255);
        GXPosition2s16(x, s16(y + 2)); GXColor4u8(0, g, 255, 255);
    }
    GXEnd();
    EXPECT_TRUE(near(efb_pixel(1, 1), RGBA{0, 0, 255, 255}));
    EXPECT_TRUE(near(efb_pixel((quads - 1) % 160 * 4 + 1, (quads - 1) / 160 * 4 + 1), RGBA{0, 255, 255, 255}));
}

TEST(GXDraw, PointLightAddsAttenuatedColourToTheVertexColour) {
    setup_2d();
    GXLightObj lt;
    GXInitLightColor(&lt, GXColor{100, 60, 0, 255});
    GXInitLightPos(&lt, 320, 240, 0);
    GXInitLightDir(&lt, 0, 0, -1);
    // The angle terms 1, 0, 0 leave the cone without effect, and the distance terms give a divisor
    // of 1 + 0.05 d.
    GXInitLightAttn(&lt, 1, 0, 0, 1, 0.05f, 0);
    GXLoadLightObjImm(&lt, GX_LIGHT0);
    // The vertex colour serves as the ambient term and the white material leaves the sum
    // unchanged, so the lit result is the vertex colour plus the attenuated light. No diffuse
    // function is used, so the quad needs no normals.
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPOT);
    GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    // Every corner 20 pixels from the light: one attenuation for the whole quad.
    const int h = 14; // ~ 20 / sqrt(2)
    colour_quad(320 - h, 240 - h, 320 + h, 240 + h, GXColor{20, 20, 20, 255});
    // With h = 14 the distance is about 19.8 and the factor about 0.503: red is 20 + 50, green 20
    // + 30, and blue stays at 20.
    const f32 d = std::sqrt(2.0f * h * h);
    const f32 at = 1.0f / (1.0f + 0.05f * d);
    EXPECT_TRUE(near_rgb(efb_pixel(320, 240), {20 + int(100 * at + 0.5f), 20 + int(60 * at + 0.5f), 20, 255}, 2));
}

// --- Combiner arithmetic ---

struct TevCase {
    // Register contents, the four inputs and the operation of one combiner stage, with the colour
    // it must leave in the frame.
    const char* name;
    GXColorS10 c0, c1, c2, prev;
    GXTevColorArg a, b, c, d;
    GXTevOp op;
    GXTevBias bias;
    GXTevScale scale;
    GXBool clamp;
    RGBA want; // rgb checked
};

class GXTevArithmetic : public ::testing::TestWithParam<TevCase> {};

TEST_P(GXTevArithmetic, StageResult) {
    const TevCase& tc = GetParam();
    setup_2d();
    // The registers are loaded through the signed 10-bit call because some cases need values
    // outside 0 to 255, such as -50 and 300.
    GXSetTevColorS10(GX_TEVREG0, tc.c0);
    GXSetTevColorS10(GX_TEVREG1, tc.c1);
    GXSetTevColorS10(GX_TEVREG2, tc.c2);
    GXSetTevColorS10(GX_TEVPREV, tc.prev);
    GXSetNumTevStages(1);
    // With no texture or vertex colour bound to the stage, the result depends on the registers
    // alone.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    GXSetTevColorIn(GX_TEVSTAGE0, tc.a, tc.b, tc.c, tc.d);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    GXSetTevColorOp(GX_TEVSTAGE0, tc.op, tc.bias, tc.scale, tc.clamp, GX_TEVPREV);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    colour_quad(10, 10, 30, 30, GXColor{0, 0, 0, 0});
    EXPECT_TRUE(near_rgb(efb_pixel(20, 20), tc.want, 0)) << tc.name;
}

// In the lerp case red is 10 + 200 * 129 / 256 = 110.8, rounded to 111. The R8, GR16 and BGR24
// comparisons make one decision for all three channels and add c to d when it holds. In GR16 green
// is the high byte, so 2 * 256 + 0 = 512 beats 1 * 256 + 255 = 511 although its red is smaller.
// The RGB8 forms decide separately for each channel.
INSTANTIATE_TEST_SUITE_P(
    Cases, GXTevArithmetic,
    ::testing::Values(
        // d + (1 - c) a + c b, c = 128 weighs b by 129/256.
        TevCase{"lerp", {0, 100, 255, 0}, {200, 200, 0, 0}, {128, 0, 255, 0}, {10, 20, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {111, 120, 0, 0}},
        TevCase{"sub_clamps_at_zero", {0, 0, 0, 0}, {200, 200, 200, 0}, {128, 128, 128, 0}, {10, 150, 255, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {0, 49, 154, 0}},
        TevCase{"add_half_scale_2", {0, 0, 0, 0}, {200, 20, 0, 0}, {128, 128, 0, 0}, {10, 10, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_TRUE, {255, 255, 255, 0}},
        TevCase{"sub_half_divide_2", {0, 0, 0, 0}, {200, 0, 0, 0}, {128, 0, 0, 0}, {200, 160, 128, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_ADD, GX_TB_SUBHALF, GX_CS_DIVIDE_2, GX_TRUE, {86, 16, 0, 0}},
        TevCase{"scale_4", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 60, 70, 0},
                GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, GX_TRUE, {40, 240, 255, 0}},
        // a, b and c take the low 8 bits of a register: 300 reads as 44.
        TevCase{"inputs_are_8_bit", {300, 256, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_ZERO, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {44, 0, 255, 0}},
        // d keeps the full signed range.
        TevCase{"d_is_signed", {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-50, 300, 100, 0},
                GX_CC_ZERO, GX_CC_ONE, GX_CC_HALF, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {78, 255, 228, 0}},
        TevCase{"compare_r8_gt", {50, 10, 0, 0}, {40, 90, 90, 0}, {128, 64, 32, 0}, {1, 2, 3, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_COMP_R8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {129, 66, 35, 0}},
        TevCase{"compare_r8_eq_false", {50, 10, 0, 0}, {40, 10, 0, 0}, {128, 64, 32, 0}, {1, 2, 3, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_CPREV, GX_TEV_COMP_R8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {1, 2, 3, 0}},
        TevCase{"compare_gr16_gt", {0, 2, 0, 0}, {255, 1, 0, 0}, {100, 100, 100, 0}, {0, 0, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_ZERO, GX_TEV_COMP_GR16_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {100, 100, 100, 0}},
        TevCase{"compare_bgr24_eq", {1, 2, 3, 0}, {1, 2, 3, 0}, {7, 8, 9, 0}, {0, 0, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_ZERO, GX_TEV_COMP_BGR24_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {7, 8, 9, 0}},
        TevCase{"compare_rgb8_gt_per_component", {50, 10, 90, 0}, {40, 20, 90, 0}, {128, 128, 128, 0}, {0, 0, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_ZERO, GX_TEV_COMP_RGB8_GT, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {128, 0, 0, 0}},
        TevCase{"compare_rgb8_eq_per_component", {50, 10, 90, 0}, {40, 10, 90, 0}, {128, 128, 128, 0}, {0, 0, 0, 0},
                GX_CC_C0, GX_CC_C1, GX_CC_C2, GX_CC_ZERO, GX_TEV_COMP_RGB8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, {0, 128, 128, 0}}),
    [](const ::testing::TestParamInfo<TevCase>& i) { return std::string(i.param.name); });

TEST(GXTev, UnclampedResultCarriesIntoTheNextStage) {
    for (GXBool clamp : {GX_FALSE, GX_TRUE}) {
        setup_2d();
        GXSetTevColor(GX_TEVREG0, GXColor{200, 0, 0, 0});
        GXSetTevColor(GX_TEVPREV, GXColor{10, 0, 0, 0});
        GXSetNumTevStages(2);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
        // Stage 0: 10 - 200 = -190; stage 1: that + 0.5.
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_ONE, GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, clamp, GX_TEVPREV);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
        colour_quad(10, 10, 30, 30, GXColor{0, 0, 0, 0});
        // Unclamped, red is (-190 + 128) * 2 and ends at 0; clamped, stage 0 hands on 0 and red
        // becomes 256, limited to 255. Green and blue start from 0 and reach 255 either way.
        EXPECT_TRUE(near_rgb(efb_pixel(20, 20), {clamp ? 255 : 0, 255, 255, 0}, 1));
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_C0, GX_CC_HALF, GX_CC_CPREV); // 10 - 101 = -91
        // Without the doubling the carried value shows directly: -91 + 128 = 37, or 0 + 128 = 128
        // when stage 0 clamps.
        GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
        colour_quad(10, 10, 30, 30, GXColor{0, 0, 0, 0});
        EXPECT_TRUE(near_rgb(efb_pixel(20, 20), {clamp ? 128 : 37, 128, 128, 0}, 1)) << "clamp " << int(clamp);
    }
}

TEST(GXTev, KonstSelectionsAndTheLastStagesRegister) {
    setup_2d();
    GXSetTevKColor(GX_KCOLOR1, GXColor{10, 70, 130, 190});
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR_NULL);
    // Picks one component of constant 1 and spreads it over all three colour channels, so its
    // green 70 gives 70, 70, 70. The alpha selection below takes its blue, 130.
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1_G);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K1_B);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    // Written to register 2, not to the previous-result register: the frame still gets it.
    GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG2);
    GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVREG2);
    colour_quad(10, 10, 30, 30, GXColor{0, 0, 0, 0});
    EXPECT_TRUE(near(efb_pixel(20, 20), {70, 70, 70, 130}, 1));
    // A fixed fraction needs no constant register: 3/8 of 255 is 95.6, hence 96. Alpha now comes
    // from constant 1's own alpha, 190.
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_3_8);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K1_A);
    colour_quad(10, 10, 30, 30, GXColor{0, 0, 0, 0});
    EXPECT_TRUE(near(efb_pixel(20, 20), {96, 96, 96, 190}, 1));
}
