/*
 * Builds small textures and quads from literal texels, and brings the kit up and down around each
 * test that derives from the fixture. Texels go into a raster, the raster into a texture, the
 * texture into a one-material geometry, and the geometry into a clump that the fixture can render
 * to RGBA bytes. Textures and clumps made through the fixture's methods are recorded in its
 * vectors and destroyed in TearDown, so a test must not destroy them itself. These methods need
 * the kit running, so they can be called only after SetUp has succeeded.
 */
#pragma once
// The kit started as the display starts it (every plug-in of the game's material pipelines), the
// game's heaps and scheduler, and a small camera scene drawing textured quads headless.
#include "kernel/qx_obj.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_proc.h"
#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwRaster.h"
#include "platform/kit3d/RwTexture.h"
#include "render/RpMatTexTransform.h"
#include "render/alphapass.h"
#include "render/display.h"
#include "render/qx_plugins.h"
#include "render/highlight_skin.h"
#include "stage/cam.h"
#include "tests/platform/kit3d/KitTestUtil.h"
#include "tests/support/GameHeaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace mattest {

// Side of the square picture in pixels. At also uses it as the row length, so the two must agree.
constexpr int kSize = 64;

// Channels are ints so that Near can subtract them without wrapping. texel_raster narrows them to
// a byte, so they should stay within 0..255; 256 would become 0.
struct Rgba {
    int r, g, b, a;
};

