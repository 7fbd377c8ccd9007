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
#include <vector>

namespace {

class RwDlRasterTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
};

TEST_F(RwDlRasterTest, OnlyTextureRastersOfAKnownMipCountArePrepared) {
    RwRaster* texture =
        RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888 | rwRASTERDONTALLOCATE);
    RwRaster* camera = RwRasterCreate(8, 8, 32, rwRASTERTYPECAMERATEXTURE);
    // An 8 x 8 raster halves to 1 x 1 in 4 levels (8, 4, 2, 1), so 1 and 4 are accepted. The last
    // two cases pass a valid count with a raster that must be refused.
    struct Case {
        RwRaster* raster;
        RwInt32 mips;
        RwBool ok;
    } cases[] = {{texture, 1, TRUE},   {texture, 4, TRUE}, {texture, 0, FALSE},
                 {texture, 12, FALSE}, {camera, 1, FALSE}, {nullptr, 1, FALSE}};
    for (const Case& c : cases) {
        RwError e;
        // Takes any error still pending, so that the code read after the call belongs to this
        // case.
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
    RwRaster* red = kittest::solid_raster(255, 0, 0);
    RwRaster* green = kittest::solid_raster(0, 255, 0);
    // Draws a quad with whatever pixels red holds at the time and returns the middle pixel of the
    // target. Blue and alpha are filled with 0, so only red and green may be checked.
    auto draw = [&] {
        const RwRGBA clear = {0, 0, 0, 255};
        RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(cam);
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, red);
        // Placed after the raster is bound and before the quad is drawn, so that changed pixels
        // are picked up in time for this draw.
        _rwDlTextureRasterFlush();
        RwIm2DVertex v[4];
        kittest::screen_quad(v, 16, {255, 255, 255, 255});
        RwIm2DRenderPrimitive(rwPRIMTYPETRISTRIP, v, 4);
        RwRenderStateSet(rwRENDERSTATETEXTURERASTER, nullptr);
        RwCameraEndUpdate(cam);
        const std::vector<RwUInt8> px = kittest::read_raster(target);
        const RwRGBA c = {px[(8 * 16 + 8) * 4], px[(8 * 16 + 8) * 4 + 1], 0, 0};
        return c;
    };
    // This first draw uses the original pixels, so a texture not refreshed later would still show
    // red.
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
