/*
 * Draws one colour-index texture under two alternating palettes and counts how often the cache
 * decodes it. Each quad takes its indices from the texture object on GX_TEXMAP0 and its colours
 * from the palette last loaded into GX_TLUT0, so the palette load has to come before the draw.
 * Decodes are counted as differences from one baseline, and pixels read back from the frame buffer
 * show which decoded copy was drawn.
 */
#include "GXTestUtil.h"

#include "platform/gx/GXTexCache.h"

using namespace gxtest;

namespace {
const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};
} // namespace

TEST(GXTexCache, ColourIndexTextureUnderTwoPalettesDecodesOncePerPalette) {
    setup_2d();
    std::vector<u8> texels = encode_tiled(GX_TF_C8, 8, 4, [](u32, u32) { return 1u; });
    // Static arrays start at zero, so entry 0 of both palettes stays black; the last check depends
    // on it.
    alignas(32) static u16 red[2], green[2];
    // RGB565, in the console's byte order.
    red[1] = u16(0x00F8), green[1] = u16(0xE007);
    GXTexObj obj;
    GXInitTexObjCI(&obj, texels.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXTlutObj tluts[2];
    GXInitTlutObj(&tluts[0], red, GX_TL_RGB565, 2);
    GXInitTlutObj(&tluts[1], green, GX_TL_RGB565, 2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    const u64 decodes = gx::tex_cache_stats().decodes;
    for (int i = 0; i < 6; ++i) {
        // Just the palette changes between these draws: even quads are red, odd ones green, and
        // six draws may cost two decodes.
        GXLoadTlut(&tluts[i & 1], GX_TLUT0);
        textured_quad(10 + 20 * i, 400, 26 + 20 * i, 416, GXColor{255, 255, 255, 255});
    }
    EXPECT_EQ(gx::tex_cache_stats().decodes - decodes, 2u);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(near_rgb(efb_pixel(18 + 20 * i, 408), i & 1 ? kGreen : kRed)) << i;
    // Re-initialised over the same texels, as some callers do every frame: nothing is decoded.
    for (int frame = 0; frame < 3; ++frame) {
        GXInitTexObjCI(&obj, texels.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        for (int i = 0; i < 2; ++i) {
            GXLoadTlut(&tluts[i], GX_TLUT0);
            textured_quad(10, 430, 26, 446, GXColor{255, 255, 255, 255});
        }
    }
    EXPECT_EQ(gx::tex_cache_stats().decodes - decodes, 2u);
    // New texels at the image: both palettes are decoded again, and the new texels are drawn.
    const std::vector<u8> fresh = encode_tiled(GX_TF_C8, 8, 4, [](u32, u32) { return 0u; });
    // Address, size and format stay as they were, and re-initialising alone decoded nothing above,
    // so the new bytes are what must trigger the decodes.
    std::copy(fresh.begin(), fresh.end(), texels.begin()); // same memory, new bytes
    GXInitTexObjCI(&obj, texels.data(), 8, 4, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    for (int i = 0; i < 2; ++i) {
        GXLoadTlut(&tluts[i], GX_TLUT0);
        textured_quad(10 + 20 * i, 430, 26 + 20 * i, 446, GXColor{255, 255, 255, 255});
    }
    EXPECT_EQ(gx::tex_cache_stats().decodes - decodes, 4u);
    EXPECT_TRUE(near_rgb(efb_pixel(18, 438), RGBA{0, 0, 0, 255}))
        << "entry 0 of the palette is drawn";
}
