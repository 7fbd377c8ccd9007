// Display-list rasters: loaders' rasters prepared for drawing, and texture pixels written
// without a lock taken again after a flush.
#include "platform/kit3d/RwDlRaster.h"

#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRenderState.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstdint>
#include <cstring>

namespace {

class RwDlRasterTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
};

RwRaster* solid(RwUInt8 r, RwUInt8 g, RwUInt8 b) {
    RwRaster* raster = RwRasterCreate(4, 4, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(4, 4, 32);
    RwImageAllocatePixels(im);
    for (int i = 0; i < 16; ++i) {
        RwUInt8* p = im->cpPixels + i * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
    RwRasterSetFromImage(raster, im);
    RwImageDestroy(im);
    return raster;
}

TEST_F(RwDlRasterTest, OnlyTextureRastersOfAKnownMipCountArePrepared) {
    RwRaster* texture =
        RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERDONTALLOCATE);
    RwRaster* camera = RwRasterCreate(8, 8, 32, rwRASTERTYPECAMERATEXTURE);
    struct Case {
        RwRaster* raster;
        RwInt32 mips;
        RwBool ok;
    } cases[] = {{texture, 1, TRUE},   {texture, 4, TRUE}, {texture, 0, FALSE},
                 {texture, 12, FALSE}, {camera, 1, FALSE}, {nullptr, 1, FALSE}};
    for (const Case& c : cases) {
        RwError e;
        RwErrorGet(&e);
        EXPECT_EQ(_rwDlCreateRaster(c.raster, c.mips), c.ok) << c.mips;
        EXPECT_EQ(RwErrorGet(&e)->errorCode, c.ok ? E_RW_NOERROR : E_RW_BADPARAM) << c.mips;
    }
    RwRasterDestroy(texture);
    RwRasterDestroy(camera);
}

TEST_F(RwDlRasterTest, AFlushTakesPixelsWrittenWithoutALock) {
    RwRaster* target = RwRasterCreate(16, 16, 32, rwRASTERTYPECAMERATEXTURE);
    RwCamera* cam = RwCameraCreate();
    RwCameraSetRaster(cam, target);
    RwRaster* red = solid(255, 0, 0);
    RwRaster* green = solid(0, 255, 0);
    auto draw = [&] {
        const RwRGBA clear = {0, 0, 0, 255};
        RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(cam);
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, red);
        _rwDlTextureRasterFlush();
        RwIm2DVertex v[4];
        const RwReal xy[4][2] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
        for (int i = 0; i < 4; ++i) {
            RwIm2DVertexSetScreenX(&v[i], xy[i][0]);
            RwIm2DVertexSetScreenY(&v[i], xy[i][1]);
            RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetFarScreenZ());
            RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
            RwIm2DVertexSetU(&v[i], xy[i][0] / 16, 1.0f);
            RwIm2DVertexSetV(&v[i], xy[i][1] / 16, 1.0f);
            RwIm2DVertexSetIntRGBA(&v[i], 255, 255, 255, 255);
        }
        RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwCameraEndUpdate(cam);
        RwRasterLock(target, 0, rwRASTERLOCKREAD);
        RwImage* out = RwImageCreate(16, 16, 32);
        RwImageAllocatePixels(out);
        RwImageSetFromRaster(out, target);
        const RwRGBA c = {out->cpPixels[(8 * 16 + 8) * 4], out->cpPixels[(8 * 16 + 8) * 4 + 1], 0,
                          0};
        RwImageDestroy(out);
        RwRasterUnlock(target);
        return c;
    };
    EXPECT_EQ(draw().red, 255);
    // The loader's way: the pixels change under the raster, no lock taken.
    std::memcpy(red->cpPixels, green->cpPixels, size_t(red->pixelBytes));
    const RwRGBA after = draw();
    EXPECT_EQ(after.red, 0);
    EXPECT_EQ(after.green, 255);
    RwRasterDestroy(red);
    RwRasterDestroy(green);
    RwCameraDestroy(cam);
    RwRasterDestroy(target);
}

} // namespace
