// Specular skin: the highlight pictures, the set-up of materials, swaps, the highlight rotation,
// the stream extension, and drawing through the highlight pipeline.
#include "render/gchighlightskin.h"
#include "render/highlight_skin.h"

#include "kernel/qx_sobj.h"
#include "platform/gx/GX.h"

#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RwFrame.h"
#include "platform/kit3d/StreamFormat.h"
#include "tests/render/MaterialScene.h"

#include <cmath>

namespace {

using mattest::Rgba;

// These cases read materials, matrices and rasters directly and never render a frame, so they ask
// the base fixture for no video.
class Specular : public mattest::MaterialScene {
  protected:
    bool NeedsVideo() const override { return false; }
};

TEST_F(Specular, ThePicturesRunFromOneAtTheRimToFullAtTheCentre) {
    for (s32 i = 0; i < NUM_PHONG_TEXTURES; ++i) {
        ASSERT_NE(PhongTextures[i], nullptr);
        RwRaster* r = RwTextureGetRaster(PhongTextures[i]);
        EXPECT_EQ(RwTextureGetFilterMode(PhongTextures[i]), rwFILTERLINEAR);
        EXPECT_EQ(RwTextureGetAddressingU(PhongTextures[i]), rwTEXTUREADDRESSWRAP);
        const std::vector<RwUInt8> px = kittest::read_raster(r);
        ASSERT_EQ(px.size(), size_t(PHONG_SIZE * PHONG_SIZE * 4));
        // Pixels take four bytes, so the index is scaled by 4, and the lambda returns the first
        // byte. The loop below checks that the second and third bytes match it.
        auto at = [&](int x, int y) { return int(px[size_t(y * PHONG_SIZE + x) * 4]); };
        EXPECT_EQ(at(0, 0), 1);
        EXPECT_EQ(at(127, 127), 1);
        // The exact centre lies between pixels 63 and 64. Here u = -1/127 and v = 1/127, so d is
        // about 0.9999 and the value still truncates to 254, plus 1.
        EXPECT_EQ(at(63, 64), 255) << i;
        int darkest = 255, mismatches = 0;
        for (int y = 0; y < PHONG_SIZE; ++y)
            for (int x = 0; x < PHONG_SIZE; ++x) {
                // Pixel 0 maps to -1 and pixel 127 to +1, so the circle touches the edges of the
                // picture and its corners lie outside it.
                const double u = 2.0 * x / 127 - 1, v = 2.0 * y / 127 - 1;
                // Outside the unit circle the expression turns negative. Without the clamp, pow
                // with a fractional exponent would give NaN there.
                const double d = std::max(0.0, 1 - u * u - v * v);
                // The result runs from 1 to 255: d = 0 gives int(0) + 1 = 1, and d = 1 gives
                // int(254.99) + 1 = 255.
                const int want =
                    std::min(255, int(254.99 * std::pow(d, 0.5 * phong_coefficients[i])) + 1);
                const RwUInt8* p = &px[size_t(y * PHONG_SIZE + x) * 4];
                darkest = std::min(darkest, int(p[0]));
                // float against double may differ by one at a truncation edge
                if (std::abs(p[0] - want) > 1 || p[1] != p[0] || p[2] != p[0]) ++mismatches;
            }
        // This is exact because the tolerance above would also let a 0 or a 2 through at the rim.
        EXPECT_EQ(darkest, 1);
        EXPECT_EQ(mismatches, 0) << i;
    }
    EXPECT_NE(Image, nullptr);
}

TEST_F(Specular, ShininessChoosesThePictureAndZeroClearsTheSpecularCoefficient) {
    // Both limits belong to the picture above them: 17.49 still picks picture 0 and 17.5 picks 1,
    // just as 32.49 picks 1 and 32.5 picks 2. Zero shares picture 0 with 10 but loses its specular
    // coefficient.
    const struct {
        f32 shininess;
        s32 index;
        f32 specular;
    } cases[] = {{0.0f, 0, 0.0f},    {10.0f, 0, 0.75f}, {17.49f, 0, 0.75f}, {17.5f, 1, 0.75f},
                 {32.49f, 1, 0.75f}, {32.5f, 2, 0.75f}, {40.0f, 2, 0.75f}};
    RwTexture* t = Texture(1, 1, {{255, 255, 255, 255}});
    // The light must exist before the clumps are set up, because the set-up copies this global
    // into each material's data.
    specular_light = RpLightCreate(rpLIGHTDIRECTIONAL);
    for (const auto& c : cases) {
        RpClump* clump = Clump(mattest::textured_quad(t));
        RpMaterial* m = mattest::first_material(clump);
        // The order is ambient, specular, diffuse, so 0.75 is the coefficient that a shininess of
        // zero must clear and 0.5 the one that must survive.
        RwSurfaceProperties sp = {0.5f, 0.75f, 0.25f};
        RpMaterialSetSurfaceProperties(m, &sp);
        // Shininess is written before the set-up, which reads it once to choose the picture.
        QXMATERIALDATA(m)->shininess = c.shininess;
        specskin_initialize_clump(clump);
        const SpecularMaterialData* s = SpecularGetMaterialData(m);
        EXPECT_EQ(s->texture, PhongTextures[c.index]) << c.shininess;
        EXPECT_EQ(s->light, specular_light);
        EXPECT_EQ(RpMaterialGetSurfaceProperties(m)->specular, c.specular) << c.shininess;
        EXPECT_EQ(RpMaterialGetSurfaceProperties(m)->ambient, 0.5f);
        EXPECT_EQ(RpAtomicGetPipeline(kittest::first_atomic(clump)), SpecSkinAtomicPipeline);
        // The call reaches the same material record that s points at, so the flag can be read
        // without fetching the record again.
        specskin_force_clipping_clump(clump, 1);
        EXPECT_EQ(s->clipping, 1u);
    }
    RpLightDestroy(specular_light);
    // The global would otherwise keep pointing at a destroyed light, and a later test that sets up
    // a clump would copy it.
    specular_light = nullptr;
}

// The first swap keeps the original picture until a restore. If a second swap saved the current
// one again, ice would take the place of the original and the restore would bring back ice.
TEST_F(Specular, ASecondSwapIsIgnoredAndOneRestoreBringsBackTheFirst) {
    RwTexture* t = Texture(1, 1, {{255, 255, 255, 255}});
    RwTexture* ice = Texture(1, 1, {{0, 0, 255, 255}});
    RwTexture* char_ = Texture(1, 1, {{40, 20, 0, 255}});
    RpClump* clump = Clump(mattest::textured_quad(t));
    RpMaterial* m = mattest::first_material(clump);
    RpAtomic* a = kittest::first_atomic(clump);
    SpecularMaterialData* s = SpecularGetMaterialData(m);
    // Never set up: nothing happens.
    swap_specular_texture_atomic_callback(a, ice);
    EXPECT_EQ(s->texture, nullptr);
    EXPECT_EQ(s->savedTexture, nullptr);

    specular_light = RpLightCreate(rpLIGHTDIRECTIONAL);
    // A shininess of 25 lies between the limits 17.5 and 32.5 and so selects picture 1, which
    // tells a true restore from a fallback to picture 0.
    QXMATERIALDATA(m)->shininess = 25.0f;
    const RwSurfaceProperties sp = {0.5f, 0.25f, 0.75f};
    RpMaterialSetSurfaceProperties(m, &sp);
    specskin_initialize_clump(clump);
    // savedTexture is still null here, so a restore that copied it blindly would wipe the picture.
    restore_specular_texture_atomic_callback(a, nullptr); // without a swap: nothing
    EXPECT_EQ(s->texture, PhongTextures[1]);
    swap_specular_texture_atomic_callback(a, ice);
    swap_specular_texture_atomic_callback(a, char_);
    EXPECT_EQ(s->texture, ice);
    // While swapped, the material shines at full strength whatever its own coefficient. That is
    // why the restore has to bring back 0.25 as well as the picture.
    EXPECT_EQ(RpMaterialGetSurfaceProperties(m)->specular, 1.0f);
    restore_specular_texture_atomic_callback(a, nullptr);
    EXPECT_EQ(s->texture, PhongTextures[1]);
    EXPECT_EQ(s->savedTexture, nullptr);
    EXPECT_EQ(RpMaterialGetSurfaceProperties(m)->specular, 0.25f);
    EXPECT_EQ(RpMaterialGetSurfaceProperties(m)->diffuse, 0.75f);
    RpLightDestroy(specular_light);
    specular_light = nullptr;
}

TEST_F(Specular, TheHighlightAxisIsTheHalfVectorAndAVerticalOneStaysFinite) {
    RpMaterial* m = RpMaterialCreate();
    SpecularMaterialData* s = SpecularGetMaterialData(m);
    RpLight* light = RpLightCreate(rpLIGHTDIRECTIONAL);
    RwFrame* lf = RwFrameCreate();
    RpLightSetFrame(light, lf);
    RwFrame* cf = RwFrameCreate();
    s->light = light;
    s->cameraFrame = cf;
    // Turns a frame towards a direction with right = up x at and then up = at x right. For at =
    // (0, 0, 1) that gives right = (1, 0, 0) and up = (0, 1, 0). Nothing is normalised, so the
    // basis is only orthonormal for unit directions along an axis, as in the table below.
    auto aim = [](RwFrame* f, RwV3d at) {
        RwMatrix* mt = RwFrameGetMatrix(f);
        // With a nearly vertical direction the usual up vector would be parallel to it and the
        // cross product would vanish, so the x axis stands in.
        const RwV3d up = std::fabs(at.y) > 0.9f ? RwV3d{1, 0, 0} : RwV3d{0, 1, 0};
        mt->at = at;
        mt->right = {up.y * at.z - up.z * at.y, up.z * at.x - up.x * at.z,
                     up.x * at.y - up.y * at.x};
        mt->up = {at.y * mt->right.z - at.z * mt->right.y, at.z * mt->right.x - at.x * mt->right.z,
                  at.x * mt->right.y - at.y * mt->right.x};
        // The fields were written directly. RwMatrixUpdate drops what the matrix remembers about
        // its old contents, and RwFrameUpdateObjects marks the frame so that its world matrix is
        // worked out again.
        RwMatrixUpdate(mt);
        RwFrameUpdateObjects(f);
    };
    // Each half vector is the normalised sum of the two directions: (0, 0, 1) + (1, 0, 0) has
    // length 1.41421, which gives 0.70710678 on x and z. Opposite directions sum to zero and need
    // the special treatment noted beside them.
    const struct {
        RwV3d light, camera, half;
    } cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0.70710678f, 0, 0.70710678f}},
        {{0, 0, 1}, {0, 0, -1}, {0, 0, 1}},   // opposite: the view is reflected onto the light
        {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}}, // both straight down: a vertical half vector
        {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        aim(lf, c.light);
        aim(cf, c.camera);
        // The function reads the light and camera frame from the material's data and leaves its
        // result in the global SpecularMatrix, so each call overwrites the last one.
        SpecularMaterialCalcMatrix(m);
        const RwMatrix& sm = SpecularMatrix;
        EXPECT_NEAR(sm.at.x, c.half.x, 1e-5f);
        EXPECT_NEAR(sm.at.y, c.half.y, 1e-5f);
        EXPECT_NEAR(sm.at.z, c.half.z, 1e-5f);
        // Squared lengths show a collapsed axis as 0, and a NaN fails the comparison too. Either
        // could come from crossing a vertical half vector with a vertical up.
        const RwReal rr =
            sm.right.x * sm.right.x + sm.right.y * sm.right.y + sm.right.z * sm.right.z;
        const RwReal uu = sm.up.x * sm.up.x + sm.up.y * sm.up.y + sm.up.z * sm.up.z;
        const RwReal ra = sm.right.x * sm.at.x + sm.right.y * sm.at.y + sm.right.z * sm.at.z;
        EXPECT_NEAR(rr, 1.0f, 1e-5f) << c.half.y;
        EXPECT_NEAR(uu, 1.0f, 1e-5f) << c.half.y;
        EXPECT_NEAR(ra, 0.0f, 1e-5f);
    }
    // The light goes before its frame, since it is still attached to lf.
    RpLightDestroy(light);
    RwFrameDestroy(lf);
    RwFrameDestroy(cf);
    RpMaterialDestroy(m);
}

