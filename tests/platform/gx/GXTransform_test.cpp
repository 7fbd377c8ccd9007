/*
 * Draws through the GX vertex pipeline and reads back pixels to check texture-coordinate matrices
 * and fog, and reads back the projection and viewport state directly. The two texture tests share
 * a 2 x 2 checker whose four colours tell which quarter of the texture a coordinate reached. The
 * drawing tests call setup_2d() first, then set the vertex description and format, and then send
 * vertices whose attributes must follow that description.
 */
#include "GXTestUtil.h"

using namespace gxtest;

namespace {

// Puts the four-colour texture on GX_TEXMAP1 and sets stage 0 to show it unchanged. The texture
// object is given a pointer into data, so a Checker has to stay alive until its draws are done.
// Both tests build it after setup_2d().
struct Checker {
    // 2 x 2 texels: red, green / blue, white.
    std::vector<u8> data = encode_tiled(GX_TF_RGBA8, 2, 2, [](u32 x, u32 y) {
        // Alpha, red, green, blue from the top byte down, indexed row by row.
        static const u32 c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        return c[y * 2 + x];
    });
    GXTexObj obj;
    Checker() {
        GXInitTexObj(&obj, data.data(), 2, 2, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        // Nearest filtering keeps each quarter of the texture one flat colour, so a sample near an
        // edge is not a blend.
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    }
};

const RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

} // namespace

TEST(GXTransform, IntegerTexCoordsThroughATextureMatrix) {
    // The loading picture's set-up: s16 coordinates in texels, scaled by 1/256 in texture matrix 1.
    setup_2d();
    Checker c;
    // A coordinate of 256 becomes 256 / 256 = 1, the far edge of the texture. GX_MTX2x4 loads the
    // first two rows; the third just completes the array.
    const f32 m[3][4] = {{1.0f / 256, 0, 0, 0}, {0, 1.0f / 256, 0, 0}, {0, 0, 1, 0}};
    GXLoadTexMtxImm(m, GX_TEXMTX1, GX_MTX2x4);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX1);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    // Zero fraction bits, so the integers reach the matrix unscaled.
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition2s16(192, 112); GXTexCoord2s16(0, 0);
    GXPosition2s16(448, 112); GXTexCoord2s16(256, 0);
    GXPosition2s16(448, 368); GXTexCoord2s16(256, 256);
    GXPosition2s16(192, 368); GXTexCoord2s16(0, 256);
    GXEnd();
    // Each probe is 8 pixels inside a corner of the 256-pixel square: x 200 gives s = 8 / 256,
    // about 0.03, and x 440 gives 248 / 256, about 0.97.
    EXPECT_TRUE(near(efb_pixel(200, 120), kRed));
    EXPECT_TRUE(near(efb_pixel(440, 120), kGreen));
    EXPECT_TRUE(near(efb_pixel(200, 360), kBlue));
    EXPECT_TRUE(near(efb_pixel(440, 360), kWhite));
}

TEST(GXTransform, TexCoordsFromNormalsThroughA3x4Matrix) {
    // The highlight set-up: s = 0.5 nx + 0.5, t = -0.5 ny + 0.5, q = 1.
    setup_2d();
    Checker c;
    const f32 m[3][4] = {{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 0, 1}};
    GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX3x4);
    // GX_FALSE and GX_PTIDENTITY leave the matrix result without normalisation or a second
    // transform.
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX0, GX_FALSE, GX_PTIDENTITY);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XY, GX_S16, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    // Gives the four corners the same normal, so the whole 10 x 10 quad samples one texel and its
    // centre can be read at x + 5, 15.
    auto quad = [](int x, f32 nx, f32 ny) {
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition2s16(s16(x), 10); GXNormal3f32(nx, ny, 0);
        GXPosition2s16(s16(x + 10), 10); GXNormal3f32(nx, ny, 0);
        GXPosition2s16(s16(x + 10), 20); GXNormal3f32(nx, ny, 0);
        GXPosition2s16(s16(x), 20); GXNormal3f32(nx, ny, 0);
        GXEnd();
    };
    quad(0, -0.5f, 0.5f);  // s 0.25, t 0.25
    quad(20, 0.5f, 0.5f);  // s 0.75, t 0.25
    quad(40, -0.5f, -0.5f); // s 0.25, t 0.75
    EXPECT_TRUE(near(efb_pixel(5, 15), kRed));
    EXPECT_TRUE(near(efb_pixel(25, 15), kGreen));
    EXPECT_TRUE(near(efb_pixel(45, 15), kBlue));
}

