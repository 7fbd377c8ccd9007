// The object readers called on their own: every refusal sets the kit's error.
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Fixture that writes objects to memory and reads them back, whole or damaged. It attaches the
// skin, hierarchy and material effect plugins, so that the objects carry that extra data through
// the stream as well.
class KitReadersTest : public kittest::KitEngine {
  protected:
    void Attach() override {
        ASSERT_TRUE(RpSkinPluginAttach());
        ASSERT_TRUE(RpHAnimPluginAttach());
        ASSERT_TRUE(RpMatFXPluginAttach());
    }

    void SetUp() override {
        KitEngine::SetUp();
        texture_ =
            RwTextureCreate(RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888));
        RwTextureSetName(texture_, "Tex");
        // A streamed material refers to its textures by name, so the texture must have one and be
        // in the current dictionary for the reader to find it again.
        RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), texture_);
    }

    RpMaterial* MakeMaterial() {
        RpMaterial* m = RpMaterialCreate();
        RpMaterialSetTexture(m, texture_);
        // The effect is chosen before its dual texture is set up, since the setup fills in data
        // that belongs to the effect. Both texture slots use the same texture, so one dictionary
        // entry serves both.
        RpMatFXMaterialSetEffects(m, rpMATFXEFFECTDUALUVTRANSFORM);
        RpMatFXMaterialSetupDualTexture(m, texture_, rwBLENDSRCALPHA, rwBLENDONE);
        return m;
    }

    // Three vertices on two bones.
    RpGeometry* MakeGeometry() {
        RpGeometry* g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS);
        for (int i = 0; i < 3; ++i)
            g->morphTarget[0].verts[i] = {RwReal(i), 1, 0};
        g->triangles[0] = {{0, 1, 2}, 0};
        RpMaterial* m = MakeMaterial();
        _rpMaterialListAppendMaterial(&g->matList, m);
        RpMaterialDestroy(m);
        RpGeometryUnlock(g);
        // Each word packs four bone indices, lowest byte first: 0x0100 means bone 0, then bone 1.
        // With the weights 0.5 and 0.5 the third vertex follows both bones equally, while the
        // first two follow one bone each.
        const RwUInt32 idx[3] = {0, 1, 0x0100};
        const RwMatrixWeights w[3] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
        const RwMatrix bones[2] = {kittest::translation(0, 0, 0), kittest::translation(-1, 0, 0)};
        // An EXPECT is used because the ASSERT macros return without a value, which does not
        // compile in a function that returns a pointer.
        EXPECT_NE(RpSkinGeometrySetSkin(g, RpSkinCreate(3, 2, w, idx, bones)), nullptr);
        return g;
    }

    // Runs the writer on a memory stream that starts without a buffer and returns the bytes.
    // Closing the stream hands its buffer to the caller through m, so it is copied and then
    // released with RwFree.
    static std::vector<RwUInt8> Written(const std::function<bool(RwStream*)>& write) {
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_TRUE(write(s));
        RwMemory m = {};
        RwStreamClose(s, &m);
        std::vector<RwUInt8> bytes(m.start, m.start + m.length);
        RwFree(m.start);
        return bytes;
    }

    // Reads bytes (exactly that many) with the reader; the object or 0, and the error left.
    template <class T>
    static T* ReadWith(std::vector<RwUInt8> bytes, T* (*reader)(RwStream*), RwInt32* error) {
        // The stream reads straight from this function's own copy of the bytes, which must
        // therefore live until the stream is closed.
        RwMemory m = {bytes.data(), RwUInt32(bytes.size())};
        RwError clear;
        // Fetching the error also resets it, so whatever an earlier call left behind cannot be
        // mistaken for this reader's result.
        RwErrorGet(&clear);
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        T* object = reader(s);
        RwStreamClose(s, nullptr);
        RwError e;
        *error = RwErrorGet(&e)->errorCode;
        return object;
    }

    RwTexture* texture_ = nullptr;
};