TEST_F(Specular, TheStreamFlagIsBigEndianAndAMissingTextureChunkIsRefused) {
    RwTexture* t = Texture(1, 1, {{1, 2, 3, 255}});
    RwTextureSetName(t, "shine");
    RpMaterial* m = RpMaterialCreate();
    // Without a texture the extension is just its four-byte flag.
    EXPECT_EQ(SpecularMaterialStreamGetSize(m, SpecularMaterialOffset, 0), 4);
    SpecularGetMaterialData(m)->texture = t;
    // With a texture, the flag is followed by a texture chunk: 4 bytes of flag and 12 of chunk
    // header come on top of the texture's own size.
    EXPECT_EQ(SpecularMaterialStreamGetSize(m, SpecularMaterialOffset, 0),
              RwInt32(RwTextureStreamGetSize(t) + 16));
    RwMemory mem = {nullptr, 0};
    // A memory stream opened for writing from an empty block allocates its own buffer. Closing it
    // hands the buffer and length back through mem, and the test must release it with RwFree.
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &mem);
    SpecularMaterialStreamWrite(w, 0, m, SpecularMaterialOffset, 0);
    RwStreamClose(w, &mem);
    ASSERT_GE(mem.length, 4u);
    // The value 1 is stored as 00 00 00 01, so the only set byte is the last one on any host.
    EXPECT_EQ(mem.start[0] | mem.start[1] | mem.start[2], 0);
    EXPECT_EQ(mem.start[3], 1);
    // The chunk carries the texture's name. Having t in the current dictionary lets the reader
    // find this very texture, which the pointer comparison below relies on.
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), t);
    RpMaterial* back = RpMaterialCreate();
    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    EXPECT_NE(SpecularMaterialStreamRead(r, RwInt32(mem.length), back, SpecularMaterialOffset, 0),
              nullptr);
    RwStreamClose(r, &mem);
    EXPECT_EQ(SpecularGetMaterialData(back)->texture, t);
    RwTextureDestroy(t); // the reader's reference
    RwTexDictionaryRemoveTexture(t);

    // Any nonzero flag counts; a set flag with nothing after it refuses the material.
    RwUInt8 bytes[4] = {0x10, 0, 0, 0};
    RwMemory flag = {bytes, 4};
    r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &flag);
    EXPECT_EQ(SpecularMaterialStreamRead(r, 4, back, SpecularMaterialOffset, 0), nullptr);
    RwStreamClose(r, &flag);
    // Here the flag itself is cut short. The read must fail even though both bytes are zero,
    // because a partial flag is not the same as "no texture".
    RwUInt8 two[2] = {0, 0};
    RwMemory short_ = {two, 2};
    r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &short_);
    EXPECT_EQ(SpecularMaterialStreamRead(r, 2, back, SpecularMaterialOffset, 0), nullptr);
    RwStreamClose(r, &short_);
    RwFree(mem.start);
    RpMaterialDestroy(back);
    RpMaterialDestroy(m);
}