// The compact form is seven floats: the projection type, then six matrix entries. For perspective
// these are [0][0], [0][2], [1][1], [1][2], [2][2] and [2][3]; for orthographic the offsets come
// from column 3 instead of column 2, as saved[2] shows.
TEST(GXTransform, ProjectionSavedAndRestoredInCompactForm) {
    GXInit(nullptr, 0);
    f32 p[4][4];
    ortho(p, 0, 480, 0, 640, 0, 1);
    GXSetProjection(p, GX_ORTHOGRAPHIC);
    f32 saved[7];
    GXGetProjectionv(saved);
    EXPECT_EQ(saved[0], f32(GX_ORTHOGRAPHIC));
    EXPECT_FLOAT_EQ(saved[1], 2.0f / 640);
    // The x offset, -(640 + 0) / (640 - 0) = -1.
    EXPECT_FLOAT_EQ(saved[2], -1.0f);
    f32 persp[4][4] = {{2, 0, 0.5f, 0}, {0, 3, 0.25f, 0}, {0, 0, -1.1f, -2.2f}, {0, 0, -1, 0}};
    GXSetProjection(persp, GX_PERSPECTIVE);
    f32 now[7];
    GXGetProjectionv(now);
    const f32 want[7] = {f32(GX_PERSPECTIVE), 2, 0.5f, 3, 0.25f, -1.1f, -2.2f};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(now[i], want[i]) << i;
    // A perspective projection is current here, so restoring has to replace the type as well as
    // the six values.
    GXSetProjectionv(saved);
    GXGetProjectionv(now);
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(now[i], saved[i]) << i;
    f32 vp[6];
    GXSetViewport(1, 2, 3, 4, 0.25f, 0.75f);
    GXGetViewportv(vp);
    EXPECT_FLOAT_EQ(vp[1], 2);
    EXPECT_FLOAT_EQ(vp[5], 0.75f);
}

TEST(GXTransform, LinearFogByEyeDistance) {
    setup_2d();
    GXSetFog(GX_FOG_LIN, 0.0f, 1.0f, 0.0f, 1.0f, GXColor{255, 255, 255, 255});
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    GXPosition3f32(10, 10, 0.25f); GXColor4u8(0, 0, 200, 255);
    GXPosition3f32(30, 10, 0.25f); GXColor4u8(0, 0, 200, 255);
    GXPosition3f32(30, 30, 0.25f); GXColor4u8(0, 0, 200, 255);
    GXPosition3f32(10, 30, 0.25f); GXColor4u8(0, 0, 200, 255);
    GXEnd();
    // Fog runs from 0 to 1, so depth 0.25 mixes in a quarter of white: red and green 0.25 * 255 =
    // 64, blue 200 + 0.25 * 55 = 214.
    EXPECT_TRUE(near_rgb(efb_pixel(20, 20), {64, 64, 214, 255}, 2));
    GXSetFog(GX_FOG_NONE, 0, 1, 0, 1, GXColor{255, 255, 255, 255});
    // With fog off the vertex colour must come through unmixed.
    colour_quad(40, 10, 60, 30, GXColor{0, 0, 200, 255});
    EXPECT_TRUE(near_rgb(efb_pixel(50, 20), {0, 0, 200, 255}, 1));
}