// Cuts each written object after every possible byte count from 1 to one short of the whole, so
// the data ends inside each header and field in turn. Each cut must give a null object and a read
// error.
TEST_F(KitReadersTest, EveryTruncatedObjectIsRefusedWithAnError) {
    RpMaterial* m = MakeMaterial();
    RpGeometry* g = MakeGeometry();
    const std::vector<RwUInt8> material =
        Written([&](RwStream* s) { return RpMaterialStreamWrite(m, s) != nullptr; });
    const std::vector<RwUInt8> geometry =
        Written([&](RwStream* s) { return RpGeometryStreamWrite(g, s) != nullptr; });
    const std::vector<RwUInt8> texture =
        Written([&](RwStream* s) { return RwTextureStreamWrite(texture_, s) != nullptr; });
    RpMaterialDestroy(m);
    RpGeometryDestroy(g);
    // Counted after the source objects are gone and before the first read, so any block that a
    // failed read leaves behind shows up as a difference at the end.
    const long before = kittest::live_blocks();
    RwInt32 error = 0;
    for (size_t n = 1; n < material.size(); ++n) {
        EXPECT_EQ(ReadWith(std::vector<RwUInt8>(material.begin(), material.begin() + long(n)),
                           RpMaterialStreamRead, &error),
                  nullptr);
        EXPECT_EQ(error, E_RW_READ) << "material cut to " << n;
    }
    for (size_t n = 1; n < geometry.size(); ++n) {
        EXPECT_EQ(ReadWith(std::vector<RwUInt8>(geometry.begin(), geometry.begin() + long(n)),
                           RpGeometryStreamRead, &error),
                  nullptr);
        EXPECT_EQ(error, E_RW_READ) << "geometry cut to " << n;
    }
    for (size_t n = 1; n < texture.size(); ++n) {
        EXPECT_EQ(ReadWith(std::vector<RwUInt8>(texture.begin(), texture.begin() + long(n)),
                           RwTextureStreamRead, &error),
                  nullptr);
        EXPECT_EQ(error, E_RW_READ) << "texture cut to " << n;
    }
    EXPECT_EQ(kittest::live_blocks(), before);
}

TEST_F(KitReadersTest, AMaterialWhoseTextureWordIsNeither0Nor1IsRefusedWithAnError) {
    RpMaterial* m = MakeMaterial();
    const std::vector<RwUInt8> bytes =
        Written([&](RwStream* s) { return RpMaterialStreamWrite(m, s) != nullptr; });
    RpMaterialDestroy(m);
    // This adds up to byte 36, where the 32-bit word that says whether the material has a texture
    // begins.
    const size_t textured = 12 + 12 + 12; // material header, struct header, then the word at 12
    // 0x100 has a zero low byte, so a reader that looked at only that byte would take it for 0.
    // The other two values are just past the valid range and the largest possible.
    for (RwUInt32 word : {2u, 0xFFFFFFFFu, 0x100u}) {
        std::vector<RwUInt8> bad = bytes;
        std::memcpy(&bad[textured], &word, 4);
        RwInt32 error = 0;
        EXPECT_EQ(ReadWith(bad, RpMaterialStreamRead, &error), nullptr) << word;
        EXPECT_EQ(error, E_RW_READ) << word;
    }
    RwInt32 error = 0;
    // The untouched bytes must still load, which shows that the changed word alone caused the
    // refusals. The texture pointers match because the name leads back to the dictionary's
    // texture.
    RpMaterial* back = ReadWith(bytes, RpMaterialStreamRead, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->texture, texture_);
    EXPECT_EQ(RpMatFXMaterialGetEffects(back), rpMATFXEFFECTDUALUVTRANSFORM);
    EXPECT_EQ(RpMatFXMaterialGetDualTexture(back), texture_);
    EXPECT_EQ(error, E_RW_NOERROR);
    RpMaterialDestroy(back);
}

} // namespace

