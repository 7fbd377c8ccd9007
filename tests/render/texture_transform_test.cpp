// Texture transforms: the material data, its stream, the conversion of material effects, the
// scroll process, and headless pictures of the single- and dual-pass callbacks.
#include "render/RpMatTexTransform.h"
#include "render/uvscrollgcn.h"

#include "kernel/main.h"
#include "platform/kit3d/StreamFormat.h"
#include "tests/render/MaterialScene.h"

#include <cmath>
#include <map>

namespace {

using mattest::Rgba;

RwMatrix made_identity() {
    RwMatrix m;
    RwMatrixSetIdentity(&m);
    // Sets by hand the flags that the tests compare against: together they are 0x20003, and 0x3 is
    // what remains when the identity bit is gone.
    m.flags = rwMATRIXINTERNALIDENTITY | rwMATRIXTYPEORTHONORMAL;
    return m;
}

TEST(UvScroll, OffsetsWrapStrictlyInsideOneWithTheirSign) {
    struct Case {
        f32 speed, game_speed;
        // The third row steps by 0.5 x 1.2 = 0.6: 0.6, then 1.2 wraps to 0.2, then 0.8, then 1.4
        // wraps to 0.4. The last row steps by more than one whole turn, and 2.5 must still wrap to
        // 0.5 in a single tick.
        std::vector<f32> pos; // after each tick
    } cases[] = {
        {0.25f, 1.0f, {0.25f, 0.5f, 0.75f, 0.0f, 0.25f}},
        {-0.25f, 1.0f, {-0.25f, -0.5f, -0.75f, -0.0f, -0.25f}},
        {0.5f, 1.2f, {0.6f, 0.2f, 0.8f, 0.4f}},
        {2.5f, 1.0f, {0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        game_speed = c.game_speed;
        RwMatrix m = made_identity();
        for (size_t i = 0; i < c.pos.size(); ++i) {
            // The y speed is the negative of x, so one matrix checks both directions of the same
            // sequence at once.
            add_offset_to_uv_matrix(&m, c.speed, -c.speed);
            EXPECT_NEAR(m.pos.x, c.pos[i], 1e-6f) << c.speed << " tick " << i;
            EXPECT_NEAR(m.pos.y, -c.pos[i], 1e-6f);
            // The comparison above takes 0.0 and -0.0 as equal, so the sign is checked apart.
            // Going down from -0.75 by 0.25 reaches -1, which must wrap to -0.0 and keep the
            // direction.
            EXPECT_EQ(std::signbit(m.pos.x), std::signbit(c.pos[i])) << c.speed << " tick " << i;
        }
    }
    // game_speed is global, so it goes back to 1 for the tests that run afterwards.
    game_speed = 1.0f;
}

class TexTransform : public mattest::MaterialScene {
  protected:
    // These tests look at material data, pipelines and processes and draw nothing, so they run
    // without opening the video.
    bool NeedsVideo() const override { return false; }
};

TEST_F(TexTransform, MadeMaterialsAreIdentityAndSettersMarkMovedMatrices) {
    RpMaterial* m = RpMaterialCreate();
    const RpMatTexTransformData* t = RpMatTexTransformGetData(m);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t) % 16, 0u);
    EXPECT_EQ(t->type, rpTEXTRANSFORMNONE);
    EXPECT_EQ(t->firstPass.flags, 0x20003u);
    EXPECT_EQ(t->secondPass.flags, 0x20003u);
    // 5 and 6 are source alpha and inverse source alpha: a new material would mix its second
    // texture over the first by alpha.
    EXPECT_EQ(t->dualSrcBlend, 5u);
    EXPECT_EQ(t->dualDstBlend, 6u);
    RwMatrix near = made_identity();
    near.pos.x = 0.001f; // error 1e-6: still the identity
    // The error is the squared distance, 0.001 x 0.001 = 1e-6. The move of 0.01 below gives 1e-4,
    // which is too much to count as the identity.
    RpMatTexTransformSetMatrix(m, &near);
    EXPECT_EQ(t->firstPass.flags & rwMATRIXINTERNALIDENTITY, rwMATRIXINTERNALIDENTITY);
    RwMatrix moved = made_identity();
    moved.pos.y = 0.01f;
    RpMatTexTransformSetDualPassMatrix(m, &moved);
    // The matrix passed in still carried the identity flag, so the setter has to work out the flag
    // from the values. The two orthonormal bits stay.
    EXPECT_EQ(t->secondPass.flags, 0x3u);
    EXPECT_EQ(t->secondPass.pos.y, 0.01f);
    // Only the blend modes or a second texture make a material dual-pass.
    RpMatTexTransformSetupMaterial(m, rpTEXTRANSFORMSINGLEPASS);
    // A null texture leaves the type as it is, whereas the blend modes set next raise it to dual
    // pass.
    RpMatTexTransformSetDualTexture(m, nullptr);
    EXPECT_EQ(t->type, rpTEXTRANSFORMSINGLEPASS);
    RpMatTexTransformSetDualBlendModes(m, 2, 2);
    EXPECT_EQ(t->type, rpTEXTRANSFORMDUALPASS);
    RpMaterialDestroy(m);
}

// A cloned material is drawn as its source was: type, matrices, second texture and blend modes.
TEST_F(TexTransform, ClonedMaterialsKeepTheirTypeMatricesTextureAndBlendModes) {
    RwTexture* dual = Texture(1, 1, {{9, 9, 9, 255}});
    RwMatrix moved = made_identity();
    moved.pos.x = 0.5f;
    for (RwUInt32 type : {rpTEXTRANSFORMNONE, rpTEXTRANSFORMSINGLEPASS, rpTEXTRANSFORMDUALPASS}) {
        RpMaterial* m = RpMaterialCreate();
        RpMatTexTransformSetupMaterial(m, type);
        RpMatTexTransformSetMatrix(m, &moved);
        RpMatTexTransformSetDualPassMatrix(m, &moved);
        // The texture and blend setters would turn the other two types into dual pass, so they are
        // called for this type alone.
        if (type == rpTEXTRANSFORMDUALPASS) {
            RpMatTexTransformSetDualBlendModes(m, 2, 2);
            RpMatTexTransformSetDualTexture(m, dual);
        }
        // Read after the source material took its reference, so the check further down measures
        // what the clone adds: one for a dual texture and none otherwise.
        const RwInt32 refs = dual->refCount;
        RpMaterial* c = RpMaterialClone(m);
        const RpMatTexTransformData* t = RpMatTexTransformGetData(c);
        EXPECT_EQ(t->type, type);
        EXPECT_EQ(t->firstPass.pos.x, 0.5f) << type;
        // The second matrix is copied even for types that do not use it, and it arrives marked as
        // moved.
        EXPECT_EQ(t->secondPass.flags, 0x3u) << type;
        EXPECT_EQ(t->dualTexture, type == rpTEXTRANSFORMDUALPASS ? dual : nullptr);
        EXPECT_EQ(t->dualSrcBlend, type == rpTEXTRANSFORMDUALPASS ? 2u : 5u);
        EXPECT_EQ(dual->refCount, refs + (type == rpTEXTRANSFORMDUALPASS ? 1 : 0));
        RpMaterialDestroy(c);
        RpMaterialDestroy(m);
    }
}

// Writes the material extension through the kit's material stream and reads it back.
RpMaterial* round_trip(RpMaterial* m, RwUInt32* extSize) {
    *extSize = RwUInt32(MatTexMaterialStreamGetSize(m, rpExtensionOffset, 0));
    // The memory stream starts without a buffer and allocates one while it writes. Closing the
    // stream puts the buffer's address and size into mem for the reader.
    RwMemory mem = {nullptr, 0};
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, &mem);
    RpMaterialStreamWrite(m, w);
    RwStreamClose(w, &mem);
    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RpMaterial* back = RpMaterialStreamRead(r);
    RwStreamClose(r, &mem);
    // The buffer belongs to this function once the writer is closed and can go when the reader is
    // done. The returned material belongs to the caller.
    RwFree(mem.start);
    return back;
}

