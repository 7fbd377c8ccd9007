/*
 * Draws textured quads through the immediate-mode 2D calls into a camera texture and checks the
 * pixels read back. The usual path is to clear, begin the camera update, set render states, draw a
 * strip, end the update and then read the target. Covered are vertex colour and alpha, blending,
 * the filter modes and textures whose pixels come from a camera or from a lock. Render states
 * persist between draws, so a test sets those it depends on first.
 */
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/RwTexture.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstdint>
#include <vector>

namespace {

class RwIm2DTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
};

// RwRenderStateSet takes its value as a void pointer, so enum and flag values are carried in the
// pointer itself and not pointed to.
void* as_value(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

TEST_F(RwIm2DTest, VertexColourModulatesTheTextureAndBlendOneZeroWritesAlpha) {
    RwRaster* target = RwRasterCreate(32, 32, 32, rwRASTERTYPECAMERATEXTURE);
    RwCamera* cam = RwCameraCreate();
    RwCameraSetRaster(cam, target);
    // A 2 x 2 texture: red, green / blue, white.
    RwRaster* texRaster = RwRasterCreate(2, 2, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(2, 2, 32);
    RwImageAllocatePixels(im);
    const RwUInt8 texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::copy(texels, texels + 16, im->cpPixels);
    RwRasterSetFromImage(texRaster, im);
    RwImageDestroy(im);

    // Alpha is cleared to 0, so the 64 found later can only have been written by the quad.
    const RwRGBA clear = {10, 10, 10, 0};
    RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(cam);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texRaster);
    // Without filtering each texel fills a flat 8 x 8 block of the 16 x 16 quad, so the sample
    // points at 4 and 12 lie well inside one colour.
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDZERO));
    RwIm2DVertex v[4];
    // Texture and vertex colour multiply: 255 * 128 / 255 = 128 for a full channel, and 255 * 64 /
    // 255 = 64 for alpha.
    kittest::screen_quad(v, 16, {128, 128, 128, 64});
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
    // A strip needs at least 3 vertices for one triangle, so 2 are refused.
    EXPECT_FALSE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 2));
    // Unbound here so that the render state does not go on naming a raster that is destroyed
    // below.
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwCameraEndUpdate(cam);

    ASSERT_NE(RwRasterLock(target, 0, rwRASTERLOCKREAD), nullptr);
    RwImage* out = RwImageCreate(32, 32, 32);
    RwImageAllocatePixels(out);
    RwImageSetFromRaster(out, target);
    auto px = [&](int x, int y) { return &out->cpPixels[(y * 32 + x) * 4]; };
    const RwUInt8* tl = px(4, 4);   // red, halved
    const RwUInt8* br = px(12, 12); // white, halved
    const RwUInt8* outside = px(24, 24);
    EXPECT_NEAR(tl[0], 128, 3);
    EXPECT_NEAR(tl[1], 0, 3);
    EXPECT_NEAR(tl[3], 64, 5); // the alpha is written as drawn
    EXPECT_NEAR(br[0], 128, 3);
    EXPECT_NEAR(br[2], 128, 3);
    EXPECT_NEAR(px(12, 4)[1], 128, 3); // green at u = 1, v = 0
    // Beyond the 16 x 16 quad, so the clear colour must still be there.
    EXPECT_NEAR(outside[0], 10, 2);
    RwRasterUnlock(target);
    RwImageDestroy(out);
    RwCameraDestroy(cam);
    RwRasterDestroy(target);
    RwRasterDestroy(texRaster);
}

} // namespace

namespace {

// Gives each test a 32 x 32 camera texture with a camera over it. Draw renders one quad and stores
// the result in pixels_, and At looks into that copy, so At needs a Draw before it and its pointer
// must not be kept across the next one.
class RwIm2DDrawTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
    void SetUp() override {
        // The engine has to be running before rasters and cameras can be created; TearDown goes
        // the other way round for the same reason.
        KitEngine::SetUp();
        target_ = RwRasterCreate(32, 32, 32, rwRASTERTYPECAMERATEXTURE);
        cam_ = RwCameraCreate();
        RwCameraSetRaster(cam_, target_);
    }
    void TearDown() override {
        RwCameraDestroy(cam_);
        RwRasterDestroy(target_);
        KitEngine::TearDown();
    }

    // A 16 x 16 quad at the top left showing `tex` whole, with vertex colour `c`, over `clear`.
    void Draw(RwRaster* tex, RwRGBA c, RwRGBA clear = {10, 10, 10, 255}) {
        RwCameraClear(cam_, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(cam_);
        // Only the texture is set here. Filter, blend and vertex alpha states stay as the test
        // left them, which lets a test set them once for several draws.
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, tex);
        RwIm2DVertex v[4];
        kittest::screen_quad(v, 16, c);
        EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwCameraEndUpdate(cam_);
        pixels_ = Read(target_);
    }

    static std::vector<RwUInt8> Read(RwRaster* r) { return kittest::read_raster(r); }

    // The index uses the target's width of 32 and 4 bytes a pixel, so x and y must be in 0 to 31.
    const RwUInt8* At(int x, int y) const { return &pixels_[size_t(y * 32 + x) * 4]; }

    // The caller owns the raster returned and destroys it.
    static RwRaster* Texture(const std::vector<RwUInt8>& rgba, RwInt32 w, RwInt32 h) {
        RwRaster* r = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        SetPixels(r, rgba);
        return r;
    }
    static void SetPixels(RwRaster* r, const std::vector<RwUInt8>& rgba) {
        RwImage* im = RwImageCreate(r->width, r->height, 32);
        RwImageAllocatePixels(im);
        // The length comes from the vector, so rgba must hold width * height * 4 bytes to match
        // the image.
        std::copy(rgba.begin(), rgba.end(), im->cpPixels);
        RwRasterSetFromImage(r, im);
        RwImageDestroy(im);
    }

