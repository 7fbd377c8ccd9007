#include "platform/kit3d/RtCharset.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwImage.h"

#include "tests/platform/kit3d/KitTestUtil.h"

namespace {

class RtCharsetTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
};

TEST_F(RtCharsetTest, BufferedTextAppearsAtTheFlushInItsColours) {
    RwRaster* target = RwRasterCreate(32, 16, 32, rwRASTERTYPECAMERATEXTURE);
    RwCamera* cam = RwCameraCreate();
    RwCameraSetRaster(cam, target);
    const RwRGBA fg = {200, 200, 200, 255}, bg = {80, 0, 0, 255}, clear = {0, 0, 0, 255};
    RtCharset* cs = RtCharsetCreate(&fg, &bg);
    ASSERT_NE(cs, nullptr);
    RtCharsetDesc d;
    RtCharsetGetDesc(cs, &d);
    EXPECT_EQ(d.width, 8);

    auto frame = [&](bool flush) {
        RwCameraClear(cam, &clear, rwCAMERACLEARIMAGE);
        RwCameraBeginUpdate(cam);
        RtCharsetPrintBuffered(cs, "1 a", 4, 4, TRUE);
        if (flush) RtCharsetBufferFlush();
        RwCameraEndUpdate(cam);
        RwRasterLock(target, 0, rwRASTERLOCKREAD);
        RwImage* im = RwImageCreate(32, 16, 32);
        RwImageAllocatePixels(im);
        RwImageSetFromRaster(im, target);
        RwRasterUnlock(target);
        return im;
    };
    RwImage* none = frame(false);
    EXPECT_EQ(none->cpPixels[(4 * 32 + 7) * 4], 0); // nothing until the flush
    RwImageDestroy(none);
    RtCharsetBufferFlush(); // the queued text of that frame goes

    RwImage* im = frame(true);
    auto px = [&](int x, int y) { return im->cpPixels + (y * 32 + x) * 4; };
    EXPECT_NEAR(px(4 + 3, 4)[0], 200, 2);  // the top of the 1's stem
    EXPECT_NEAR(px(4 + 1, 7)[0], 80, 2);   // background inside the cell
    EXPECT_EQ(px(4 + 8 + 3, 7)[0], 0);     // a hidden space draws nothing
    EXPECT_NEAR(px(4 + 16 + 1, 5)[0], 200, 2); // 'a' shown as A: its left side
    RwImageDestroy(im);
    RtCharsetDestroy(cs);
    RwCameraDestroy(cam);
    RwRasterDestroy(target);
    EXPECT_EQ(LeakedBlocks(), 1); // the camera texture's memory, kept for the next one
}

} // namespace