TEST_F(TexTransform, TheMaterialExtensionReadsBackAsDualPassAndAShortOneIsRefused) {
    RwTexture* dual = Texture(1, 1, {{1, 2, 3, 255}});
    RwTextureSetName(dual, "second");
    // The stream stores the second texture by name, so the reader has to find it in the current
    // dictionary to return this same texture.
    RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), dual);
    RwMatrix moved = made_identity();
    moved.pos = {0.25f, -0.5f, 0};
    for (bool withTexture : {false, true}) {
        RpMaterial* m = RpMaterialCreate();
        RpMatTexTransformSetupMaterial(m, rpTEXTRANSFORMSINGLEPASS);
        RpMatTexTransformSetDualPassMatrix(m, &moved);
        if (withTexture) RpMatTexTransformSetDualTexture(m, dual);
        // The field is written directly because the blend setter would change the type. The type
        // is then put back, as setting the texture can have raised it to dual pass.
        RpMatTexTransformGetData(m)->dualSrcBlend = 1;
        RpMatTexTransformGetData(m)->type = rpTEXTRANSFORMSINGLEPASS;
        RwUInt32 size = 0;
        RpMaterial* back = round_trip(m, &size);
        // The 12 bytes between 144 and 156 are the header of the texture's chunk, which is written
        // when there is a second texture.
        EXPECT_EQ(size, withTexture ? 156 + RwTextureStreamGetSize(dual) : 144u);
        ASSERT_NE(back, nullptr);
        const RpMatTexTransformData* t = RpMatTexTransformGetData(back);
        // Reading the blend modes selects the dual pass; the model conversion sets the final type.
        EXPECT_EQ(t->type, rpTEXTRANSFORMDUALPASS);
        // Source mode 1 was set before writing, while 6 is the default that was never changed, so
        // both a set and an untouched value are seen to come back.
        EXPECT_EQ(t->dualSrcBlend, 1u);
        EXPECT_EQ(t->dualDstBlend, 6u);
        EXPECT_EQ(t->firstPass.flags, 0x20003u);
        EXPECT_EQ(t->secondPass.flags, 0x3u);
        EXPECT_EQ(t->secondPass.pos.y, -0.5f);
        EXPECT_EQ(t->dualTexture, withTexture ? dual : nullptr);
        EXPECT_EQ(RpMaterialGetPipeline(back), TexTransPipes[1]);
        // Destroying a material gives no reference back: the section's unload frees its textures.
        RpMatTexTransformSetDualTexture(back, nullptr);
        RpMatTexTransformSetDualTexture(m, nullptr);
        RpMaterialDestroy(back);
        RpMaterialDestroy(m);
    }
    EXPECT_EQ(dual->refCount, 1); // the reader's reference is not left behind
    // Takes the name out again, so that a later lookup in this dictionary does not find the
    // texture.
    RwTexDictionaryRemoveTexture(dual);

    RwUInt8 bytes[100] = {1};
    RwMemory mem = {bytes, sizeof bytes};
    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RpMaterial* m = RpMaterialCreate();
    // The section claims 100 bytes, less than the 144 that the extension takes without a texture,
    // and the reader must return null for it.
    EXPECT_EQ(MatTexMaterialStreamRead(r, 100, m, rpExtensionOffset, 0), nullptr);
    RwStreamClose(r, &mem);
    RpMaterialDestroy(m);
}