// Adds what drawing needs: a world with one directional and one ambient light, and the globals
// Camera and specular_light. A test must call specskin_initialize_clump after this set-up, since
// that is when the light is copied into the materials.
class SpecularDraw : public mattest::MaterialScene {
  protected:
    void SetUp() override {
        mattest::MaterialScene::SetUp();
        light_ = AddLight(rpLIGHTDIRECTIONAL, 0.8f, {0, 0, 1});
        AddLight(rpLIGHTAMBIENT, 0.2f, {0, 0, 1});
        Camera = scene_.camera;
        specular_light = light_;
    }
    // The globals are cleared before the base fixture takes the scene apart, so they never point
    // at destroyed objects.
    void TearDown() override {
        specular_light = nullptr;
        Camera = nullptr;
        mattest::MaterialScene::TearDown();
    }
    // Makes a light of equal red, green and blue, so colour differences in the pictures come from
    // the textures. The frame is filled in and updated before it is attached, and the light only
    // affects drawing once it is in the world.
    RpLight* AddLight(RwInt32 type, RwReal level, RwV3d at) {
        RpLight* l = RpLightCreate(type);
        const RwRGBAReal c = {level, level, level, 1};
        RpLightSetColor(l, &c);
        RwFrame* f = RwFrameCreate();
        RwFrameGetMatrix(f)->at = at;
        RwFrameGetMatrix(f)->right = {-1, 0, 0};
        RwMatrixUpdate(RwFrameGetMatrix(f));
        RwFrameUpdateObjects(f);
        RpLightSetFrame(l, f);
        RpWorldAddLight(scene_.world, l);
        return l;
    }
    RpLight* light_ = nullptr;
};

