/*
 * Checks recording and replay of display lists through the public GX calls, judged by pixels in
 * the frame and by the stream's counters. GlyphSetup prepares a white texture and an orange
 * material, and record_two_glyphs fills the shared g_list with two quads. The tests replay that
 * list under different translations, overflow it, damage it or feed it incomplete primitives. A
 * list is expected to be drawn whole or refused whole, and the stream must still work afterwards.
 */
#include "GXTestUtil.h"

#include "platform/gx/GXCommandStream.h"

using namespace gxtest;

namespace {

// White texture, colour from channel 0's material register.
struct GlyphSetup {
    // The texture object refers to these texels by pointer, so they live in the same struct as
    // obj.
    std::vector<u8> texels = encode_tiled(GX_TF_I8, 8, 4, [](u32, u32) { return 255u; });
    GXTexObj obj;
    GlyphSetup() {
        setup_2d();
        GXInitTexObj(&obj, texels.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        // Lighting is off and the colour comes from the material register, so the glyph vertices
        // carry no colour of their own.
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 128, 0, 255});
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
        glyph_format();
    }
};

alignas(32) u8 g_list[256];

// The glyphs span x 0 to 6 and 8 to 14, which leaves a two-pixel gap, and they stand above the
// origin so that a translation sets their baseline.
u32 record_two_glyphs() {
    GXBeginDisplayList(g_list, sizeof g_list);
    glyph(0, -10, 6, 0);
    glyph(8, -10, 14, 0);
    return GXEndDisplayList();
}

const RGBA kOrange{255, 128, 0, 255};
const RGBA kClear{0, 0, 0, 0};

} // namespace

TEST(GXDispList, RecordedOnceReplayedWherePlaced) {
    GlyphSetup g;
    std::memset(g_list, 0xEE, sizeof g_list);
    const u32 n = record_two_glyphs();
    ASSERT_GT(n, 0u);
    // The two quads take 2 x 51 = 102 bytes, so a size divisible by 32 includes padding that
    // replay must accept.
    EXPECT_EQ(n % 32, 0u);
    // Nothing is drawn while recording.
    EXPECT_TRUE(near(efb_pixel(3, 475), kClear));
    for (int i = 0; i < 2; ++i) {
        // The translation is loaded at replay, so one recording lands at x = 100 and again at x =
        // 150.
        load_translation(f32(100 + 50 * i), 200);
        GXCallDisplayList(g_list, n);
    }
    for (int i = 0; i < 2; ++i) {
        const int x = 100 + 50 * i;
        EXPECT_TRUE(near(efb_pixel(x + 3, 195), kOrange)) << "copy " << i;
        EXPECT_TRUE(near(efb_pixel(x + 11, 195), kOrange));
        EXPECT_TRUE(near(efb_pixel(x + 7, 195), kClear)); // the gap between the glyphs
    }
}

TEST(GXDispList, ListThatDoesNotFitReturnsZeroAndWritesNothingPastTheBuffer) {
    GlyphSetup g;
    alignas(32) u8 buf[96];
    std::memset(buf, 0xEE, sizeof buf);
    // Only 64 of the 96 bytes are offered; the last 32 keep their 0xEE fill as a guard.
    GXBeginDisplayList(buf, 64);
    glyph(0, 0, 4, 4);
    glyph(0, 0, 4, 4); // 2 x (3 + 4 x 12) bytes: more than 64
    EXPECT_EQ(GXEndDisplayList(), 0u);
    for (size_t i = 64; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], 0xEE) << i;
    // The stream is usable again afterwards: immediate drawing works.
    load_translation(0, 0);
    glyph(10, 10, 20, 20);
    EXPECT_TRUE(near(efb_pixel(15, 15), kOrange));
}

TEST(GXDispList, PrimitiveWithTheWrongAmountOfDataFailsTheList) {
    GlyphSetup g;
    GXBeginDisplayList(g_list, sizeof g_list);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(0, 0);
    GXTexCoord2f32(0, 0);
    GXEnd();
    EXPECT_EQ(GXEndDisplayList(), 0u);
}

TEST(GXDispList, DamagedListsAreRefusedWhole) {
    GlyphSetup g;
    const u32 n = record_two_glyphs();
    ASSERT_GT(n, 0u);
    alignas(32) u8 good[256];
    std::memcpy(good, g_list, n);
    const u32 quad_bytes = 3 + 4 * 12;
    // Byte 51 is the second quad's command. Byte 1 lies in the two-byte vertex count, where 0xFF
    // asks for at least 255 vertices, or 3060 bytes. The last case rewrites byte 0 with its own
    // value and damages the list by its size alone: 71 bytes leave the second quad 20 of its 51.
    struct Damage {
        const char* what;
        u32 offset;
        u8 value;
        u32 size;
    } cases[] = {
        {"unknown command", quad_bytes, 0x61, n},
        {"count past the end", 1, 0xFF, n},
        {"cut inside the second quad", 0, good[0], quad_bytes + 20},
    };
    for (const Damage& d : cases) {
        std::memcpy(g_list, good, n);
        g_list[d.offset] = d.value;
        const u32 refused = gx::stream_stats().refused_lists;
        load_translation(300, 300);
        GXCallDisplayList(g_list, d.size);
        EXPECT_EQ(gx::stream_stats().refused_lists, refused + 1) << d.what;
        // Not even the intact first quad is drawn.
        EXPECT_TRUE(near(efb_pixel(303, 295), kClear)) << d.what;
    }
    std::vector<gx::Primitive> prims;
    EXPECT_TRUE(gx::parse_stream(good, n, &prims));
    EXPECT_EQ(prims.size(), 2u);
}

TEST(GXDispList, ImmediatePrimitiveWithTheWrongAmountOfDataIsNotDrawn) {
    GlyphSetup g;
    // The counter is cumulative, so the test compares it with its value before the draw. Three of
    // the quad's four vertices follow.
    const u32 refused = gx::stream_stats().refused_primitives;
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(2 * 10, 2 * 10);
    GXTexCoord2f32(0, 0);
    GXPosition2s16(2 * 20, 2 * 10);
    GXTexCoord2f32(0, 0);
    GXPosition2s16(2 * 20, 2 * 20);
    GXTexCoord2f32(0, 0);
    GXEnd();
    EXPECT_EQ(gx::stream_stats().refused_primitives, refused + 1);
    EXPECT_TRUE(near(efb_pixel(15, 15), kClear));
}

TEST(GXDispList, EveryListTheWriterReturnsIsOneTheReaderAccepts) {
    GlyphSetup g;
    const u32 refused = gx::stream_stats().refused_lists;
    GXBeginDisplayList(g_list, sizeof g_list);
    glyph(0, -10, 6, 0);
    // A primitive with no attributes has nothing to draw.
    GXClearVtxDesc();
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXEnd();
    glyph_format();
    // Vertex data outside a primitive is dropped.
    GXPosition2s16(1, 2);
    GXTexCoord2f32(0, 0);
    glyph(8, -10, 14, 0);
    const u32 n = GXEndDisplayList();
    ASSERT_GT(n, 0u);
    load_translation(200, 100);
    GXCallDisplayList(g_list, n);
    EXPECT_EQ(gx::stream_stats().refused_lists, refused);
    EXPECT_TRUE(near(efb_pixel(203, 95), kOrange));
    EXPECT_TRUE(near(efb_pixel(211, 95), kOrange));
    std::vector<gx::Primitive> prims;
    ASSERT_TRUE(gx::parse_stream(g_list, n, &prims));
    EXPECT_EQ(prims.size(), 2u);
}