TEST_F(TexTransform, ModelConversionAndTypesChooseThePipelines) {
    RwTexture* own = Texture(1, 1, {{1, 1, 1, 255}});
    RwTexture* second = Texture(1, 1, {{2, 2, 2, 255}});
    RpGeometry* g = mattest::textured_quad(own);
    RpMaterial* plain = g->matList.materials[0];
    RpMaterial* dual = RpMaterialCreate();
    RpMatFXMaterialSetEffects(dual, rpMATFXEFFECTDUAL);
    RpMatFXMaterialSetupDualTexture(dual, second, rwBLENDSRCALPHA, rwBLENDONE);
    _rpMaterialListAppendMaterial(&g->matList, dual);
    RpMaterialDestroy(dual);
    // The list keeps the material after the creating reference is dropped, and the pointer is
    // taken again from its owner.
    dual = g->matList.materials[1];
    RpClump* fx = Clump(g);
    RpAtomic* a = kittest::first_atomic(fx);
    // Effects are enabled on this atomic and not on the one in the other clump. The conversion
    // goes by that mark, so the other clump keeps its null pipeline and its type of none.
    RpMatFXAtomicEnableEffects(a);
    RpClump* other = Clump(mattest::textured_quad(own));

    switch_clump_from_matfx_to_uvscroll(fx);
    switch_clump_from_matfx_to_uvscroll(other);
    EXPECT_EQ(RpAtomicGetPipeline(a), _RpTexTransAtomicPipe);
    // This material has no effect of its own but sits on a marked atomic, so it becomes single
    // pass next to the dual one.
    EXPECT_EQ(RpMatTexTransformGetType(plain), rpTEXTRANSFORMSINGLEPASS);
    EXPECT_EQ(RpMatTexTransformGetType(dual), rpTEXTRANSFORMDUALPASS);
    EXPECT_EQ(RpMatTexTransformGetDualTexture(dual), second);
    RwUInt32 src = 0, dst = 0;
    RpMatTexTransformGetDualBlendModes(dual, &src, &dst);
    // The blend modes set for the material effect carry over: 5 is source alpha and 2 is one.
    EXPECT_EQ(src, 5u);
    EXPECT_EQ(dst, 2u);
    EXPECT_EQ(RpAtomicGetPipeline(kittest::first_atomic(other)), nullptr);
    EXPECT_EQ(RpMatTexTransformGetType(mattest::first_material(other)), rpTEXTRANSFORMNONE);

    // Swapping the callbacks in and back out again.
    const struct {
        // The order of the rows matters. Type 7 is outside the known types: it is stored and
        // clears the atomic's pipeline, but leaves the material's pipeline as the row for type 2
        // set it.
        RwUInt32 type;
        RxPipeline* atomic;
        RxPipeline* material;
    } cases[] = {{3, _RpTexTransAtomicSkinPipe, TexTransPipes[3]},
                 {0, nullptr, nullptr},
                 {2, _RpTexTransAtomicPipe, TexTransPipes[2]},
                 {7, nullptr, TexTransPipes[2]}};
    for (const auto& c : cases) {
        RpAtomicSetTexTransformType(a, c.type);
        EXPECT_EQ(RpAtomicGetPipeline(a), c.atomic) << c.type;
        EXPECT_EQ(RpMaterialGetPipeline(plain), c.material) << c.type;
        EXPECT_EQ(RpMatTexTransformGetType(plain), c.type);
    }
    // The comparisons above would also hold if both sides were null, so the pipeline is checked to
    // exist.
    EXPECT_NE(_RpTexTransAtomicPipe, nullptr);
    // Types 1 and 2 share one pipeline, so comparing material pipelines cannot tell them apart.
    // The stored type does.
    EXPECT_EQ(TexTransPipes[1], TexTransPipes[2]);
}