TEST_F(SpecularDraw, TheHighlightAddsToTheLitTextureAndASwapRestoredDrawsAsBefore) {
    RwTexture* grey = Texture(2, 2, {{100, 100, 100, 255}, {60, 60, 60, 255}});
    RwTexture* ice = Texture(1, 1, {{0, 0, 255, 255}});
    RwTexture* char_ = Texture(1, 1, {{255, 0, 0, 255}});
    RpClump* clump =
        Clump(mattest::textured_quad(grey, false, rpGEOMETRYNORMALS | rpGEOMETRYLIGHT));
    RpMaterial* m = mattest::first_material(clump);
    RpAtomic* a = kittest::first_atomic(clump);
    QXMATERIALDATA(m)->shininess = 0.0f;
    specskin_initialize_clump(clump);
    const std::vector<RwUInt8> dull = Render(clump);
    // Setting up with zero shininess cleared the specular coefficient, so it is put back before
    // the second set-up. Otherwise the shiny picture would equal the dull one.
    const RwSurfaceProperties sp = {1.0f, 0.5f, 1.0f};
    RpMaterialSetSurfaceProperties(m, &sp);
    QXMATERIALDATA(m)->shininess = 40.0f;
    specskin_initialize_clump(clump);
    const std::vector<RwUInt8> shiny = Render(clump);
    // The quad faces the half vector: the highlight's centre over all of it adds light.
    const Rgba d = mattest::At(dull, 32, 32), s = mattest::At(shiny, 32, 32);
    EXPECT_GT(d.r, 20);
    EXPECT_GT(s.r, d.r + 40) << d.r << " " << s.r;
    // The quad does not reach this corner, so the added highlight must leave the black background
    // alone.
    EXPECT_EQ(mattest::At(shiny, 2, 2).r, 0);

    swap_specular_texture_atomic_callback(a, ice);
    swap_specular_texture_atomic_callback(a, char_);
    const std::vector<RwUInt8> frozen = Render(clump);
    // Grey adds equally to red and blue, so an excess of blue can only come from the ice
    // highlight. The charred one would push red up instead.
    const Rgba f = mattest::At(frozen, 32, 32);
    EXPECT_GT(f.b, f.r + 40) << f.r << " " << f.b; // the ice highlight, not the charred one
    restore_specular_texture_atomic_callback(a, nullptr);
    // Compares the whole picture, so a coefficient or texture only partly restored would show up.
    EXPECT_EQ(Render(clump), shiny);
}