// A raster of w x h texels given row by row as RGBA.
inline RwRaster* texel_raster(int w, int h, const std::vector<Rgba>& texels) {
    RwRaster* raster = RwRasterCreate(w, h, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
    RwImage* im = RwImageCreate(w, h, 32);
    RwImageAllocatePixels(im);
    for (int i = 0; i < w * h; ++i) {
        // The offset i * 4 takes the image's rows as packed, w * 4 bytes each with no padding.
        RwUInt8* p = im->cpPixels + i * 4;
        // A list shorter than w * h repeats: two texels on a 4 x 1 raster give 0, 1, 0, 1. The
        // list must not be empty, because the index is taken modulo its size.
        const Rgba& t = texels[size_t(i) % texels.size()];
        p[0] = RwUInt8(t.r), p[1] = RwUInt8(t.g), p[2] = RwUInt8(t.b), p[3] = RwUInt8(t.a);
    }
    RwRasterSetFromImage(raster, im);
    RwImageDestroy(im);
    return raster;
}

// A point-sampled, wrapping texture on its own raster (destroyed with the texture).
inline RwTexture* texel_texture(int w, int h, const std::vector<Rgba>& texels) {
    RwTexture* t = RwTextureCreate(texel_raster(w, h, texels));
    // Nearest sampling keeps each texel's exact colour, with no blend of neighbours to allow for
    // in comparisons.
    RwTextureSetFilterMode(t, rwFILTERNEAREST);
    RwTextureSetAddressing(t, rwTEXTUREADDRESSWRAP);
    return t;
}

// A 2 x 2 quad at the origin facing the camera from both sides, texture coordinates 0..1 (the
// second set, when asked for, the same), one white material.
inline RpGeometry* textured_quad(RwTexture* texture, bool twoSets = false, RwUInt32 extra = 0) {
    RpGeometry* g =
        RpGeometryCreate(4, 4,
                         rpGEOMETRYPOSITIONS | rpGEOMETRYMODULATEMATERIALCOLOR |
                             (twoSets ? rpGEOMETRYTEXTURED2 : rpGEOMETRYTEXTURED) | extra);
    RpMorphTarget& t = g->morphTarget[0];
    const RwV3d p[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // v runs downwards: the corners at y = 1 get v = 0, so the first row of texels lies along the
    // top edge.
    const RwTexCoords uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        t.verts[i] = p[i];
        // Normals are present only if `extra` asked for them.
        if (t.normals) t.normals[i] = {0, 0, -1};
        for (int s = 0; s < g->numTexCoordSets; ++s)
            g->texCoords[s][i] = uv[i];
    }
    // The last two triangles repeat the first two with the winding reversed, so one pair survives
    // whichever side is culled.
    const RwUInt16 tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    for (int i = 0; i < 4; ++i)
        g->triangles[i] = {{tris[i][0], tris[i][1], tris[i][2]}, 0};
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetTexture(m, texture);
    _rpMaterialListAppendMaterial(&g->matList, m);
    // The material list holds its own reference; this drops the one from creation and leaves the
    // geometry as owner.
    RpMaterialDestroy(m);
    // The corners lie sqrt(2), about 1.414, from the centre, so a radius of 1.5 encloses the quad
    // and it is not culled by mistake.
    const RwSphere s = {{0, 0, 0}, 1.5f};
    RpMorphTargetSetBoundingSphere(&t, &s);
    // A new geometry is locked, and unlocking builds its meshes, so the triangles and the material
    // list have to be complete by now.
    RpGeometryUnlock(g);
    return g;
}

// Reads one pixel of a kSize x kSize picture without a bounds check; (32, 32) starts at byte (32 *
// 64 + 32) * 4 = 8320.
inline Rgba At(const std::vector<RwUInt8>& px, int x, int y) {
    const RwUInt8* p = &px[size_t(y * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

inline RpMaterial* first_material(RpClump* clump) {
    return RpAtomicGetGeometry(kittest::first_atomic(clump))->matList.materials[0];
}

class MaterialScene : public ::testing::Test {
  protected:
    // Asked again in SetUp, Clump and TearDown, so the answer must not change during a test. With
    // false there is no scene, and Render must not be called.
    virtual bool NeedsVideo() const { return true; }

    void SetUp() override {
        if (NeedsVideo()) {
            ASSERT_TRUE(kittest::ensure_video());
        }
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        // These globals outlive a test; clearing them keeps out pointers left by an earlier one.
        master_clean_up_list = nullptr;
        fgnd_qxobj_list = nullptr;
        Camera = nullptr;
        specular_light = nullptr;
        RpMatGCAlphaPassInstallDeviceHooks();
        ASSERT_TRUE(RwEngineInit(setup_memory_functions(), 0, 0x200000));
        // Plug-ins enlarge the kit's objects, so they must be attached after RwEngineInit and
        // before RwEngineOpen. The chain stops at the first one that fails.
        ASSERT_TRUE(RpWorldPluginAttach() && RpSkinPluginAttach() && RpHAnimPluginAttach() &&
                    specskin_plugin_attach() && RpMatFXPluginAttach() &&
                    RpMatTexTransformAttach() && RpClumpQxobjPluginAttach() &&
                    RpAtomicQxsobjPluginAttach() && RpMaterialQxmaterialPluginAttach());
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        if (NeedsVideo()) scene_.Create(kSize);
    }

    // Processes and game objects go first, then clumps, textures and scene while the kit still
    // runs, then the kit itself, and the heaps last.
    void TearDown() override {
        destroy_all_qxprocs();
        init_qxproc();
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        // Clumps go before textures, so that their materials have let go of the textures by then.
        for (RpClump* c : clumps_)
            RpClumpDestroy(c);
        for (RwTexture* t : textures_)
            RwTextureDestroy(t);
        if (NeedsVideo()) scene_.DestroyWithLights();
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        kit::set_device_hooks(nullptr);
        game_speed = 1.0f;
        jqMemSystemResetForTest();
    }

    RwTexture* Texture(int w, int h, const std::vector<Rgba>& texels) {
        textures_.push_back(texel_texture(w, h, texels));
        return textures_.back();
    }

    // A clump of one atomic drawing `g` (released here), kept until the test ends.
    RpClump* Clump(RpGeometry* g) {
        RpClump* c = kittest::clump_of(g);
        // The atomic keeps its own reference, so the geometry and its materials live on with the
        // clump.
        RpGeometryDestroy(g);
        if (NeedsVideo()) RpWorldAddClump(scene_.world, c);
        clumps_.push_back(c);
        return c;
    }

    std::vector<RwUInt8> Render(RpClump* clump) {
        return scene_.Render(clump, RwRGBA{0, 0, 0, 255});
    }

    kittest::CameraScene scene_;
    std::vector<RpClump*> clumps_;
    std::vector<RwTexture*> textures_;
};

// The colour channels of a and b differ by at most `tolerance`.
inline ::testing::AssertionResult Near(const Rgba& a, const Rgba& b, int tolerance) {
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
        std::abs(a.b - b.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") vs ("
                                         << b.r << ", " << b.g << ", " << b.b << ")";
}

} // namespace mattest
