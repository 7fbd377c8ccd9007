#pragma once
// Engine set-up for the kit's tests: memory functions that count live blocks, an optional
// plug-in attachment step, and the engine started (with a headless GL context when drawing).
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/kit3d/RwIm2D.h"
#include "platform/kit3d/RwImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

namespace kittest {

inline long& live_blocks() {
    static long n = 0;
    return n;
}

inline void* count_malloc(size_t size, RwUInt32) {
    ++live_blocks();
    return std::malloc(size ? size : 1);
}
inline void count_free(void* p) {
    if (p) --live_blocks();
    std::free(p);
}
inline void* count_realloc(void* p, size_t size, RwUInt32) {
    if (!p) ++live_blocks();
    return std::realloc(p, size ? size : 1);
}
inline void* count_calloc(size_t n, size_t s, RwUInt32) {
    ++live_blocks();
    return std::calloc(n ? n : 1, s ? s : 1);
}

inline const RwMemoryFunctions kCounting = {count_malloc, count_free, count_realloc, count_calloc};

inline bool ensure_video() {
    static const bool open = host::video_open({.headless = true});
    return open;
}

// Starts the engine; `attach` registers plug-ins between init and open.
class KitEngine : public ::testing::Test {
  protected:
    virtual void Attach() {}
    virtual bool NeedsVideo() const { return false; }

    void SetUp() override {
        if (NeedsVideo()) {
            ASSERT_TRUE(ensure_video());
        }
        ASSERT_TRUE(RwEngineInit(&kCounting, 0, 0x200000));
        Attach();
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        blocks_at_start_ = live_blocks();
    }

    void TearDown() override {
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
    }

    // Blocks the test made and has not freed.
    long LeakedBlocks() const { return live_blocks() - blocks_at_start_; }

    long blocks_at_start_ = 0;
};

inline RwMatrix translation(RwReal x, RwReal y, RwReal z) {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    const RwV3d t = {x, y, z};
    RwMatrixTranslate(&m, &t, rwCOMBINEREPLACE);
    return m;
}

// The raster's pixels as RGBA, read under a lock (zeros, and a failure, when it cannot be locked).
inline std::vector<RwUInt8> read_raster(RwRaster* r) {
    std::vector<RwUInt8> px(size_t(r->width) * size_t(r->height) * 4);
    if (!RwRasterLock(r, 0, rwRASTERLOCKREAD)) {
        ADD_FAILURE() << "the raster cannot be locked for reading";
        return px;
    }
    RwImage* image = RwImageCreate(r->width, r->height, 32);
    RwImageAllocatePixels(image);
    EXPECT_NE(RwImageSetFromRaster(image, r), nullptr);
    px.assign(image->cpPixels, image->cpPixels + px.size());
    RwImageDestroy(image);
    RwRasterUnlock(r);
    return px;
}

// A w x h texture raster of one colour.
inline RwRaster* solid_raster(int w, int h, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255) {
    RwRaster* raster = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(w, h, 32);
    RwImageAllocatePixels(im);
    for (int i = 0; i < w * h; ++i) {
        RwUInt8* p = im->cpPixels + i * 4;
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
    RwRasterSetFromImage(raster, im);
    RwImageDestroy(im);
    return raster;
}

// A 4 x 4 texture raster of one colour.
inline RwRaster* solid_raster(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255) {
    return solid_raster(4, 4, r, g, b, a);
}

// A `size` x `size` triangle strip at the top left of the screen showing the texture whole,
// in vertex colour `c`.
inline void screen_quad(RwIm2DVertex (&v)[4], RwReal size, const RwRGBA& c) {
    const RwReal uv[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        RwIm2DVertexSetScreenX(&v[i], uv[i][0] * size);
        RwIm2DVertexSetScreenY(&v[i], uv[i][1] * size);
        RwIm2DVertexSetScreenZ(&v[i], RwIm2DGetFarScreenZ());
        RwIm2DVertexSetRecipCameraZ(&v[i], 1.0f);
        RwIm2DVertexSetU(&v[i], uv[i][0], 1.0f);
        RwIm2DVertexSetV(&v[i], uv[i][1], 1.0f);
        RwIm2DVertexSetIntRGBA(&v[i], c.red, c.green, c.blue, c.alpha);
    }
}

// A clump of one atomic drawing `g`, on the clump's frame; the caller keeps its reference to `g`.
inline RpClump* clump_of(RpGeometry* g) {
    RpClump* clump = RpClumpCreate();
    RpClumpSetFrame(clump, RwFrameCreate());
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpAtomicSetFrame(a, RpClumpGetFrame(clump));
    RpClumpAddAtomic(clump, a);
    return clump;
}

// The clump's first atomic (null if it has none).
inline RpAtomic* first_atomic(RpClump* clump) {
    RpAtomic* first = nullptr;
    RpClumpForAllAtomics(
        clump,
        [](RpAtomic* a, void* out) -> RpAtomic* {
            return *static_cast<RpAtomic**>(out) = a, nullptr;
        },
        &first);
    return first;
}

// A world with a camera at z = -4 looking along +z at the origin, drawing into a
// `size` x `size` camera texture with a depth buffer.
struct CameraScene {
    void Create(int size) {
        world = RpWorldCreate(nullptr);
        target = RwRasterCreate(size, size, 32, rwRASTERTYPECAMERATEXTURE);
        zbuf = RwRasterCreate(size, size, 0, rwRASTERTYPEZBUFFER);
        camera = RwCameraCreate();
        camFrame = RwFrameCreate();
        RwCameraSetFrame(camera, camFrame);
        RwCameraSetRaster(camera, target);
        RwCameraSetZRaster(camera, zbuf);
        const RwV2d vw = {0.5f, 0.5f};
        RwCameraSetViewWindow(camera, &vw);
        RwCameraSetNearClipPlane(camera, 0.5f);
        RwCameraSetFarClipPlane(camera, 20.0f);
        *RwFrameGetMatrix(camFrame) = translation(0, 0, -4);
        RwFrameUpdateObjects(camFrame);
        RpWorldAddCamera(world, camera);
    }

    // The lights added to the world go first, with their frames.
    void DestroyWithLights() {
        RpWorldForAllLights(
            world,
            [](RpLight* l, void*) -> RpLight* {
                RwFrame* f = RpLightGetFrame(l);
                RpLightDestroy(l);
                if (f) RwFrameDestroy(f);
                return l;
            },
            nullptr);
        Destroy();
    }

    void Destroy() {
        RpWorldDestroy(world);
        RwCameraDestroy(camera);
        RwFrameDestroy(camFrame);
        RwRasterDestroy(target);
        RwRasterDestroy(zbuf);
    }

    // Clears to `background`, draws `clump` (if any) and reads the picture back as RGBA.
    std::vector<RwUInt8> Render(RpClump* clump, const RwRGBA& background) {
        RwCameraClear(camera, &background, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
        if (clump) RpClumpRender(clump);
        RwCameraEndUpdate(camera);
        RwGameCubeCameraTextureFlush(target, TRUE);
        return read_raster(target);
    }

    RpWorld* world = nullptr;
    RwRaster* target = nullptr;
    RwRaster* zbuf = nullptr;
    RwCamera* camera = nullptr;
    RwFrame* camFrame = nullptr;
};

} // namespace kittest