// An atomic marked for material effects none of whose materials has one goes back to the
// kit's default pipeline when its extension is read.
TEST_F(TexTransform, TheAtomicExtensionDropsAnEffectsPipelineWithoutEffects) {
    RwTexture* own = Texture(1, 1, {{1, 1, 1, 255}});
    RpClump* c = Clump(mattest::textured_quad(own));
    RpAtomic* a = kittest::first_atomic(c);
    RpClump* d = Clump(mattest::textured_quad(own));
    RpAtomic* b = kittest::first_atomic(d);
    // The two clumps differ in this one material effect. Both atomics are enabled alike and read
    // the same four bytes, so the different results below come from the materials.
    RpMatFXMaterialSetEffects(mattest::first_material(d), rpMATFXEFFECTDUAL);
    for (RpAtomic* x : {a, b}) {
        RpMatFXAtomicEnableEffects(x);
        ASSERT_NE(RpAtomicGetPipeline(x), nullptr);
        RwUInt8 word[4] = {0x78, 0x56, 0x34, 0x12};
        RwMemory mem = {word, 4};
        RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
        EXPECT_NE(MatTexAtomicStreamRead(r, 4, x, 0, 0), nullptr);
        RwStreamClose(r, &mem);
    }
    EXPECT_EQ(RpAtomicGetPipeline(a), nullptr);
    EXPECT_NE(RpAtomicGetPipeline(b), nullptr);
    EXPECT_EQ(MatTexAtomicStreamGetSize(a, 0, 0), 4);
}

