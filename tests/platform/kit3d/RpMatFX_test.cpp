// Material effects: the effect data, and the dual-texture pass drawn headless.
#include "platform/kit3d/RpMatFX.h"

#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwImage.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <vector>

namespace {

// Width and height of the picture in pixels. Centre() reads row 16, column 16, which the square
// covers.
constexpr int kSize = 32;

class MatFXTest : public kittest::KitEngine {
  protected:
    void Attach() override {
        ASSERT_TRUE(RpSkinPluginAttach());
        ASSERT_TRUE(RpMatFXPluginAttach());
    }

    // A 4 x 4 texture of one colour.
    static RwTexture* Solid(RwUInt8 r, RwUInt8 g, RwUInt8 b, RwUInt8 a) {
        // A new texture carries one reference, the caller's. The counts checked below start from
        // that 1.
        return RwTextureCreate(kittest::solid_raster(r, g, b, a));
    }
};

TEST_F(MatFXTest, EffectsHoldTheirDataAndReferences) {
    RwTexture* t = Solid(1, 2, 3, 4);
    RpMaterial* m = RpMaterialCreate();
    EXPECT_EQ(RpMatFXMaterialGetEffects(m), rpMATFXEFFECTNULL);
    EXPECT_EQ(RpMatFXMaterialSetDualTexture(m, t), nullptr) << "no dual effect yet";
    // 7 names no effect, so the call is refused with null and the material keeps what it had.
    EXPECT_EQ(RpMatFXMaterialSetEffects(m, RpMatFXMaterialFlags(7)), nullptr);
    // The combined effect holds two data blocks, dual and UV transform. Each is fetched by its own
    // effect id, not by the combined one.
    ASSERT_NE(RpMatFXMaterialSetEffects(m, rpMATFXEFFECTDUALUVTRANSFORM), nullptr);
    EXPECT_NE(MatFXGetData(m, rpMATFXEFFECTUVTRANSFORM), nullptr);
    ASSERT_NE(RpMatFXMaterialSetupDualTexture(m, t, rwBLENDONE, rwBLENDONE), nullptr);
    EXPECT_EQ(t->refCount, 2);
    EXPECT_EQ(static_cast<RpMatFXDualData*>(MatFXGetData(m, rpMATFXEFFECTDUAL))->texture, t);
    EXPECT_EQ(RpMatFXMaterialSetDualBlendModes(m, rwBLENDONE, 12), nullptr);
    RpMaterial* copy = RpMaterialClone(m);
    EXPECT_EQ(RpMatFXMaterialGetDualTexture(copy), t);
    // The clone shares the texture but takes its own reference: the test's, the material's and the
    // copy's make 3.
    EXPECT_EQ(t->refCount, 3);
    // Game code may forget the texture itself (it belongs to an art section).
    static_cast<RpMatFXDualData*>(MatFXGetData(copy, rpMATFXEFFECTDUAL))->texture = nullptr;
    // With its pointer cleared the copy has nothing to release, so the count stays at 3 and its
    // reference must be dropped by hand: 3 to 2. Setting the null effect then releases the first
    // material's, leaving 1.
    RpMaterialDestroy(copy);
    EXPECT_EQ(t->refCount, 3);
    --t->refCount;
    RpMatFXMaterialSetEffects(m, rpMATFXEFFECTNULL);
    EXPECT_EQ(t->refCount, 1);
    RpMaterialDestroy(m);
    RwTextureDestroy(t);
    EXPECT_EQ(LeakedBlocks(), 0);
}

class MatFXDrawTest : public MatFXTest {
  protected:
    bool NeedsVideo() const override { return true; }

    void SetUp() override {
        MatFXTest::SetUp();
        scene_.Create(kSize);
    }

    // The scene goes first, because its objects need the engine that the base class closes.
    void TearDown() override {
        scene_.Destroy();
        MatFXTest::TearDown();
    }

