// The mini clump as a foreground game object, moved by the object process while a top process
// turns it, drawn through the kit into a camera texture as the frame render draws objects.
#include "kernel/qx_obj.h"

#include "kernel/qx_math.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "tests/kernel/QxObjFixture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr RwRGBA kBackground = {40, 40, 40, 255};

struct Pixel {
    int r, g, b;
};

qxitem g_turned;

// The test's top process: a quarter turn every 30 ticks.
f32 p_turn_top() {
    if (qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&g_turned))) {
        o->ang.y += kQxPi / 60.0f;
        o->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    return 1.0f;
}

class QxObjRender : public qxtest::QxObjTest {
  protected:
    bool NeedsVideo() const override { return true; }

    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        start_obj_proc();
        World = RpWorldCreate(nullptr);
        target_ = RwRasterCreate(kSize, kSize, 32, rwRASTERTYPECAMERATEXTURE);
        zbuf_ = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
        Camera = RwCameraCreate();
        RwFrame* cf = RwFrameCreate();
        RwCameraSetFrame(Camera, cf);
        RwCameraSetRaster(Camera, target_);
        RwCameraSetZRaster(Camera, zbuf_);
        const RwV2d vw = {0.5f, 0.5f};
        RwCameraSetViewWindow(Camera, &vw);
        RwCameraSetNearClipPlane(Camera, 0.5f);
        RwCameraSetFarClipPlane(Camera, 20.0f);
        RwFrameGetMatrix(cf)->pos = {0, 0, -4}; // looking along +z at the origin
        RwFrameUpdateObjects(cf);
        RpWorldAddCamera(World, Camera);
        // The camera's game object carries its frame, as the arenas make it.
        camera_obj = get_qxobj_frame(0x7000, cf);
        qxitem_set(&camera_item, &camera_obj->header);
        insert_fgnd_qxobj(camera_obj);

        // One ambient light on the ambient list, off until an object with its bit is drawn.
        light_ = RpLightCreate(rpLIGHTAMBIENT);
        RpLightSetFlags(light_, 0);
        RpWorldAddLight(World, light_);
        qx_insert(&get_qxx_rplight(light_)->header, &ambient_light_list);
    }

    void TearDown() override {
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        RwFrame* cf = RwCameraGetFrame(Camera);
        RpWorldRemoveCamera(World, Camera);
        RwCameraDestroy(Camera);
        RwFrameDestroy(cf);
        Camera = nullptr;
        camera_obj = nullptr;
        qxitem_clear(&camera_item);
        RwRasterDestroy(target_);
        RwRasterDestroy(zbuf_);
        RpWorldDestroy(World);
        World = nullptr;
        qxtest::QxObjTest::TearDown();
    }

    // What the frame render does for the 3D objects, then the picture read back.
    std::vector<RwUInt8> Screenshot() {
        force_rw_lights();
        RwCameraClear(Camera, &kBackground, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(Camera);
        render_fgnd_qxobjs();
        render_transl_atomics();
        RwCameraEndUpdate(Camera);
        RwGameCubeCameraTextureFlush(target_, TRUE);
        EXPECT_NE(RwRasterLock(target_, 0, rwRASTERLOCKREAD), nullptr);
        RwImage* image = RwImageCreate(kSize, kSize, 32);
        RwImageAllocatePixels(image);
        EXPECT_NE(RwImageSetFromRaster(image, target_), nullptr);
        std::vector<RwUInt8> px(image->cpPixels, image->cpPixels + kSize * kSize * 4);
        RwImageDestroy(image);
        RwRasterUnlock(target_);
        if (const char* dir = std::getenv("QXOBJ_SCREENSHOT_DIR")) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/qxobj_%03d.ppm", dir, ++shots_);
            if (FILE* f = std::fopen(path, "wb")) {
                std::fprintf(f, "P6 %d %d 255\n", kSize, kSize);
                for (int i = 0; i < kSize * kSize; ++i)
                    std::fwrite(&px[size_t(i) * 4], 1, 3, f);
                std::fclose(f);
            }
        }
        return px;
    }

    static Pixel At(const std::vector<RwUInt8>& px, int x, int y) {
        const RwUInt8* p = &px[size_t(y * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }
    static bool IsRed(Pixel p) { return p.r > 150 && p.g < 80 && p.b < 80; }
    static bool IsBackground(Pixel p) {
        return std::abs(p.r - 40) < 4 && std::abs(p.g - 40) < 4 && std::abs(p.b - 40) < 4;
    }

    RwRaster* target_ = nullptr;
    RwRaster* zbuf_ = nullptr;
    RpLight* light_ = nullptr;
    int shots_ = 0;
};

TEST_F(QxObjRender, TheObjectIsDrawnAndTurnedInTwoScreenshots) {
    qxtest::MiniClump m;
    qxobj* o = MakeObject(0x1001, &m);
    ASSERT_NE(o, nullptr);
    o->light_mask = 0x10;
    RpWorldAddClump(World, m.clump);
    insert_fgnd_qxobj(o);
    qxitem_set(&g_turned, &o->header);
    ASSERT_NE(create_qxproc_generic_nostack(0x2001, 27, p_turn_top, 0, nullptr), nullptr);

    // The red part lies right of the object's origin: +x, on the left of the picture.
    RunTicks(1);
    const std::vector<RwUInt8> first = Screenshot();
    EXPECT_EQ(RpLightGetFlags(light_), 0u); // switched off again after the translucent pass
    EXPECT_TRUE(IsRed(At(first, 19, 32)));
    EXPECT_TRUE(IsBackground(At(first, 44, 32)));

    RunTicks(59); // 59 steps of a sixtieth of a half turn rebuilt
    const std::vector<RwUInt8> half = Screenshot();
    EXPECT_TRUE(IsBackground(At(half, 19, 32)));
    EXPECT_TRUE(IsRed(At(half, 44, 32)));

    RunTicks(60);
    const std::vector<RwUInt8> full = Screenshot();
    EXPECT_TRUE(IsRed(At(full, 19, 32)));
    EXPECT_TRUE(IsBackground(At(full, 44, 32)));

    // Green opaque part below, translucent blue part above: lit by the ambient light, and the
    // blue blended over the background.
    for (const std::vector<RwUInt8>* shot : {&half, &full}) {
        int green = 0, blended = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 24; x < 40; ++x) {
                const Pixel p = At(*shot, x, y);
                if (p.g > 180 && p.r < 60) ++green;
                if (p.b > 110 && p.b < 160 && p.r < 50) ++blended;
            }
        EXPECT_GT(green, 40);
        EXPECT_GT(blended, 40);
    }
}

TEST_F(QxObjRender, AHiddenObjectLeavesTheBackground) {
    qxtest::MiniClump m;
    qxobj* o = MakeObject(0x1001, &m);
    o->light_mask = 0x10;
    RpWorldAddClump(World, m.clump);
    insert_fgnd_qxobj(o);
    hide_obj(o);
    RunTicks(1);
    const std::vector<RwUInt8> shot = Screenshot();
    for (int y = 0; y < kSize; y += 4)
        for (int x = 0; x < kSize; x += 4)
            ASSERT_TRUE(IsBackground(At(shot, x, y))) << x << "," << y;
    EXPECT_EQ(num_transl_sort_nodes, 0);
}

} // namespace