TEST_F(TexTransform, AScrollWithNoSpeedStillConvertsAndEndsWithItsObject) {
    RwTexture* own = Texture(1, 1, {{1, 1, 1, 255}});
    RpClump* c = Clump(mattest::textured_quad(own));
    // This number is what the scroll looks for in the object: 3 finds the atomic, while 9 matches
    // nothing and gives null.
    QXSOBJDATA(kittest::first_atomic(c))->word = 3;
    qxobj* obj = get_qxobj(0x77, c);
    ASSERT_NE(obj, nullptr);
    QXOBJDATA(c)->obj = obj;
    clumps_.clear(); // the object owns the clump now
    EXPECT_EQ(start_sobj_uv_scroll(obj, 9, 0.1f, 0, 0, 0), nullptr); // no such part
    EXPECT_EQ(start_sobj_uv_scroll(nullptr, 3, 0.1f, 0, 0, 0), nullptr);
    uv_scroll_data* d = start_sobj_uv_scroll(obj, 3, 0, 0, 0, 0);
    ASSERT_NE(d, nullptr);
    // No speed means that neither pass has its flag, yet the atomic still gets the scrolling
    // pipeline and the process is still started.
    EXPECT_EQ(d->flags, 0u);
    EXPECT_EQ(d->atomic, kittest::first_atomic(c));
    EXPECT_EQ(RpAtomicGetPipeline(d->atomic), _RpTexTransAtomicPipe);
    EXPECT_NE(find_qxproc_pid(PID_UV_SCROLL), nullptr);
    for (int i = 0; i < 3; ++i)
        qxproc_dispatch();
    // Three ticks of speed 0 leave the matrix a marked identity.
    EXPECT_EQ(RpMatTexTransformGetMatrix(mattest::first_material(c))->flags, 0x20003u);
    destroy_qxobj(obj);
    // Destroying the object does not have to end the process at once. It gets one dispatch to
    // notice and is looked for after that.
    qxproc_dispatch();
    EXPECT_EQ(find_qxproc_pid(PID_UV_SCROLL), nullptr);
}

// --- Pictures ---

class TexTransformDraw : public mattest::MaterialScene {};

// Inside the quad (pixels 16..47 each way) the picture must be `expected(x, y)` and black
// outside, each colour channel within 1.
template <class F>
void expect_picture(const std::vector<RwUInt8>& px, F expected, const char* what) {
    int bad = 0;
    for (int y = 0; y < mattest::kSize; ++y)
        for (int x = 0; x < mattest::kSize; ++x) {
            const bool inside = x >= 16 && x < 48 && y >= 16 && y < 48;
            const Rgba want = inside ? expected(x, y) : Rgba{0, 0, 0, 255};
            const ::testing::AssertionResult ok = mattest::Near(mattest::At(px, x, y), want, 1);
            // The count goes up for each wrong pixel, but just the first four are described, so a
            // picture that is wrong all over does not flood the output.
            if (!ok && bad++ < 4)
                ADD_FAILURE() << what << " at " << x << ", " << y << ": " << ok.message();
        }
    EXPECT_EQ(bad, 0) << what;
}

const Rgba kStripes[4] = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};

int stripe_of(const Rgba& c) {
    // Returns -1 for a colour that is no stripe, for example one blended from two neighbours, and
    // the tests check for this before they derive a direction from it.
    for (int i = 0; i < 4; ++i)
        if (mattest::Near(c, kStripes[i], 1)) return i;
    return -1;
}

