// Sub-rasters: a camera raster viewing a rectangle of its parent, and the camera that then draws
// into that rectangle of the frame buffer only.
#include "platform/kit3d/RwRaster.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <gtest/gtest.h>

namespace {

using SubRasterTest = kittest::KitEngine;

TEST_F(SubRasterTest, RectanglesInsideTheParentAreTakenOthersRefused) {
    RwRaster* top = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
    RwRaster* sub = RwRasterCreate(64, 48, 0, rwRASTERTYPECAMERA);
    const struct {
        RwRect rect;
        bool taken;
    } cases[] = {
        {{0, 0, 64, 48}, true},   {{8, 4, 16, 20}, true},  {{48, 40, 16, 8}, true},
        {{49, 0, 16, 8}, false},  {{0, 41, 8, 8}, false},  {{-1, 0, 8, 8}, false},
        {{0, 0, 0, 8}, false},    {{0, 0, 8, -2}, false},
    };
    for (const auto& c : cases) {
        RwRaster* r = RwRasterSubRaster(sub, top, &c.rect);
        EXPECT_EQ(r != nullptr, c.taken) << c.rect.x << "," << c.rect.y << " " << c.rect.w << "x" << c.rect.h;
        if (!r) continue;
        EXPECT_EQ(sub->parent, top);
        EXPECT_EQ(sub->nOffsetX, c.rect.x);
        EXPECT_EQ(sub->nOffsetY, c.rect.y);
        EXPECT_EQ(sub->width, c.rect.w);
        EXPECT_EQ(sub->height, c.rect.h);
    }
    // A refused rectangle leaves the last one; a sub-raster of a sub-raster is relative to it
    // and its parent is the top raster.
    const RwRect inner = {8, 4, 16, 20};
    ASSERT_TRUE(RwRasterSubRaster(sub, top, &inner));
    RwRaster* subsub = RwRasterCreate(8, 8, 0, rwRASTERTYPECAMERA);
    const RwRect again = {2, 3, 8, 8};
    ASSERT_TRUE(RwRasterSubRaster(subsub, sub, &again));
    EXPECT_EQ(subsub->parent, top);
    EXPECT_EQ(subsub->nOffsetX, 10);
    EXPECT_EQ(subsub->nOffsetY, 7);
    const RwRect past = {10, 0, 8, 8}; // 10 + 8 > 16
    EXPECT_EQ(RwRasterSubRaster(subsub, sub, &past), nullptr);
    EXPECT_EQ(subsub->nOffsetX, 10);

    // A raster viewing itself keeps its nominal size as the span.
    const RwRect self = {4, 4, 32, 32};
    ASSERT_EQ(RwRasterSubRaster(top, top, &self), top);
    EXPECT_EQ(top->parent, top);
    const RwRect whole = {0, 0, 64, 48};
    EXPECT_EQ(RwRasterSubRaster(top, top, &whole), top);
    EXPECT_EQ(top->width, 64);

    // Rasters that hold pixels, and a view of another type, are refused.
    RwRaster* tex = RwRasterCreate(16, 16, 32, rwRASTERTYPETEXTURE);
    RwRaster* z = RwRasterCreate(64, 48, 0, rwRASTERTYPEZBUFFER);
    EXPECT_EQ(RwRasterSubRaster(tex, tex, &inner), nullptr);
    EXPECT_EQ(RwRasterSubRaster(z, top, &inner), nullptr);
    EXPECT_EQ(RwRasterSubRaster(z, z, &inner), z);
    for (RwRaster* r : {top, sub, subsub, tex, z})
        RwRasterDestroy(r);
    EXPECT_EQ(LeakedBlocks(), 0);
}

class SubRasterDrawTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
};

// A camera over a sub-raster clears only its rectangle of the frame buffer; a camera texture
// over the whole frame then reads it back.
TEST_F(SubRasterDrawTest, TheCameraDrawsIntoItsRectangleOnly) {
    RwRaster* frame = RwRasterCreate(64, 64, 0, rwRASTERTYPECAMERA);
    RwCamera* cam = RwCameraCreate();
    RwCameraSetRaster(cam, frame);
    const RwRGBA blue = {0, 0, 200, 255}, red = {200, 0, 0, 255};
    RwCameraClear(cam, &blue, rwCAMERACLEARIMAGE);
    const RwRect rect = {16, 8, 32, 24};
    ASSERT_TRUE(RwRasterSubRaster(frame, frame, &rect));
    RwCameraClear(cam, &red, rwCAMERACLEARIMAGE);

    RwRaster* grab = RwRasterCreate(64, 64, 32, rwRASTERTYPECAMERATEXTURE);
    RwCamera* reader = RwCameraCreate();
    RwCameraSetRaster(reader, grab);
    RwCameraBeginUpdate(reader);
    RwCameraEndUpdate(reader);
    const std::vector<RwUInt8> px = kittest::read_raster(grab);
    auto at = [&](int x, int y) { return &px[size_t(y * 64 + x) * 4]; };
    EXPECT_EQ(at(16, 8)[0], 200);
    EXPECT_EQ(at(47, 31)[0], 200);
    EXPECT_EQ(at(15, 8)[2], 200);
    EXPECT_EQ(at(48, 20)[2], 200);
    EXPECT_EQ(at(20, 7)[2], 200);
    EXPECT_EQ(at(20, 32)[2], 200);
    RwCameraDestroy(reader);
    RwRasterDestroy(grab);
    RwCameraDestroy(cam);
    RwRasterDestroy(frame);
}

} // namespace
