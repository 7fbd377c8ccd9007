// The alpha-pass material plug-in: its data, its stream extension and what it draws through the
// kit's callbacks.
#include "render/alphapass.h"

#include "platform/kit3d/AtomicDraw.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpWorld.h"
#include "platform/kit3d/RwRenderState.h"
#include "platform/kit3d/StreamFormat.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 32;

// Written and ReadInto call the plug-in's stream callbacks directly, so a test can check the exact
// bytes or feed in malformed ones. Named supplies textures that a read can find again.
class AlphaPassTest : public kittest::KitEngine {
  protected:
    bool NeedsVideo() const override { return true; }
    void Attach() override {
        RpMatGCAlphaPassInstallDeviceHooks();
        // RpMatFX extends the world plug-in's objects, so the world plug-in has to be attached
        // first.
        ASSERT_TRUE(RpWorldPluginAttach());
        ASSERT_TRUE(RpMatFXPluginAttach());
    }
    void TearDown() override {
        // The hooks are global to the process and would otherwise stay installed for the next
        // test.
        kit::set_device_hooks(nullptr);
        KitEngine::TearDown();
    }

    // The current dictionary owns the texture, so tests do not destroy it. Its name is the key by
    // which a stream read finds it.
    static RwTexture* Named(const char* name, RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a = 255) {
        RwTexture* t = RwTextureCreate(kittest::solid_raster(r, g, b, a));
        RwTextureSetName(t, name);
        RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), t);
        return t;
    }

    static std::vector<RwUInt8> Written(const RpMaterial* m) {
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_NE(AlphaPassMaterialStreamWrite(s, 0, m, alphaPassPluginOffset, 0), nullptr);
        RwMemory mem = {};
        // Closing a memory stream opened for writing hands its buffer to the caller through `mem`.
        // The bytes are copied out before the buffer is freed with RwFree.
        RwStreamClose(s, &mem);
        std::vector<RwUInt8> out(mem.start, mem.start + mem.length);
        RwFree(mem.start);
        return out;
    }

    // `bytes` is taken by value because RwMemory needs a writable pointer; the copy must outlive
    // the stream, which reads from it in place.
    static bool ReadInto(RpMaterial* m, std::vector<RwUInt8> bytes) {
        RwMemory mem = {bytes.data(), RwUInt32(bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
        const bool ok =
            AlphaPassMaterialStreamRead(s, RwInt32(bytes.size()), m, alphaPassPluginOffset, 0);
        RwStreamClose(s, nullptr);
        return ok;
    }
};

TEST_F(AlphaPassTest, MaterialsStartWithoutMapsAndCopiesLoseTheDualOne) {
    EXPECT_EQ(AlphaPassModule, 1);
    RpMaterial* m = RpMaterialCreate();
    EXPECT_EQ(RpMaterialGetAlphaPassTexture(m), nullptr);
    EXPECT_EQ(RpMaterialGetDualAlphaPassTexture(m), nullptr);
    RwTexture* a = Named("a", 0, 255, 0);
    RwTexture* b = Named("b", 0, 0, 0);
    RpMaterialSetAlphaPassTexture(m, a);
    RpMaterialSetDualAlphaPassTexture(m, b);
    // The plug-in's data starts at the first 16-byte boundary at or after its offset, with the
    // alpha-pass texture as its first member. Adding 15 and clearing the low four bits rounds up:
    // an address ending in 8 moves to the next multiple of 16, and one ending in 0 stays.
    const std::uintptr_t data = reinterpret_cast<std::uintptr_t>(m) + alphaPassPluginOffset;
    EXPECT_EQ(*reinterpret_cast<RwTexture**>((data + 15) & ~std::uintptr_t(15)), a);
    RpMaterial* copy = RpMaterialClone(m);
    EXPECT_EQ(RpMaterialGetAlphaPassTexture(copy), a);
    EXPECT_EQ(RpMaterialGetDualAlphaPassTexture(copy), nullptr);
    // Both materials are destroyed before the counts are read, so the check covers the setters,
    // the copy and the destructors together.
    RpMaterialDestroy(copy);
    RpMaterialDestroy(m);
    // No references were taken: the dictionary's is the only one.
    EXPECT_EQ(a->refCount, 1);
    EXPECT_EQ(b->refCount, 1);
}

TEST_F(AlphaPassTest, TheStreamExtensionCarriesBothMapsByName) {
    RpMaterial* m = RpMaterialCreate();
    // Without maps the extension is two 32-bit flags, both zero, which makes the 8 bytes.
    EXPECT_EQ(AlphaPassMaterialStreamGetSize(m, alphaPassPluginOffset, 0), 8);
    const std::vector<RwUInt8> empty = Written(m);
    EXPECT_EQ(empty, std::vector<RwUInt8>(8, 0));

    RwTexture* a = Named("mapA", 0, 255, 0);
    RwTexture* b = Named("mapB", 0, 128, 0);
    RpMaterialSetAlphaPassTexture(m, a);
    RpMaterialSetDualAlphaPassTexture(m, b);
    const std::vector<RwUInt8> both = Written(m);
    EXPECT_EQ(RwInt32(both.size()), AlphaPassMaterialStreamGetSize(m, alphaPassPluginOffset, 0));
    // Each map takes a 4-byte flag, a 12-byte chunk header and the texture's own body, whose size
    // RwTextureStreamGetSize gives without the header.
    EXPECT_EQ(RwInt32(both.size()), 4 + 12 + RwInt32(RwTextureStreamGetSize(a)) + 4 + 12 +
                                        RwInt32(RwTextureStreamGetSize(b)));

    RpMaterial* back = RpMaterialCreate();
    // The result is compared by pointer: the read must yield the dictionary's textures, not new
    // ones of the same name.
    ASSERT_TRUE(ReadInto(back, both));
    EXPECT_EQ(RpMaterialGetAlphaPassTexture(back), a);
    EXPECT_EQ(RpMaterialGetDualAlphaPassTexture(back), b);
    EXPECT_EQ(a->refCount, 1);

    // Any nonzero flag means yes; a flag without its chunk yields no map.
    struct Case {
        const char* what;
        std::vector<RwUInt8> bytes;
        bool ok;
    } cases[] = {
        {"both flags 0", std::vector<RwUInt8>(8, 0), true},
        {"flag set, no chunk", {7, 0, 0, 0}, true},
        {"flag set, no chunk, then a zero dual flag", {2, 0, 0, 0, 0, 0, 0, 0}, true},
        {"truncated flag", {0, 0}, false},
    };
    // Both maps are set again for each case, so a null afterwards comes from this read and not
    // from the previous case.
    for (const Case& c : cases) {
        RpMaterialSetAlphaPassTexture(back, a);
        RpMaterialSetDualAlphaPassTexture(back, b);
        EXPECT_EQ(ReadInto(back, c.bytes), c.ok) << c.what;
        // After a failed read the maps are left unchecked; only the return value matters there.
        if (!c.ok) continue;
        EXPECT_EQ(RpMaterialGetAlphaPassTexture(back), nullptr) << c.what;
        EXPECT_EQ(RpMaterialGetDualAlphaPassTexture(back), nullptr) << c.what;
    }
    RpMaterialDestroy(back);
    RpMaterialDestroy(m);
}

// A textured square filling the middle of the camera's view.
RpGeometry* textured_square(RwTexture* texture) {
    // The two triangles share one winding, so the square has a single visible side and the test
    // below turns culling off.
    RpGeometry* g = RpGeometryCreate(
        4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED | rpGEOMETRYMODULATEMATERIALCOLOR);
    const RwV3d p[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    const RwTexCoords uv[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) {
        g->morphTarget[0].verts[i] = p[i];
        g->texCoords[0][i] = uv[i];
    }
    g->triangles[0] = {{0, 1, 2}, 0};
    g->triangles[1] = {{1, 3, 2}, 0};
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetTexture(m, texture);
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    const RwSphere s = {{0, 0, 0}, 1.5f};
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    return g;
}

TEST_F(AlphaPassTest, TheMapsGreenChannelScalesAlphaInTheDefaultAndEffectsCallbacks) {
    kittest::CameraScene scene;
    scene.Create(kSize);
    RwRenderStateSet(rwRENDERSTATECULLMODE, reinterpret_cast<void*>(rwCULLMODECULLNONE));
    RwTexture* red = Named("red", 200, 0, 0);
    // Red and blue are 255 here and in `half`, while `full` has them at 0. A callback that read
    // the wrong channel would therefore give the wrong alpha in each of the three.
    RwTexture* clear = Named("clear", 255, 0, 255);
    RwTexture* half = Named("half", 255, 128, 255);
    RwTexture* full = Named("full", 0, 255, 0, 0); // its own alpha is not read
    RpGeometry* g = textured_square(red);
    RpClump* clump = kittest::clump_of(g);
    RpMaterial* mat = g->matList.materials[0];
    // The clump's atomic still holds the geometry, so `mat` stays valid until the clump is
    // destroyed.
    RpGeometryDestroy(g);
    const RwRGBA blue = {0, 0, 100, 255};
    // r and b are the expected centre colour, red 200 over blue 100. With green 128 the alpha is
    // 128 / 255, about 0.502, so red is 200 * 0.502 = 100 and blue is 100 * 0.498 = 50.
    struct Case {
        const char* what;
        RwTexture* map;
        bool effects;
        int r, b;
    } cases[] = {
        {"no map", nullptr, false, 200, 0},
        {"green 255", full, false, 200, 0},
        {"green 128 blends half", half, false, 100, 50},
        {"green 0 draws nothing", clear, false, 0, 100},
        {"effects callback, green 0", clear, true, 0, 100},
        {"effects callback, no map", nullptr, true, 200, 0},
    };
    RpAtomic* atomic = kittest::first_atomic(clump);
    for (const Case& c : cases) {
        RpMaterialSetAlphaPassTexture(mat, c.map);
        // Effects are not switched off again, so the cases with effects have to stay at the end of
        // the table.
        if (c.effects) RpMatFXAtomicEnableEffects(atomic);
        const std::vector<RwUInt8> px = scene.Render(clump, blue);
        // The centre pixel, (16, 16), at byte (16 * 32 + 16) * 4 = 2112, where the square covers
        // the background.
        const RwUInt8* p = &px[size_t((kSize / 2) * kSize + kSize / 2) * 4];
        EXPECT_NEAR(p[0], c.r, 3) << c.what;
        EXPECT_NEAR(p[2], c.b, 3) << c.what;
    }
    // The clump and the scene belong to this test and must go before TearDown ends the engine.
    RpClumpDestroy(clump);
    scene.Destroy();
}

} // namespace