TEST_F(TexTransformDraw, ASinglePassScrollMovesOneStripePerTickAndWrapsAfterFour) {
    // Four texels across a quad 32 pixels wide make stripes of 8 pixels, and a move of 0.25 is
    // exactly one stripe.
    RwTexture* stripes = Texture(4, 1, {kStripes[0], kStripes[1], kStripes[2], kStripes[3]});
    RpClump* c = Clump(mattest::textured_quad(stripes));
    QXSOBJDATA(kittest::first_atomic(c))->word = 1;
    qxobj* obj = get_qxobj(0x78, c);
    ASSERT_NE(obj, nullptr);
    QXOBJDATA(c)->obj = obj;
    // The object now owns the clump and destroys it at the end of the test, so the fixture's list
    // must let go of it.
    clumps_.clear();
    uv_scroll_data* d = start_sobj_uv_scroll(obj, 1, 0.25f, 0, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags, UV_SCROLL_PASS_1);

    const std::vector<RwUInt8> first = Render(c);
    // The stripes run one way or the other across the screen; the picture says which.
    const int left = stripe_of(mattest::At(first, 20, 32));
    ASSERT_TRUE(left == 0 || left == 3) << left;
    const int step = left == 0 ? 1 : -1;
    for (int tick = 0; tick <= 4; ++tick) {
        if (tick) qxproc_dispatch();
        EXPECT_NEAR(d->matrix_1.pos.x, tick == 4 ? 0.0f : 0.25f * tick, 1e-6f);
        const std::vector<RwUInt8> px = tick ? Render(c) : first;
        expect_picture(
            px,
            [&](int x, int) {
                // With left 3 and step -1, pixel 40 is three stripes in: (3 - 3 + 4) % 4 = 0, and
                // after one tick stripe 1 is expected there. The tick is added for both directions
                // because it moves the texture coordinate, not the screen position.
                const int at = (left + step * ((x - 16) / 8) + 4) % 4;
                return kStripes[(at + tick) % 4];
            },
            ("tick " + std::to_string(tick)).c_str());
    }
    destroy_qxobj(obj);
}

// The combiner's integer arithmetic: d + (a (256 - c') + b c' + 128) / 256, c' = c + c / 128.
int lerp(int a, int b, int c) {
    // The step from 255 to 256 lets a full alpha give exactly b, while 0 still gives exactly a.
    // With alpha 128, lerp(0, 200, 128) is (200 x 129 + 128) / 256 = 101.
    const int c2 = c + (c >> 7);
    return (a * (256 - c2) + b * c2 + 128) >> 8;
}
int clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

TEST_F(TexTransformDraw, TheFourDualBlendPairsCombineBothTexturesInOneDraw) {
    // Opaque first texture (so the frame is not blended); the second with alphas from 0 to 255.
    std::vector<Rgba> a, b;
    for (int i = 0; i < 16; ++i) {
        // Red rises by 16 from texel to texel, so each colour of the first texture is unique and
        // can stand for its position.
        a.push_back({16 * i, 255 - 12 * i, 60 + 9 * i, 255});
        b.push_back({200 - 11 * i, 40 + 13 * i, 250 - 16 * i, i == 0 ? 0 : i == 15 ? 255 : 17 * i});
    }
    RwTexture* ta = Texture(4, 4, a);
    RwTexture* tb = Texture(4, 4, b);
    RpClump* c = Clump(mattest::textured_quad(ta, true));
    RpAtomic* atomic = kittest::first_atomic(c);
    RpMaterial* m = mattest::first_material(c);

    // Which texel lies under each pixel, from a single pass of the first texture.
    RpAtomicSetTexTransformType(atomic, rpTEXTRANSFORMSINGLEPASS);
    const std::vector<RwUInt8> single = Render(c);
    std::map<std::tuple<int, int, int>, int> texel;
    // The single pass draws the first texture unchanged, so a pixel's colour looked up here gives
    // the texel under it, without assuming how the quad maps to the screen.
    for (int i = 0; i < 16; ++i)
        texel[{a[size_t(i)].r, a[size_t(i)].g, a[size_t(i)].b}] = i;
    auto texel_at = [&](int x, int y) {
        const Rgba p = mattest::At(single, x, y);
        auto it = texel.find({p.r, p.g, p.b});
        return it == texel.end() ? -1 : it->second;
    };
    // Makes sure that the exact lookup works inside the quad before the expected pictures are
    // built on it.
    ASSERT_GE(texel_at(20, 20), 0);

    const struct {
        RwUInt32 src, dst;
        // Gives the expected channel from first colour, second colour and second alpha. The pairs
        // mean, in order: first times alpha, mix by alpha, first plus second times alpha, and
        // plain sum. For texel 0 the plain sum of green is 255 + 40, which clamps to 255.
        int (*colour)(int c0, int c1, int a1);
    } pairs[] = {
        {1, 5, [](int c0, int, int a1) { return lerp(0, c0, a1); }},
        {5, 6, [](int c0, int c1, int a1) { return lerp(c0, c1, a1); }},
        {5, 2, [](int c0, int c1, int a1) { return clamp255(c0 + lerp(0, c1, a1)); }},
        {2, 2, [](int c0, int c1, int) { return clamp255(c0 + c1); }},
    };
    RpAtomicSetTexTransformType(atomic, rpTEXTRANSFORMDUALPASS);
    RpMatTexTransformSetDualTexture(m, tb);
    for (const auto& p : pairs) {
        RpMatTexTransformSetDualBlendModes(m, p.src, p.dst);
        const std::vector<RwUInt8> px = Render(c);
        expect_picture(
            px,
            [&](int x, int y) {
                const int i = texel_at(x, y);
                // A pixel whose texel is unknown gets a colour that no picture can contain, so it
                // counts as wrong.
                if (i < 0) return Rgba{-100, -100, -100, 0};
                const Rgba &c0 = a[size_t(i)], &c1 = b[size_t(i)];
                return Rgba{p.colour(c0.r, c1.r, c1.a), p.colour(c0.g, c1.g, c1.a),
                            p.colour(c0.b, c1.b, c1.a), 255};
            },
            ("pair " + std::to_string(p.src) + ", " + std::to_string(p.dst)).c_str());
    }

    // An alpha map of green 0 on the second texture leaves only the first (source alpha pairs).
    RwTexture* clear = Texture(1, 1, {{255, 0, 255, 255}});
    RpMaterialSetDualAlphaPassTexture(m, clear);
    // Green 0 acts as a second alpha of 0, and mixing by 0 returns the first texture's colour
    // exactly.
    RpMatTexTransformSetDualBlendModes(m, 5, 6);
    expect_picture(
        Render(c),
        [&](int x, int y) {
            const int i = texel_at(x, y);
            return i < 0 ? Rgba{-100, -100, -100, 0} : a[size_t(i)];
        },
        "alpha map of green 0");
    // The material must not go on pointing to the 1 x 1 texture when the scene is taken down.
    RpMaterialSetDualAlphaPassTexture(m, nullptr);
}