namespace {

// Unlocking builds one mesh per used material, in material order, each with its triangles in
// triangle order; a triangle naming a vertex or material that does not exist, wherever it lies,
// leaves the geometry without meshes.
TEST_F(KitReadersTest, MeshesFollowTheMaterialsAndBadTrianglesAreRefused) {
    // In the interleaved case, triangles 1 and 3 use material 0 and form the first mesh, 1 2 3 0 0
    // 3. Triangles 0 and 2 use material 2 and form the second, 0 1 2 3 2 1. Material 1 is unused
    // and gets no mesh.
    struct Case {
        const char* what;
        RwInt32 materials;
        std::vector<RpTriangle> triangles;
        std::vector<std::vector<RwUInt16>> meshes; // indices per mesh; empty: refused
    } cases[] = {
        {"one material", 1, {{{0, 1, 2}, 0}, {{2, 3, 0}, 0}}, {{0, 1, 2, 2, 3, 0}}},
        {"interleaved, material 1 unused",
         3,
         {{{0, 1, 2}, 2}, {{1, 2, 3}, 0}, {{3, 2, 1}, 2}, {{0, 0, 3}, 0}},
         {{1, 2, 3, 0, 0, 3}, {0, 1, 2, 3, 2, 1}}},
        {"a vertex past the last, in the last triangle",
         2,
         {{{0, 1, 2}, 0}, {{1, 2, 3}, 1}, {{0, 1, 4}, 0}},
         {}},
        {"a vertex past the last, first", 1, {{{4, 1, 2}, 0}, {{1, 2, 3}, 0}}, {}},
        // Each vertex slot of both triangles of a pair, and the largest index.
        {"a vertex past the last, third slot", 1, {{{0, 1, 4}, 0}, {{1, 2, 3}, 0}}, {}},
        {"a vertex past the last, second triangle's second slot",
         1,
         {{{0, 1, 2}, 0}, {{1, 4, 3}, 0}},
         {}},
        {"vertex 65535, second triangle's third slot", 1, {{{0, 1, 2}, 0}, {{1, 2, 65535}, 0}}, {}},
        {"a material past the list", 2, {{{0, 1, 2}, 0}, {{1, 2, 3}, 2}}, {}},
        {"a material past a single one", 1, {{{0, 1, 2}, 0}, {{1, 2, 3}, 1}}, {}},
    };
    for (const Case& c : cases) {
        // Four vertices make 3 the highest valid index, so 4 is the first one out of range.
        RpGeometry* g = RpGeometryCreate(4, RwInt32(c.triangles.size()), rpGEOMETRYPOSITIONS);
        ASSERT_NE(g, nullptr);
        ASSERT_TRUE(_rpMaterialListSetSize(&g->matList, c.materials));
        std::vector<RpMaterial*> mats;
        for (RwInt32 m = 0; m < c.materials; ++m) {
            // The list holds its own reference to each material, so these pointers stay usable for
            // the comparison below after the local reference is dropped.
            mats.push_back(RpMaterialCreate());
            ASSERT_GE(_rpMaterialListAppendMaterial(&g->matList, mats.back()), 0);
            RpMaterialDestroy(mats.back());
        }
        std::memcpy(g->triangles, c.triangles.data(), sizeof(RpTriangle) * c.triangles.size());
        // Unlocking returns null when it refuses the triangles, so the result alone tells which of
        // the two outcomes to check.
        const bool built = RpGeometryUnlock(g) != nullptr;
        EXPECT_EQ(built, !c.meshes.empty()) << c.what;
        if (built) {
            // This has to stop the test on a mismatch, because the loop below indexes the meshes
            // by the expected count.
            ASSERT_EQ(g->mesh->numMeshes, c.meshes.size()) << c.what;
            const RpMesh* mesh = rpMeshHeaderGetMeshes(g->mesh);
            for (std::size_t k = 0; k < c.meshes.size(); ++k) {
                EXPECT_EQ(
                    std::vector<RwUInt16>(mesh[k].indices, mesh[k].indices + mesh[k].numIndices),
                    c.meshes[k])
                    << c.what << ", mesh " << k;
            }
            // Only the interleaved case has three materials. Its second mesh must carry material
            // 2, not 1, because unused materials are skipped.
            if (c.materials == 3) {
                EXPECT_EQ(mesh[0].material, mats[0]);
                EXPECT_EQ(mesh[1].material, mats[2]);
            }
        } else {
            EXPECT_EQ(g->mesh, nullptr) << c.what;
        }
        // A refused geometry still exists and still owns its materials, so it is destroyed in both
        // outcomes.
        RpGeometryDestroy(g);
    }
}

} // namespace
