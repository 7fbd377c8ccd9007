/*
 * Sets up the game's rendering globals for a test, offers helpers to place the camera and add
 * objects, and reads the drawn texture back as bytes. SetUp creates the world, rasters and camera
 * and places the camera once; a test may move it with PlaceCamera, then adds quads, which copy the
 * camera's orientation at that moment. After the test has drawn a frame, Picture returns its
 * pixels for At and Near to compare. TearDown undoes the set-up in dependency order, unless
 * shut_down_ says that the display has already done so.
 */
#pragma once
// A small screen for frame-render tests: the world, a camera drawing into a 64 x 64 camera
// texture, the camera's game object, and quads built in code as game objects.
#include "fight/game.h"
#include "frontend/menu.h"
#include "kernel/qx_math.h"
#include "platform/kit3d/RwImage.h"
#include "platform/kit3d/RwRaster.h"
#include "render/display.h"
#include "render/image.h"
#include "render/light.h"
#include "render/qx_transl.h"
#include "tests/kernel/QxObjFixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace frametest {

inline constexpr int kSize = 64;

struct Pixel {
    int r, g, b;
};

class FrameTest : public qxtest::QxObjTest {
  protected:
    bool NeedsVideo() const override { return true; }

    void SetUp() override {
        qxtest::QxObjTest::SetUp();
        start_obj_proc();
        display_off = 0;
        f_load_meter_active = 0;
        menu_on = 0;
        fading_screen = {};
        init_2d_obj_lists(); // the nodes of earlier tests went back to the pool
        set_background_color(40, 40, 40, 255);
        World = RpWorldCreate(nullptr);
        target_ = RwRasterCreate(kSize, kSize, 32, rwRASTERTYPECAMERATEXTURE);
        zbuf_ = RwRasterCreate(kSize, kSize, 0, rwRASTERTYPEZBUFFER);
        Camera = RwCameraCreate();
        camera_frame_ = RwFrameCreate();
        RwCameraSetFrame(Camera, camera_frame_);
        RwCameraSetRaster(Camera, target_);
        RwCameraSetZRaster(Camera, zbuf_);
        // The window is the half-extent at unit distance, so from 4 units away the camera sees 2
        // units to each side. A quad with half = 0.6 at the origin then reaches 0.3 x 32 = 9.6
        // pixels either way from the centre.
        const RwV2d vw = {0.5f, 0.5f};
        RwCameraSetViewWindow(Camera, &vw);
        RwCameraSetNearClipPlane(Camera, 0.5f);
        // With the camera 4 units back, a quad must have a depth between -3.5 and 46 to lie within
        // the clip planes.
        RwCameraSetFarClipPlane(Camera, 50.0f);
        RpWorldAddCamera(World, Camera);
        camera_obj = get_qxobj_frame(0x7000, camera_frame_);
        qxitem_set(&camera_item, &camera_obj->header);
        PlaceCamera(0.0f, 4.0f);
    }

    void TearDown() override {
        DeleteCameraSnapShot();
        destroy_all_qxprocs();
        // Only the list heads are emptied here; the lights still in the world are destroyed
        // further down.
        for (light_qxlist& l : light_qxlists)
            *l.list = nullptr;
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        if (shut_down_) { // display_shutdown took the camera, its rasters and the world
            fading_screen = {};
            qxtest::QxObjTest::TearDown();
            return;
        }
        RpWorldRemoveCamera(World, Camera);
        // The camera lets go of its frame first, because the frame is destroyed on its own two
        // lines later.
        RwCameraSetFrame(Camera, nullptr);
        RwCameraDestroy(Camera);
        RwFrameDestroy(camera_frame_);
        Camera = nullptr;
        camera_obj = nullptr;
        qxitem_clear(&camera_item);
        RwRasterDestroy(target_);
        RwRasterDestroy(zbuf_);
        // The lights are found by walking the world, so they must go before it does.
        RpWorldForAllLights(World, destroy_light, World);
        RpWorldDestroy(World);
        World = nullptr;
        fading_screen = {};
        qxtest::QxObjTest::TearDown();
    }

    // The camera turned by yaw about the vertical axis (0: looking along +z), distance units
    // back from the origin.
    void PlaceCamera(f32 yaw, f32 distance) {
        RwMatrix* m = RwFrameGetMatrix(camera_frame_);
        m->right = {std::cos(yaw), 0, -std::sin(yaw)};
        m->up = {0, 1, 0};
        m->at = {std::sin(yaw), 0, std::cos(yaw)};
        // With yaw 0 and distance 4 the camera stands at (0, 0, -4) looking along +z; with a
        // quarter turn it stands at (-4, 0, 0) looking along +x. Either way it faces the origin.
        m->pos = {-m->at.x * distance, 0, -m->at.z * distance};
        // The matrix was written through a pointer, so the frame has to be told that it changed.
        RwFrameUpdateObjects(camera_frame_);
    }

