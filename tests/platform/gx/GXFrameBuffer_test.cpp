/*
 * Checks that copies out of the frame, to a display buffer or to a texture, hold the right picture
 * and clear what they were asked to clear. The drawing tests set up the GX state, draw flat quads,
 * copy to a static buffer, then read back the stored copy or the frame itself. The buffer's
 * address ties a copy to its later reads and draws. The order matters, because a copy with its
 * clear flag set wipes what was drawn before it.
 */
#include "GXTestUtil.h"

using namespace gxtest;

namespace {

// Two halves, red above and green below, in the 64 x 64 square at (x, y).
void two_halves(int x, int y) {
    colour_quad(x, y, x + 64, y + 32, GXColor{255, 0, 0, 255});
    colour_quad(x, y + 32, x + 64, y + 64, GXColor{0, 255, 0, 255});
}

// Rows are tightly packed at three bytes a pixel: with w = 640, pixel (110, 60) starts at (60 *
// 640 + 110) * 3 = 115530. Alpha is filled in as 255 so the result can be compared with an RGBA.
RGBA rgb_at(const std::vector<u8>& rgb, int w, int x, int y) {
    const u8* p = rgb.data() + (size_t(y) * w + x) * 3;
    return {p[0], p[1], p[2], 255};
}

// Far too small for a 640 x 480 picture: the display copies use these as addresses to look a
// picture up by, not as storage for its pixels.
alignas(32) u8 g_xfb[2][64];
alignas(32) u8 g_tex[64 * 64 * 4];

} // namespace