    // An unlit textured square facing the camera, filling the middle of the picture.
    RpClump* Square(RpMaterial* material) {
        RpGeometry* g = RpGeometryCreate(4, 2, rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED);
        const RwV3d corners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
        for (int i = 0; i < 4; ++i) {
            g->morphTarget[0].verts[i] = corners[i];
            g->texCoords[0][i] = {corners[i].x > 0 ? 1.0f : 0.0f, corners[i].y > 0 ? 1.0f : 0.0f};
        }
        // Both triangles wind so that their normals point along -z, toward the camera. Reversing
        // one would let back-face culling drop it.
        g->triangles[0] = {{0, 1, 2}, 0};
        g->triangles[1] = {{1, 3, 2}, 0};
        _rpMaterialListAppendMaterial(&g->matList, material);
        // The corners lie at a distance of about 1.414 from the centre, so 1.5 encloses them all.
        const RwSphere s = {{0, 0, 0}, 1.5f};
        RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
        RpGeometryUnlock(g);
        RpClump* clump = kittest::clump_of(g);
        // The clump's atomic keeps the geometry alive, so only the creator's reference is dropped
        // here.
        RpGeometryDestroy(g);
        RpWorldAddClump(scene_.world, clump);
        return clump;
    }

    RwRGBA Centre(RpClump* clump) {
        const std::vector<RwUInt8> px = scene_.Render(clump, {0, 0, 0, 255});
        // Four bytes a pixel: (16 * 32 + 16) * 4 = byte 2112.
        const RwUInt8* p = &px[(kSize / 2 * kSize + kSize / 2) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    kittest::CameraScene scene_;
};

TEST_F(MatFXDrawTest, TheDualPassBlendsTheSecondTextureOverTheFirst) {
    RwTexture* red = Solid(200, 0, 0, 255);
    RwTexture* green = Solid(0, 100, 0, 128);
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetTexture(m, red);
    RpMatFXMaterialSetEffects(m, rpMATFXEFFECTDUAL);
    RpMatFXMaterialSetDualTexture(m, green);
    RpClump* clump = Square(m);
    RpMaterialDestroy(m);
    RpAtomic* a = kittest::first_atomic(clump);
    struct Case {
        const char* what;
        bool effects;
        RwInt32 src, dst;
        RwRGBA want;
    } cases[] = {
        {"without the effects pipeline", false, rwBLENDONE, rwBLENDONE, {200, 0, 0, 0}},
        {"added", true, rwBLENDONE, rwBLENDONE, {200, 100, 0, 0}},
        {"by the second texture's alpha",
         true,
         rwBLENDSRCALPHA,
         rwBLENDINVSRCALPHA,
         {99, 50, 0, 0}},
        {"second texture only", true, rwBLENDONE, rwBLENDZERO, {0, 100, 0, 0}},
    };
    // The order of the cases matters: nothing switches the effects off again, so the case without
    // them must run first. For the alpha case the source weighs 128/255: red 200 * 127/255 is
    // about 99.6 and green 100 * 128/255 about 50.2. The alpha in `want` is not compared.
    for (const Case& c : cases) {
        if (c.effects) RpMatFXAtomicEnableEffects(a);
        EXPECT_EQ(RpMatFXAtomicQueryEffects(a), c.effects ? TRUE : FALSE);
        RpMatFXMaterialSetDualBlendModes(RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0), c.src,
                                         c.dst);
        const RwRGBA got = Centre(clump);
        EXPECT_NEAR(got.red, c.want.red, 3) << c.what;
        EXPECT_NEAR(got.green, c.want.green, 3) << c.what;
        EXPECT_NEAR(got.blue, c.want.blue, 3) << c.what;
    }
    // The blend render state is the caller's again afterwards.
    RwInt32 src = 0, dst = 0;
    RwRenderStateGet(rwRENDERSTATESRCBLEND, &src);
    RwRenderStateGet(rwRENDERSTATEDESTBLEND, &dst);
    EXPECT_EQ(src, rwBLENDSRCALPHA);
    EXPECT_EQ(dst, rwBLENDINVSRCALPHA);
    // The clump leaves the world before it is destroyed. The test's own texture references outlive
    // it and are released last.
    RpWorldRemoveClump(scene_.world, clump);
    RpClumpDestroy(clump);
    RwTextureDestroy(red);
    RwTextureDestroy(green);
}

} // namespace