// A material's depth offset moves it behind (positive) or in front of (negative) a coplanar
// surface drawn before it; no offset or no game material record leaves it where it is.
TEST_F(SpecularDraw, DepthOffsetsOfGameMaterialsMoveMeshesInDepthOnly) {
    RwTexture* red = Texture(1, 1, {{255, 0, 0, 255}});
    RwTexture* green = Texture(1, 1, {{0, 255, 0, 255}});
    RpClump* under = Clump(mattest::textured_quad(red));
    RpClump* over = Clump(mattest::textured_quad(green));
    // Both quads go through the same pipeline, so with no offset their depths are equal and only
    // the drawing order decides.
    for (RpClump* c : {under, over})
        specskin_initialize_clump(c);
    qxmaterial record{};
    RpMaterial* m = mattest::first_material(over);
    // Green is drawn second and wins a tie in depth. An offset of only 0.001 is enough to lose it,
    // while a negative one keeps green in front.
    const struct {
        bool has_record;
        f32 offset;
        bool green_wins;
    } cases[] = {{false, 0, true},
                 {true, 0.0f, true},
                 {true, 0.1f, false},
                 {true, -0.1f, true},
                 {true, 0.001f, false}};
    for (const auto& c : cases) {
        record.depth_offset = c.offset;
        QXMATERIALDATA(m)->qxmat = c.has_record ? &record : nullptr;
        const RwRGBA bg = {0, 0, 0, 255};
        // Depth is cleared for every case as well as colour, or the depths of the previous case
        // would decide this one.
        RwCameraClear(scene_.camera, &bg, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(scene_.camera);
        RpClumpRender(under);
        RpClumpRender(over);
        RwCameraEndUpdate(scene_.camera);
        RwGameCubeCameraTextureFlush(scene_.target, TRUE);
        const Rgba p = mattest::At(kittest::read_raster(scene_.target), 32, 32);
        EXPECT_EQ(p.g > p.r, c.green_wins) << c.offset << ": " << p.r << ", " << p.g;
        // The viewport is back as it was for what follows.
        f32 vp[6];
        GXGetViewportv(vp);
        EXPECT_EQ(vp[4], 0.0f);
        EXPECT_EQ(vp[5], 1.0f);
    }
    // The record lives on this test's stack while the clump outlasts it until the fixture is torn
    // down, so the pointer must go first.
    QXMATERIALDATA(m)->qxmat = nullptr;
}

} // namespace