TEST_F(TexTransformDraw, TheSecondPassMatrixMovesOnlyTheSecondTexture) {
    RwTexture* white = Texture(1, 1, {{255, 255, 255, 255}});
    RwTexture* stripes = Texture(4, 1, {kStripes[0], kStripes[1], kStripes[2], kStripes[3]});
    RpClump* c = Clump(mattest::textured_quad(white));
    RpAtomic* atomic = kittest::first_atomic(c);
    RpMaterial* m = mattest::first_material(c);
    RpAtomicSetTexTransformType(atomic, rpTEXTRANSFORMDUALPASS);
    RpMatTexTransformSetDualTexture(m, stripes);
    // The stripes all have alpha 255, so this pair uses none of their colour and multiplies white
    // by one.
    RpMatTexTransformSetDualBlendModes(m, rwBLENDZERO, rwBLENDSRCALPHA); // C0 x A1: white
    expect_picture(
        Render(c),
        [](int, int) {
            return Rgba{255, 255, 255, 255};
        },
        "C0 x A1");
    // With an alpha of 255 the mix shows the second texture alone, so the picture gives its stripe
    // positions directly.
    RpMatTexTransformSetDualBlendModes(m, rwBLENDSRCALPHA, rwBLENDINVSRCALPHA); // C1
    const std::vector<RwUInt8> before = Render(c);
    const int left = stripe_of(mattest::At(before, 20, 32));
    ASSERT_TRUE(left == 0 || left == 3) << left;
    RwMatrix moved = made_identity();
    moved.pos.x = 0.5f;
    RpMatTexTransformSetDualPassMatrix(m, &moved);
    const int step = left == 0 ? 1 : -1;
    // Half a texture is two of the four stripes, hence the + 2. With left 0, pixel 24 showed
    // stripe 1 before and must show stripe 3 now.
    expect_picture(
        Render(c), [&](int x, int) { return kStripes[(left + step * ((x - 16) / 8) + 4 + 2) % 4]; },
        "second pass moved by half");
}

} // namespace
