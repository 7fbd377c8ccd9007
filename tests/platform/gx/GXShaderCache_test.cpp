/*
 * Counts shader cache lookups to show that drawing with a combiner set-up seen before builds no
 * new program. One test draws the same small frame twice and compares the counters; the other
 * reaches one set-up by two routes and expects a single program. The counters are global, so each
 * measured stretch starts with a reset, and the program total is compared across resets.
 */
#include "platform/gx/GXShaderCache.h"

#include "GXTestUtil.h"

using namespace gxtest;

namespace {

alignas(32) u8 g_xfb[32];

// A frame with three different combiner set-ups, as the 2D layers use them.
void frame(const std::vector<u8>& texels) {
    GXTexObj obj;
    GXInitTexObj(&obj, texels.data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    GXLoadTexObj(&obj, GX_TEXMAP1);
    // First set-up: one stage passing the vertex colour, without a texture.
    GXSetNumTevStages(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    colour_quad(0, 0, 20, 20, GXColor{255, 0, 0, 255});
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    // Five quads under the second set-up, so the frame makes 1 + 5 + 1 = 7 draws in all.
    for (int i = 0; i < 5; ++i) textured_quad(30 * i, 30, 30 * i + 20, 50, GXColor{255, 255, 255, 255});
    GXSetNumTevStages(2);
    // Table 3 puts green where alpha is read. Stage 1 then passes colour through and computes 0 *
    // (1 - TEXA) + APREV * TEXA, which multiplies alpha by the texture's green.
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_RED, GX_CH_ALPHA, GX_CH_BLUE, GX_CH_GREEN);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP3);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO);
    textured_quad(0, 60, 20, 80, GXColor{255, 255, 255, 255});
    // Stage count and swap mode go back to their earlier values, so a second call starts from the
    // same state.
    GXSetNumTevStages(1);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP0, GX_TEV_SWAP0);
    GXCopyDisp(g_xfb, GX_TRUE);
}

} // namespace

TEST(GXShaderCache, RepeatedFrameCompilesNothing) {
    setup_2d();
    const std::vector<u8> texels = encode_tiled(GX_TF_RGBA8, 8, 8, [](u32 x, u32) { return 0xFF000000u | x * 30; });
    gx_shader_cache_reset_stats();
    frame(texels);
    const GXShaderCacheStats first = gx_shader_cache_stats();
    // Only the sum is checked: tests run earlier in the process may already have cached some of
    // these programs, turning misses into hits.
    EXPECT_GE(first.misses + first.hits, 7u);
    EXPECT_EQ(first.failures, 0u);
    gx_shader_cache_reset_stats();
    frame(texels);
    const GXShaderCacheStats again = gx_shader_cache_stats();
    EXPECT_EQ(again.misses, 0u);
    // One lookup per draw, seven draws.
    EXPECT_EQ(again.hits, 7u);
    EXPECT_EQ(again.programs, first.programs);
}

TEST(GXShaderCache, EqualSetUpsShareOneProgram) {
    setup_2d();
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    colour_quad(0, 0, 10, 10, GXColor{255, 0, 0, 255});
    const u32 programs = gx_shader_cache_stats().programs;
    gx_shader_cache_reset_stats();
    // The same stage written input by input, with unused state changed in between.
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    // Stage 5 is not active with one stage, and the register set below is not read by stage 0. If
    // either entered the cache key, this draw would count as a miss.
    GXSetTevColorOp(GX_TEVSTAGE5, GX_TEV_SUB, GX_TB_ADDHALF, GX_CS_SCALE_4, GX_FALSE, GX_TEVREG1);
    GXSetTevColor(GX_TEVREG0, GXColor{1, 2, 3, 4});
    colour_quad(0, 0, 10, 10, GXColor{0, 255, 0, 255});
    EXPECT_EQ(gx_shader_cache_stats().misses, 0u);
    EXPECT_EQ(gx_shader_cache_stats().programs, programs);
    // Green over the earlier red shows that the second draw happened and that the shared program
    // took its new vertex colour.
    EXPECT_TRUE(near(efb_pixel(5, 5), {0, 255, 0, 255}));
}