    RwRaster* target_ = nullptr;
    RwCamera* cam_ = nullptr;
    std::vector<RwUInt8> pixels_;
};

} // namespace

TEST_F(RwIm2DDrawTest, FilterModesSampleAsNamed) {
    // Red and green side by side: half way between them a bilinear sample mixes the two.
    RwRaster* tex = Texture({255, 0, 0, 255, 0, 255, 0, 255}, 2, 1);
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDZERO));
    // In the mip modes the last word names the sampling within a level: rwFILTERLINEARMIPNEAREST
    // takes single texels here, while rwFILTERMIPLINEAR mixes neighbours.
    const struct {
        RwInt32 mode;
        bool bilinear;
    } cases[] = {{rwFILTERNEAREST, false},          {rwFILTERLINEAR, true},
                 {rwFILTERMIPNEAREST, false},       {rwFILTERMIPLINEAR, true},
                 {rwFILTERLINEARMIPNEAREST, false}, {rwFILTERLINEARMIPLINEAR, true}};
    for (const auto& c : cases) {
        RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(c.mode));
        Draw(tex, {255, 255, 255, 255});
        const RwUInt8* p = At(7, 8); // u = 0.47: in the red texel, near the green one
        if (c.bilinear) {
            // At u = 0.47 the sample is at 0.94 texels, 0.44 of the way from the red centre (0.5)
            // to the green one (1.5). That gives about 112 green and 143 red, both well above 60.
            EXPECT_GT(p[1], 60) << "mode " << c.mode;
            EXPECT_GT(p[0], 60) << "mode " << c.mode;
        } else {
            EXPECT_EQ(p[1], 0) << "mode " << c.mode;
            EXPECT_EQ(p[0], 255) << "mode " << c.mode;
        }
    }
    RwRasterDestroy(tex);
}

TEST_F(RwIm2DDrawTest, VertexAlphaSwitchesBlending) {
    RwRaster* white = Texture(std::vector<RwUInt8>(4 * 4 * 4, 255), 4, 4);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDSRCALPHA));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDINVSRCALPHA));
    const RwRGBA half_red = {200, 0, 0, 128}, clear = {0, 200, 0, 255};
    // Off by default: what is drawn replaces the frame.
    Draw(white, half_red, clear);
    // The blend factors are already set, but without vertex alpha enabled they have no effect and
    // the alpha of 128 is ignored.
    EXPECT_NEAR(At(8, 8)[0], 200, 2);
    EXPECT_NEAR(At(8, 8)[1], 0, 2);
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(1));
    Draw(white, half_red, clear);
    // Source 200 * 128 / 255 and frame 200 * 127 / 255 both come to about 100.
    EXPECT_NEAR(At(8, 8)[0], 100, 3);
    EXPECT_NEAR(At(8, 8)[1], 100, 3);
    // Switching back checks that the state can be turned off again, not just that it starts off.
    RwRenderStateSet(rwRENDERSTATEVERTEXALPHAENABLE, as_value(0));
    Draw(white, half_red, clear);
    EXPECT_NEAR(At(8, 8)[1], 0, 2);
    RwRasterDestroy(white);
}

TEST_F(RwIm2DDrawTest, CameraTexturePixelsWrittenAfterItsCopyAreDrawnAndARecreatedOneStartsEmpty) {
    RwRaster* picture = RwRasterCreate(16, 16, 32, rwRASTERTYPECAMERATEXTURE);
    RwCamera* other = RwCameraCreate();
    RwCameraSetRaster(other, picture);
    const RwRGBA red = {255, 0, 0, 255};
    RwCameraClear(other, &red, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    // Nothing is drawn between begin and end: the clear alone makes the picture.
    RwCameraBeginUpdate(other);
    RwCameraEndUpdate(other);
    // One and zero copy the texture to the target unchanged, so the checks below can ask for exact
    // values.
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDZERO));
    Draw(picture, {255, 255, 255, 255});
    EXPECT_EQ(At(8, 8)[0], 255) << "the camera's picture";
    EXPECT_EQ(At(8, 8)[2], 0);
    // Written through a lock (the image's pixels): drawn from then on.
    std::vector<RwUInt8> blue(16 * 16 * 4, 0);
    for (size_t i = 0; i < blue.size(); i += 4)
        blue[i + 2] = blue[i + 3] = 255;
    SetPixels(picture, blue);
    Draw(picture, {255, 255, 255, 255});
    EXPECT_EQ(At(8, 8)[0], 0) << "the pixels written";
    EXPECT_EQ(At(8, 8)[2], 255);
    // A read lock of a fresh copy sees the copy.
    RwCameraClear(other, &red, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(other);
    RwCameraEndUpdate(other);
    // The raster's pixels were last written as blue, so red here shows that the lock fetched the
    // camera's newer picture.
    EXPECT_EQ(Read(picture)[0], 255) << "read back";

    // Detached first, because the camera outlives the raster it was drawing into.
    RwCameraSetRaster(other, nullptr);
    RwRasterDestroy(picture);
    // Same size and type as the raster just destroyed, so it may be given the same memory; the old
    // red must not show through, either in a read or in a draw.
    RwRaster* again = RwRasterCreate(16, 16, 32, rwRASTERTYPECAMERATEXTURE);
    const std::vector<RwUInt8> px = Read(again);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[0], 0) << "a new camera texture holds nothing of the last one's picture";
    Draw(again, {255, 255, 255, 255});
    EXPECT_EQ(At(8, 8)[0], 0);
    RwRasterDestroy(again);
    RwCameraDestroy(other);
}