    // A quad facing the camera as placed, depth units along its look axis from the origin,
    // as a foreground object drawn with the given light mask.
    qxobj* Quad(f32 depth, RwRGBA colour, bool translucent, u32 light_mask, f32 half = 0.6f) {
        RpClump* c = RpClumpCreate();
        RpClumpSetFrame(c, RwFrameCreate());
        RpGeometry* g = qxtest::make_quad(-half, -half, half, half);
        qxtest::add_material(g, colour, 0, nullptr);
        // Bit 0 is set in both cases; the translucent flag is added to it.
        qxtest::add_atomic(c, g, translucent ? QX_ATOMIC_TRANSLUCENT | 1 : 1);
        RwMatrix* cm = RwFrameGetMatrix(camera_frame_);
        RwMatrix* m = RwFrameGetMatrix(RpClumpGetFrame(c));
        m->right = cm->right;
        m->up = cm->up;
        m->at = cm->at;
        // The camera sits on the other side of the origin, so at distance 4 a depth of 1 puts the
        // quad 5 units away, and a negative depth brings it nearer.
        m->pos = {cm->at.x * depth, 0, cm->at.z * depth};
        RwFrameUpdateObjects(RpClumpGetFrame(c));
        RpWorldAddClump(World, c);
        qxobj* o = get_qxobj(0x1001, c); // destroys the clump with it
        // Links the clump back to its object, as the object already refers to the clump.
        QXOBJDATA(c)->obj = o;
        o->light_mask = light_mask;
        o->motion_flags = 0; // placed by hand
        insert_fgnd_qxobj(o);
        return o;
    }

    // The last frame drawn into the camera's texture.
    std::vector<RwUInt8> Picture(RwRaster* raster = nullptr, const char* name = "frame") {
        if (!raster) raster = target_;
        RwGameCubeCameraTextureFlush(raster, TRUE);
        EXPECT_NE(RwRasterLock(raster, 0, rwRASTERLOCKREAD), nullptr);
        RwImage* image = RwImageCreate(raster->width, raster->height, 32);
        RwImageAllocatePixels(image);
        EXPECT_NE(RwImageSetFromRaster(image, raster), nullptr);
        // Copies the rows as one block, four bytes a pixel with no padding between them.
        std::vector<RwUInt8> px(image->cpPixels,
                                image->cpPixels + size_t(raster->width) * raster->height * 4);
        RwImageDestroy(image);
        RwRasterUnlock(raster);
        // Pictures are written only when this variable names a directory. Calls that use the same
        // name overwrite each other's file.
        if (const char* dir = std::getenv("FRAME_SCREENSHOT_DIR")) {
            char path[512];
            std::snprintf(path, sizeof path, "%s/%s.ppm", dir, name);
            WritePpm(path, px, raster->width, raster->height);
        }
        return px;
    }

    static void WritePpm(const char* path, const std::vector<RwUInt8>& px, int w, int h) {
        if (FILE* f = std::fopen(path, "wb")) {
            std::fprintf(f, "P6 %d %d 255\n", w, h);
            for (int i = 0; i < w * h; ++i)
                std::fwrite(&px[size_t(i) * 4], 1, 3, f);
            // The P6 format has no alpha, so three of each pixel's four bytes are written.
            std::fclose(f);
        }
    }

    // Pixel (2, 1) of a 64-wide picture starts at byte (64 + 2) x 4 = 264. For a raster of another
    // width, w must be passed or the rows are misread.
    static Pixel At(const std::vector<RwUInt8>& px, int x, int y, int w = kSize) {
        const RwUInt8* p = &px[size_t(y * w + x) * 4];
        return {p[0], p[1], p[2]};
    }

    static bool Near(Pixel p, Pixel q, int tolerance) {
        return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
               std::abs(p.b - q.b) <= tolerance;
    }

    // A test that calls display_shutdown must set this, or TearDown would destroy the same objects
    // a second time.
    bool shut_down_ = false;
    RwRaster* target_ = nullptr;
    RwRaster* zbuf_ = nullptr;
    RwFrame* camera_frame_ = nullptr;
};

} // namespace frametest
