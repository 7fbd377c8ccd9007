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

void* as_value(intptr_t v) { return reinterpret_cast<void*>(v); }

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

    const RwRGBA clear = {10, 10, 10, 0};
    RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
    RwCameraBeginUpdate(cam);
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, texRaster);
    RwRenderStateSet(rwRENDERSTATETEXTUREFILTER, as_value(rwFILTERNEAREST));
    RwRenderStateSet(rwRENDERSTATESRCBLEND, as_value(rwBLENDONE));
    RwRenderStateSet(rwRENDERSTATEDESTBLEND, as_value(rwBLENDZERO));
    RwIm2DVertex v[4];
    const RwReal xy[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    const RwReal uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], xy[i][0]);
        RwIm2DVertexSetScreenY(&v[i], xy[i][1]);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetFarScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetU(&v[i], uv[i][0], 1.0f);
        RwIm2DVertexSetV(&v[i], uv[i][1], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], 128, 128, 128, 64);
    }
    EXPECT_TRUE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4));
    EXPECT_FALSE(RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 2));
    RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
    RwCameraEndUpdate(cam);

    ASSERT_NE(RwRasterLock(target, 0, rwRASTERLOCKREAD), nullptr);
    RwImage* out = RwImageCreate(32, 32, 32);
    RwImageAllocatePixels(out);
    RwImageSetFromRaster(out, target);
    auto px = [&](int x, int y) { return &out->cpPixels[(y * 32 + x) * 4]; };
    const RwUInt8* tl = px(4, 4);     // red, halved
    const RwUInt8* br = px(12, 12);   // white, halved
    const RwUInt8* outside = px(24, 24);
    EXPECT_NEAR(tl[0], 128, 3);
    EXPECT_NEAR(tl[1], 0, 3);
    EXPECT_NEAR(tl[3], 64, 5); // the alpha is written as drawn
    EXPECT_NEAR(br[0], 128, 3);
    EXPECT_NEAR(br[2], 128, 3);
    EXPECT_NEAR(px(12, 4)[1], 128, 3); // green at u = 1, v = 0
    EXPECT_NEAR(outside[0], 10, 2);
    RwRasterUnlock(target);
    RwImageDestroy(out);
    RwCameraDestroy(cam);
    RwRasterDestroy(target);
    RwRasterDestroy(texRaster);
}

} // namespace
