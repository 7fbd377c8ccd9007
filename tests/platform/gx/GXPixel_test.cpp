/*
 * Draws flat quads under chosen GX pixel settings and compares single frame buffer pixels with
 * values worked out beforehand. GX state is global, so setup_2d runs before the draws of each case
 * to replace what the previous one left and to clear the frame. Blending and alpha compare share
 * one parameterised body: a background quad, the case's own GX calls, then a foreground quad on
 * top. The depth tests work the same way but loop over local tables, and they use depth_quad
 * because colour_quad sends no z. The probed points lie inside the quads or just beside an edge,
 * where a wrong rule changes the colour.
 */
#include "GXTestUtil.h"

#include <functional>

using namespace gxtest;

namespace {

// Under setup_2d's matrices z is the depth itself: 0.5 is negated to -0.5 by the position matrix
// and projected to 0.5 - 1 = -0.5, the middle of GX's -1 to 0 clip range. The float format goes in
// GX_VTXFMT1, so the s16 format colour_quad keeps in GX_VTXFMT0 is left alone.
void depth_quad(int x0, int y0, int x1, int y1, f32 z, GXColor c) {
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT1, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXBegin(GX_QUADS, GX_VTXFMT1, 4);
    GXPosition3f32(f32(x0), f32(y0), z); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(f32(x1), f32(y0), z); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(f32(x1), f32(y1), z); GXColor4u8(c.r, c.g, c.b, c.a);
    GXPosition3f32(f32(x0), f32(y1), z); GXColor4u8(c.r, c.g, c.b, c.a);
    GXEnd();
}

// Product of two 8-bit fractions of 255, rounded to nearest by the added 127: mul(40, 191) is
// (7640 + 127) / 255 = 30, where plain division would give 29.
int mul(int a, int b) { return (a * b + 127) / 255; }

struct PixelCase {
    const char* name;
    // A callable, because the GX calls have to wait until setup_2d has opened the video and reset
    // the state; the case list is built before that.
    std::function<void()> mode; // set before the second quad
    GXColor bg, fg;
    RGBA want;
};

// The two alphas differ and neither is 0 or 255, so a factor taken from the wrong alpha gives
// another colour.
const GXColor kBg{40, 80, 200, 128};
const GXColor kFg{200, 100, 20, 64};

} // namespace

class GXPixelModes : public ::testing::TestWithParam<PixelCase> {};

// A background quad at depth 0.5, then a foreground quad under the mode being tested.
TEST_P(GXPixelModes, Result) {
    const PixelCase& pc = GetParam();
    setup_2d();
    // GX_ALWAYS with update on stores the background whatever depth was there.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    depth_quad(50, 50, 90, 90, 0.5f, pc.bg);
    // With the depth compare off, the foreground's fate depends on the case's mode alone.
    GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
    // Has to come after the background quad: colour_update_off, for one, would otherwise suppress
    // the background it expects to find.
    pc.mode();
    depth_quad(60, 60, 80, 80, 0.5f, pc.fg);
    EXPECT_TRUE(near(efb_pixel(70, 70), pc.want, 2)) << pc.name;
}