TEST(GXFrameBuffer, DisplayCopyIsReadBackTopRowFirstAndClearsTheFrame) {
    setup_2d();
    GXSetDispCopySrc(0, 0, 640, 480);
    // A colour that is neither drawn nor black, so a cleared pixel can be told from an untouched
    // background.
    GXSetCopyClear(GXColor{10, 20, 30, 255}, 0xFFFFFF);
    two_halves(100, 50);
    GXCopyDisp(g_xfb[0], GX_TRUE);
    GXDrawDone();
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(gx_read_frame_rgb(&rgb, &w, &h));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_TRUE(near(rgb_at(rgb, w, 110, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(near(rgb_at(rgb, w, 110, 100), {0, 255, 0, 255}));
    // Still black, not 10, 20, 30: the clear takes effect only after the picture has been taken.
    EXPECT_TRUE(near(rgb_at(rgb, w, 10, 10), {0, 0, 0, 255}));
    // The frame was cleared to the copy-clear colour: the next copy shows only that.
    EXPECT_TRUE(near(efb_pixel(110, 60), {10, 20, 30, 255}));
    GXCopyDisp(g_xfb[1], GX_TRUE);
    ASSERT_TRUE(gx_read_frame_rgb(&rgb, &w, &h));
    EXPECT_TRUE(near(rgb_at(rgb, w, 110, 60), {10, 20, 30, 255}));
    // The first buffer keeps its picture; the displayed frame is the last copied.
    std::vector<u8> rgba;
    ASSERT_TRUE(gx_read_xfb_rgba(g_xfb[0], &rgba, &w, &h));
    EXPECT_EQ(rgba[(60 * 640 + 110) * 4], 255);
    int fw = 0, fh = 0;
    EXPECT_EQ(gx_frame_texture(&fw, &fh), gx_xfb_texture(g_xfb[1], nullptr, nullptr));
    // No display copy went to this address, so there is no texture to find.
    EXPECT_EQ(gx_xfb_texture(g_tex, nullptr, nullptr), 0u);
    gx_present(); // headless: keeps the frame, shows nothing
}

TEST(GXFrameBuffer, CopyClearLeavesDepthAloneWithoutDepthUpdate) {
    for (GXBool update : {GX_FALSE, GX_TRUE}) {
        setup_2d();
        // GX_ALWAYS lets the first quad land and write its depth whatever the previous pass left
        // behind.
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        auto quad = [](f32 z, u8 g) {
            GXBegin(GX_QUADS, GX_VTXFMT0, 4);
            GXPosition3f32(10, 10, z); GXColor4u8(0, g, 0, 255);
            GXPosition3f32(30, 10, z); GXColor4u8(0, g, 0, 255);
            GXPosition3f32(30, 30, z); GXColor4u8(0, g, 0, 255);
            GXPosition3f32(10, 30, z); GXColor4u8(0, g, 0, 255);
            GXEnd();
        };
        quad(0.3f, 100);
        // Only the update flag in force during the copy differs between the passes. With GX_FALSE
        // the colour is cleared but the depth of the 0.3 quad stays, so the 0.5 quad fails GX_LESS
        // and the pixel stays empty. With GX_TRUE the depth is cleared too and green 200 is drawn.
        GXSetZMode(GX_TRUE, GX_LESS, update);
        GXCopyDisp(g_xfb[0], GX_TRUE);
        GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
        quad(0.5f, 200);
        EXPECT_TRUE(near(efb_pixel(20, 20), update ? RGBA{0, 200, 0, 255} : RGBA{0, 0, 0, 0}))
            << "depth update " << int(update);
    }
}

TEST(GXFrameBuffer, FrameCopiedIntoATextureAndDrawn) {
    setup_2d();
    two_halves(0, 0);
    GXSetTexCopySrc(0, 0, 64, 64);
    GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(g_tex, GX_TRUE);
    EXPECT_TRUE(near(efb_pixel(10, 10), {0, 0, 0, 0})); // cleared by the copy
    std::vector<u8> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(gx_read_copy_rgba(g_tex, &rgba, &w, &h));
    EXPECT_EQ(w, 64);
    EXPECT_EQ(rgba[0], 255); // top row first: red
    EXPECT_EQ(rgba[(63 * 64) * 4 + 1], 255);

    GXTexObj obj;
    GXInitTexObj(&obj, g_tex, 64, 64, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    // Each texel covers two pixels: (310, 310) reads texel (5, 5) in the red half, (420, 420)
    // reads texel (60, 60) in the green half.
    textured_quad(300, 300, 428, 428, GXColor{255, 255, 255, 255});
    EXPECT_TRUE(near(efb_pixel(310, 310), {255, 0, 0, 255}));
    EXPECT_TRUE(near(efb_pixel(420, 420), {0, 255, 0, 255}));
}

TEST(GXFrameBuffer, BoxFilteredCopyIsHalfSize) {
    setup_2d();
    two_halves(0, 0);
    GXSetTexCopySrc(0, 0, 64, 64);
    GXSetTexCopyDst(64, 64, GX_TF_RGBA8, GX_TRUE);
    GXCopyTex(g_tex, GX_FALSE);
    std::vector<u8> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(gx_read_copy_rgba(g_tex, &rgba, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(rgba[0], 255);
    // Green byte of pixel (5, 31), in the last row. It averages source rows 62 and 63, both green,
    // so the filter leaves 255 intact.
    EXPECT_EQ(rgba[(31 * 32 + 5) * 4 + 1], 255);
    EXPECT_TRUE(near(efb_pixel(10, 10), {255, 0, 0, 255})); // no clear asked
}

TEST(GXFrameBuffer, YScaleGivesTheExternalBufferLines) {
    GXInit(nullptr, 0);
    GXSetDispCopySrc(0, 0, 640, 480);
    EXPECT_EQ(GXSetDispCopyYScale(GXGetYScaleFactor(480, 480)), 480u);
    // The factor is about 1.196, and it has to come back as exactly 574 lines.
    EXPECT_EQ(GXSetDispCopyYScale(GXGetYScaleFactor(480, 574)), 574u);
}

TEST(GXFrameBuffer, TexelsTheCpuWritesOverACopyAreDrawn) {
    alignas(32) static u8 tex[16 * 16 * 4];
    std::memset(tex, 0, sizeof tex);
    // Writes the memory as plain CPU code does, with no flush or other notice, so the change can
    // only be found at the next GXInitTexObj or GXInvalidateTexAll.
    auto fill = [](u32 argb) {
        const std::vector<u8> t = encode_tiled(GX_TF_RGBA8, 16, 16, [&](u32, u32) { return argb; });
        std::memcpy(tex, t.data(), t.size());
    };
    GXTexObj obj;
    auto draw = [&] {
        GXLoadTexObj(&obj, GX_TEXMAP0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        textured_quad(300, 300, 332, 332, GXColor{255, 255, 255, 255});
        return efb_pixel(316, 316);
    };
    // Puts the TEV stage back to plain vertex colour first, because draw() leaves it replacing
    // that colour with the texture.
    auto copy_red = [] {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        colour_quad(0, 0, 16, 16, GXColor{255, 0, 0, 255});
        GXSetTexCopySrc(0, 0, 16, 16);
        GXSetTexCopyDst(16, 16, GX_TF_RGBA8, GX_FALSE);
        GXCopyTex(tex, GX_TRUE);
    };
    setup_2d();
    copy_red();
    GXInitTexObj(&obj, tex, 16, 16, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    EXPECT_TRUE(near(draw(), {255, 0, 0, 255})) << "the copy";
    // Re-initialised without a CPU write: still the copy.
    GXInitTexObj(&obj, tex, 16, 16, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    EXPECT_TRUE(near(draw(), {255, 0, 0, 255})) << "the copy, object made again";
    fill(0xFF00FF00u);
    GXInitTexObj(&obj, tex, 16, 16, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    EXPECT_TRUE(near(draw(), {0, 255, 0, 255})) << "written after the copy, then GXInitTexObj";

    // The copy is now newer than the green texels written by the CPU, so red must win again.
    copy_red();
    GXInvalidateTexAll();
    EXPECT_TRUE(near(draw(), {255, 0, 0, 255})) << "copied again";
    fill(0xFF0000FFu);
    GXInvalidateTexAll();
    EXPECT_TRUE(near(draw(), {0, 0, 255, 255})) << "written after the copy, then GXInvalidateTexAll";
}