// Alpha goes through the same factors as colour. For src_alpha, red is mul(200, 64) + mul(40, 191)
// = 50 + 30 = 80 and alpha is 16 + 96 = 112. Subtract takes the source from the destination and
// stops at 0: red 40 - 200 gives 0, blue 200 - 20 gives 180. The additive sums stay below 255, so
// no clamping is involved. The last argument turns each case's name into a test name, so names
// must be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Blend, GXPixelModes,
    ::testing::Values(
        PixelCase{"none_replaces", [] {}, kBg, kFg, {200, 100, 20, 64}},
        PixelCase{"src_alpha", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); },
                  kBg, kFg,
                  {mul(200, 64) + mul(40, 191), mul(100, 64) + mul(80, 191), mul(20, 64) + mul(200, 191),
                   mul(64, 64) + mul(128, 191)}},
        PixelCase{"additive", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); },
                  kBg, kFg, {240, 180, 220, 192}},
        PixelCase{"dst_colour_times_src", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTCLR, GX_BL_ZERO, GX_LO_CLEAR); },
                  kBg, kFg, {mul(200, 40), mul(100, 80), mul(20, 200), mul(64, 128)}},
        PixelCase{"dst_times_src_colour", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ZERO, GX_BL_SRCCLR, GX_LO_CLEAR); },
                  kBg, kFg, {mul(200, 40), mul(100, 80), mul(20, 200), mul(64, 128)}},
        PixelCase{"dst_alpha", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_DSTALPHA, GX_BL_INVDSTALPHA, GX_LO_CLEAR); },
                  kBg, kFg,
                  {mul(200, 128) + mul(40, 127), mul(100, 128) + mul(80, 127), mul(20, 128) + mul(200, 127),
                   mul(64, 128) + mul(128, 127)}},
        PixelCase{"subtract", [] { GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_ONE, GX_BL_ONE, GX_LO_CLEAR); },
                  kBg, kFg, {0, 0, 180, 64}},
        PixelCase{"logic_xor", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_ONE, GX_BL_ZERO, GX_LO_XOR); },
                  kBg, kFg, {200 ^ 40, 100 ^ 80, 20 ^ 200, 64 ^ 128}},
        PixelCase{"colour_update_off", [] { GXSetColorUpdate(GX_FALSE); }, kBg, kFg, {40, 80, 200, 64}},
        PixelCase{"alpha_update_off", [] { GXSetAlphaUpdate(GX_FALSE); }, kBg, kFg, {200, 100, 20, 128}},
        // A frame format without alpha reads and keeps alpha as opaque.
        PixelCase{"no_alpha_format", [] { GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR); }, kBg, kFg,
                  {200, 100, 20, 128}},
        PixelCase{"dst_alpha_constant",
                  [] {
                      GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
                      // Replaces the alpha that is written, not the one the blend factors read:
                      // colour still mixes with 64, while the stored alpha is 33 instead of the
                      // blended 112.
                      GXSetDstAlpha(GX_TRUE, 33);
                  },
                  kBg, kFg,
                  {mul(200, 64) + mul(40, 191), mul(100, 64) + mul(80, 191), mul(20, 64) + mul(200, 191), 33}}),
    [](const ::testing::TestParamInfo<PixelCase>& i) { return std::string(i.param.name); });

namespace {
const GXColor kA{255, 0, 0, 255};
}

// A dropped foreground leaves kBg; a passing one is stored unchanged, since blending is off.
// GX_GREATER is strict: 101 passes against 100, 100 does not. Alpha 60 against "above 10" and
// "below 50" is true and false, so AND drops it and OR keeps it. For XOR the second bound is 100,
// both hold and the pixel is dropped; for XNOR neither equality holds and it is kept.
INSTANTIATE_TEST_SUITE_P(
    AlphaCompare, GXPixelModes,
    ::testing::Values(
        PixelCase{"greater_passes", [] { GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0); },
                  kBg, GXColor{255, 0, 0, 101}, {255, 0, 0, 101}},
        PixelCase{"greater_fails", [] { GXSetAlphaCompare(GX_GREATER, 100, GX_AOP_AND, GX_ALWAYS, 0); },
                  kBg, GXColor{255, 0, 0, 100}, {40, 80, 200, 128}},
        PixelCase{"and_needs_both", [] { GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_AND, GX_LESS, 50); },
                  kBg, GXColor{255, 0, 0, 60}, {40, 80, 200, 128}},
        PixelCase{"or_needs_one", [] { GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_OR, GX_LESS, 50); },
                  kBg, GXColor{255, 0, 0, 60}, {255, 0, 0, 60}},
        PixelCase{"xor_fails_on_both", [] { GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_XOR, GX_LESS, 100); },
                  kBg, GXColor{255, 0, 0, 60}, {40, 80, 200, 128}},
        PixelCase{"xnor_passes_on_neither", [] { GXSetAlphaCompare(GX_EQUAL, 10, GX_AOP_XNOR, GX_EQUAL, 20); },
                  kBg, GXColor{255, 0, 0, 60}, {255, 0, 0, 60}},
        PixelCase{"never", [] { GXSetAlphaCompare(GX_NEVER, 0, GX_AOP_OR, GX_NEVER, 0); }, kBg, kA,
                  {40, 80, 200, 128}}),
    [](const ::testing::TestParamInfo<PixelCase>& i) { return std::string(i.param.name); });

// Steps of a case are drawn in order on the same spot, so a later step is tested against the depth
// the earlier ones left. In "update", 0.25 passes against 0.5 and is stored, then 0.4 fails
// against 0.25 and red stays.
TEST(GXPixel, DepthCompareAndUpdate) {
    struct Step {
        f32 z;
        GXBool enable;
        GXCompare func;
        GXBool update;
        GXColor c;
    };
    struct DepthCase {
        const char* name;
        std::vector<Step> steps;
        RGBA want;
    } cases[] = {
        {"nearer_wins_with_less", {{0.25f, GX_TRUE, GX_LESS, GX_TRUE, kA}}, {255, 0, 0, 255}},
        {"farther_hidden_with_less", {{0.75f, GX_TRUE, GX_LESS, GX_TRUE, kA}}, {40, 80, 200, 128}},
        {"greater", {{0.75f, GX_TRUE, GX_GREATER, GX_TRUE, kA}}, {255, 0, 0, 255}},
        {"equal", {{0.5f, GX_TRUE, GX_EQUAL, GX_TRUE, kA}}, {255, 0, 0, 255}},
        // Without update the depth stays at 0.5: a third quad at 0.4 still passes.
        {"no_update",
         {{0.25f, GX_TRUE, GX_LESS, GX_FALSE, kA}, {0.4f, GX_TRUE, GX_LESS, GX_TRUE, GXColor{0, 255, 0, 255}}},
         {0, 255, 0, 255}},
        {"update",
         {{0.25f, GX_TRUE, GX_LESS, GX_TRUE, kA}, {0.4f, GX_TRUE, GX_LESS, GX_TRUE, GXColor{0, 255, 0, 255}}},
         {255, 0, 0, 255}},
        // With the compare off nothing is tested and nothing is written.
        {"compare_off",
         {{0.9f, GX_FALSE, GX_LESS, GX_TRUE, kA}, {0.4f, GX_TRUE, GX_LESS, GX_TRUE, GXColor{0, 255, 0, 255}}},
         {0, 255, 0, 255}},
    };
    for (const DepthCase& dc : cases) {
        setup_2d();
        // The compare must be enabled for the 0.5 to be stored; otherwise the steps would be
        // tested against the cleared depth, which is the farthest one.
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        depth_quad(50, 50, 90, 90, 0.5f, kBg);
        for (const Step& s : dc.steps) {
            GXSetZMode(s.enable, s.func, s.update);
            depth_quad(60, 60, 80, 80, s.z, s.c);
        }
        EXPECT_TRUE(near(efb_pixel(70, 70), dc.want)) << dc.name;
    }
}

TEST(GXPixel, CullingByScreenWinding) {
    setup_2d();
    // Clockwise on screen (y down) is the front.
    GXSetCullMode(GX_CULL_BACK);
    // colour_quad goes top left, top right, bottom right, bottom left, which is clockwise with y
    // down, so back-face culling keeps it.
    colour_quad(10, 10, 30, 30, GXColor{255, 0, 0, 255});
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    // Written out by hand because colour_quad winds one way only. It relies on the GX_VTXFMT0
    // attribute formats which the colour_quad call above has set.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4); // anticlockwise
    GXPosition2s16(40, 10); GXColor4u8(0, 255, 0, 255);
    GXPosition2s16(40, 30); GXColor4u8(0, 255, 0, 255);
    GXPosition2s16(60, 30); GXColor4u8(0, 255, 0, 255);
    GXPosition2s16(60, 10); GXColor4u8(0, 255, 0, 255);
    GXEnd();
    EXPECT_TRUE(near(efb_pixel(20, 20), {255, 0, 0, 255}));
    // The cleared frame is all zeros, so zeros here mean that the quad was culled.
    EXPECT_TRUE(near(efb_pixel(50, 20), {0, 0, 0, 0}));
    GXSetCullMode(GX_CULL_FRONT);
    colour_quad(70, 10, 90, 30, GXColor{255, 0, 0, 255});
    EXPECT_TRUE(near(efb_pixel(80, 20), {0, 0, 0, 0}));
}

TEST(GXPixel, ScissorAndViewportFromTheTopLeft) {
    setup_2d();
    // Covers columns 100 to 119 and rows 100 to 109; the far edges, 120 and 110, are outside.
    // Counted from the bottom of the frame, the rows would be 370 to 379 and the first two checks
    // would fail.
    GXSetScissor(100, 100, 20, 10);
    colour_quad(0, 0, 640, 480, GXColor{255, 255, 255, 255});
    EXPECT_TRUE(near(efb_pixel(100, 100), {255, 255, 255, 255}));
    EXPECT_TRUE(near(efb_pixel(119, 109), {255, 255, 255, 255}));
    EXPECT_TRUE(near(efb_pixel(120, 105), {0, 0, 0, 0}));
    EXPECT_TRUE(near(efb_pixel(110, 110), {0, 0, 0, 0}));
    // The same full-screen quad through a quarter-size viewport at (320, 0).
    GXSetScissor(0, 0, 640, 480);
    // Vertices keep their 640 x 480 coordinates and the viewport halves them: corner (640, 480)
    // lands on (320 + 320, 0 + 240) = (640, 240). The scissor had to be opened first, as it would
    // still cut this quad.
    GXSetViewport(320, 0, 320, 240, 0, 1);
    colour_quad(0, 0, 640, 480, GXColor{0, 255, 0, 255});
    EXPECT_TRUE(near(efb_pixel(321, 1), {0, 255, 0, 255}));
    EXPECT_TRUE(near(efb_pixel(639, 239), {0, 255, 0, 255}));
    EXPECT_TRUE(near(efb_pixel(319, 100), {0, 0, 0, 0}));
    EXPECT_TRUE(near(efb_pixel(400, 240), {0, 0, 0, 0}));
}

// Red has alpha 0 and fails "greater than 0" in both rounds, so its colour never shows. With the
// early depth test its 0.25 is stored all the same, green at 0.4 fails against it and the
// background remains. With the late test the dropped fragment stores no depth, so green is
// compared with 0.5 and passes.
TEST(GXPixel, DepthTestedBeforeTexturingIsWrittenByFragmentsTheAlphaCompareDrops) {
    for (GXBool before : {GX_TRUE, GX_FALSE}) {
        setup_2d();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        depth_quad(50, 50, 90, 90, 0.5f, kBg);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        GXSetZCompLoc(before);
        // Transparent and nearer: dropped by the alpha compare.
        GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0);
        depth_quad(60, 60, 80, 80, 0.25f, GXColor{255, 0, 0, 0});
        // Lets any alpha through, so green is judged by depth alone.
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        // Behind it, at 0.4.
        depth_quad(60, 60, 80, 80, 0.4f, GXColor{0, 255, 0, 255});
        const RGBA want = before ? RGBA{40, 80, 200, 128} : RGBA{0, 255, 0, 255};
        EXPECT_TRUE(near(efb_pixel(70, 70), want)) << "z before texturing " << int(before);
    }
    // The loop ends with GX_FALSE and setup_2d makes no call of its own for this setting, so it is
    // put back here.
    GXSetZCompLoc(GX_TRUE);
}

// The viewport's near and far z shift depth as they stand, also past 0 and 1 (the result is
// clamped per fragment); clipping stays against the projection's own near and far planes.
TEST(GXPixel, ViewportDepthShiftsPastTheDepthRangeAndClippingIgnoresIt) {
    const GXColor red = {255, 0, 0, 255}, green = {0, 255, 0, 255};
    // Stored depth is z + shift. Pushed behind: 0.89 + 0.05 = 0.94, behind red at 0.9. Pulled in
    // front: 0.93 - 0.05 = 0.88, so green wins. The two plane cases shift to 0.96 and 0.04, inside
    // the range, yet z itself is outside 0 to 1 and is clipped; GX_ALWAYS rules out the depth test
    // as the cause. The clamped case gives 1.15, cut to 1.0, which still passes GX_LEQUAL against
    // 1.0.
    struct Case {
        const char* name;
        f32 shift, z;
        GXCompare func;
        RGBA want;
    } cases[] = {
        {"pushed behind", 0.05f, 0.89f, GX_LEQUAL, {255, 0, 0, 255}},
        {"pulled in front", -0.05f, 0.93f, GX_LEQUAL, {0, 255, 0, 255}},
        {"unshifted behind", 0.0f, 0.93f, GX_LEQUAL, {255, 0, 0, 255}},
        {"beyond the far plane", -0.05f, 1.01f, GX_ALWAYS, {255, 0, 0, 255}},
        {"in front of the near plane", 0.05f, -0.01f, GX_ALWAYS, {255, 0, 0, 255}},
        {"clamped at the far end", 0.2f, 0.95f, GX_LEQUAL, {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        setup_2d();
        GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
        // The first letter of the name picks the background depth: a case whose name starts with
        // "c" gets 1.0. Keep this in mind when naming new cases.
        depth_quad(50, 50, 90, 90, c.name[0] == 'c' ? 1.0f : 0.9f, red);
        // Set after the red quad, whose depth must stay unshifted.
        GXSetViewport(0, 0, 640, 480, c.shift, 1 + c.shift);
        GXSetZMode(GX_TRUE, c.func, GX_FALSE);
        depth_quad(60, 60, 80, 80, c.z, green);
        GXSetViewport(0, 0, 640, 480, 0, 1);
        EXPECT_TRUE(near(efb_pixel(70, 70), c.want)) << c.name;
    }
}
