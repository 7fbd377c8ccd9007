// Clump streams: a round trip with plug-in extension data (the kit's skin, hierarchy and
// material-effect chunks and the game's style of words), and damaged streams refused.
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwStream.h"
#include "platform/kit3d/StreamFormat.h"

#include "tests/platform/kit3d/KitTestUtil.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The game's style of plug-ins: words with a version in front, streamed little-endian.
struct MaterialWords {
    RwUInt32 word;
    RwReal shininess;
    // Lives in memory only: mat_write does not stream it and mat_size does not count it.
    void* game;
};
struct AtomicWords {
    RwUInt32 word;
    void* game;
};
// Byte offsets of the plug-in blocks inside a material, an atomic and a clump. Attach sets them
// again for each test, since the engine is started afresh each time.
RwInt32 g_mat = -1, g_atom = -1, g_clump = -1;

// Adds a registered offset to the object's address. The offset must be the one obtained for that
// kind of object, or the result points into something else.
template <class T> T* data_of(void* object, RwInt32 offset) {
    return reinterpret_cast<T*>(static_cast<RwUInt8*>(object) + offset);
}

// Takes 12 bytes: a version, the word and the shininess. Only the low 16 bits of the version
// count, so 0x00020001 passes and 0x00000002 does not. The material is written to only after all
// three values have been read, and a null return makes the whole clump read fail.
RwStream* mat_read(RwStream* s, RwInt32, void* o, RwInt32 off, RwInt32) {
    RwInt32 v[2];
    RwReal r;
    if (!RwStreamReadInt32(s, v, 8) || (v[0] & 0xFFFF) != 1 || !RwStreamReadReal(s, &r, 4))
        return nullptr;
    data_of<MaterialWords>(o, off)->word = RwUInt32(v[1]);
    data_of<MaterialWords>(o, off)->shininess = r;
    return s;
}
RwStream* mat_write(RwStream* s, RwInt32, const void* o, RwInt32 off, RwInt32) {
    const auto* d = reinterpret_cast<const MaterialWords*>(static_cast<const RwUInt8*>(o) + off);
    const RwInt32 v[2] = {1, RwInt32(d->word)};
    return RwStreamWriteInt32(s, v, 8) ? RwStreamWriteReal(s, &d->shininess, 4) : nullptr;
}
// Three 4-byte values, exactly what mat_write puts out. The round trip compares the computed clump
// size with the bytes written, so the two must change together.
RwInt32 mat_size(const void*, RwInt32, RwInt32) {
    return 12;
}

// Same layout as the material's data without the shininess, hence the 8 bytes in atom_size.
RwStream* atom_read(RwStream* s, RwInt32, void* o, RwInt32 off, RwInt32) {
    RwInt32 v[2];
    if (!RwStreamReadInt32(s, v, 8) || (v[0] & 0xFFFF) != 1) return nullptr;
    data_of<AtomicWords>(o, off)->word = RwUInt32(v[1]);
    return s;
}
RwStream* atom_write(RwStream* s, RwInt32, const void* o, RwInt32 off, RwInt32) {
    const auto* d = reinterpret_cast<const AtomicWords*>(static_cast<const RwUInt8*>(o) + off);
    const RwInt32 v[2] = {1, RwInt32(d->word)};
    return RwStreamWriteInt32(s, v, 8);
}
RwInt32 atom_size(const void*, RwInt32, RwInt32) {
    return 8;
}

// The clump's plug-in streams no data. Its callbacks hand the stream back, because null would mean
// failure.
RwStream* clump_read(RwStream* s, RwInt32, void*, RwInt32, RwInt32) {
    return s;
}
RwStream* clump_write(RwStream* s, RwInt32, const void*, RwInt32, RwInt32) {
    return s;
}
RwInt32 clump_size(const void*, RwInt32, RwInt32) {
    return 0;
}

// Fixture for the stream tests. MakeClump builds a clump that uses each of the attached plug-ins,
// Write turns it into bytes, and Read turns bytes, intact or damaged, into a clump again. The
// texture made in SetUp stays in the current dictionary so that a read can find it by name.
class RpClumpStreamTest : public kittest::KitEngine {
  protected:
    void Attach() override {
        // The kit's plug-ins first, then the game's, as the display start-up attaches them.
        ASSERT_TRUE(RpSkinPluginAttach());
        ASSERT_TRUE(RpHAnimPluginAttach());
        ASSERT_TRUE(RpMatFXPluginAttach());
        g_mat =
            RpMaterialRegisterPlugin(sizeof(MaterialWords), 0x895303, nullptr, nullptr, nullptr);
        // Stream callbacks attach to an id that is already registered, and the call returns that
        // block's offset; -1 would mean the id was not found.
        ASSERT_EQ(RpMaterialRegisterPluginStream(0x895303, mat_read, mat_write, mat_size), g_mat);
        g_atom = RpAtomicRegisterPlugin(sizeof(AtomicWords), 0x895302, nullptr, nullptr, nullptr);
        ASSERT_EQ(RpAtomicRegisterPluginStream(0x895302, atom_read, atom_write, atom_size), g_atom);
        g_clump = RpClumpRegisterPlugin(sizeof(void*), 0x895301, nullptr, nullptr, nullptr);
        ASSERT_EQ(RpClumpRegisterPluginStream(0x895301, clump_read, clump_write, clump_size),
                  g_clump);
    }

    void SetUp() override {
        KitEngine::SetUp();
        RwRaster* r = RwRasterCreate(8, 8, 32, rwRASTERTYPETEXTURE | rwRASTERFORMAT8888);
        skin_ = RwTextureCreate(r);
        RwTextureSetName(skin_, "Skin01");
        RwTexDictionaryAddTexture(RwTexDictionaryGetCurrent(), skin_);
        // Counted again after the texture is made, so that the texture, which outlives the clumps,
        // is not taken for a leak.
        blocks_at_start_ = kittest::live_blocks();
    }

    // Root frame, a child frame (node id 7) holding a hierarchy of three nodes, two atomics
    // sharing one skinned geometry of two materials (one textured, one with a dual texture) and
    // two morph targets, the first on the skin's effects pipeline, and an atomic without
    // geometry.
    RpClump* MakeClump() {
        RpClump* clump = RpClumpCreate();
        RwFrame* root = RwFrameCreate();
        RwFrame* child = RwFrameCreate();
        RwFrameAddChild(root, child);
        RpClumpSetFrame(clump, root);
        const RwV3d axis = {0, 0, 1};
        // The rotation replaces the whole matrix, so the position has to be set after it.
        RwFrameRotate(child, &axis, 45.0f, rwCOMBINEREPLACE);
        RwFrameGetMatrix(child)->pos = {1, 2, 3};
        RpHAnimFrameSetID(child, 7);
        // The first node has the id given to the child frame, 7. The other two name no frame in
        // this clump.
        const RwInt32 ids[3] = {7, 8, 9};
        const RwUInt32 nodeFlags[3] = {0, rpHANIMPUSHPARENTMATRIX, rpHANIMPOPPARENTMATRIX};
        RpHAnimFrameSetHierarchy(
            child, RpHAnimHierarchyCreate(3, nodeFlags, ids, 0, rpHANIMSTDKEYFRAMESIZE));

        RpGeometry* g =
            RpGeometryCreate(4, 2,
                             rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYPRELIT |
                                 rpGEOMETRYTEXTURED | rpGEOMETRYLIGHT);
        RpGeometryAddMorphTargets(g, 1);
        // Values differ from vertex to vertex and between the two morph targets, so swapped or
        // shifted arrays show up in the comparison. Vertex 3, for example, has position (3, 6, -3)
        // in the first target and texture coordinates (0.75, 0.25).
        for (int i = 0; i < 4; ++i) {
            g->morphTarget[0].verts[i] = {RwReal(i), RwReal(i * 2), RwReal(-i)};
            g->morphTarget[1].verts[i] = {RwReal(i) + 0.5f, 0, 1};
            g->morphTarget[0].normals[i] = {0, 0, 1};
            g->morphTarget[1].normals[i] = {0, 1, 0};
            g->preLitLum[i] = {RwUInt8(10 * i), 20, 30, 255};
            g->texCoords[0][i] = {RwReal(i) * 0.25f, 1.0f - RwReal(i) * 0.25f};
        }
        // The number after the three vertices is the material index. One triangle for each
        // material gives the two meshes that the round trip expects.
        g->triangles[0] = {{0, 1, 2}, 0};
        g->triangles[1] = {{2, 3, 0}, 1};
        RpMaterial* m0 = RpMaterialCreate();
        RpMaterial* m1 = RpMaterialCreate();
        const RwRGBA red = {200, 10, 10, 128};
        RpMaterialSetColor(m0, &red);
        RpMaterialSetTexture(m0, skin_);
        const RwSurfaceProperties sp = {0.25f, 0.5f, 0.75f};
        RpMaterialSetSurfaceProperties(m1, &sp);
        // The top bit is set here and in the atomics' words to check that values beyond the signed
        // range survive the trip through RwInt32.
        data_of<MaterialWords>(m0, g_mat)->word = 0x80000011u;
        data_of<MaterialWords>(m1, g_mat)->shininess = 25.0f;
        RpMatFXMaterialSetEffects(m1, rpMATFXEFFECTDUAL);
        RpMatFXMaterialSetupDualTexture(m1, skin_, rwBLENDONE, rwBLENDSRCALPHA);
        _rpMaterialListAppendMaterial(&g->matList, m0);
        _rpMaterialListAppendMaterial(&g->matList, m1);
        // The material list keeps its own references, so the creator's are given up here.
        RpMaterialDestroy(m0);
        RpMaterialDestroy(m1);
        RwSphere s;
        RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &s);
        RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
        // Unlocking builds the meshes from the triangles and materials, so both must be complete
        // by now.
        EXPECT_NE(RpGeometryUnlock(g), nullptr);
        // Bones in the map's order 0, 2, 1; own bind positions and normals.
        RpSkin* skin = _rpSkinPoolAlloc();
        RwMatrix* bones = _rpSkinAllocateBones(skin, 3, TRUE);
        for (RwUInt32 b = 0; b < 3; ++b) {
            bones[b] = kittest::translation(-RwReal(b), 0.5f, 0);
            // Bone 0 maps to 0, bone 1 to 3 - 1 = 2 and bone 2 to 3 - 2 = 1. An order other than
            // the identity shows whether the map is really streamed.
            skin->boneMap[b] = b == 0 ? 0 : 3 - b;
        }
        // Each word packs four bone indices, the lowest byte going with the first weight. Vertex
        // 1, 0x00000102, is half bone 2 and half bone 1. Vertex 3, 0x02010000, has its whole
        // weight on the top byte, bone 2.
        const RwUInt32 indices[4] = {0x00000000, 0x00000102, 0x00020100, 0x02010000};
        const RwMatrixWeights weights[4] = {
            {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0.25f, 0.25f, 0.5f, 0}, {0, 0, 0, 1}};
        // Unlike the geometry's own vertices, so that a reader filling the skin from the geometry
        // would be noticed.
        const RwV3d pos[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        const RwV3d nrm[4] = {{0, 0, -1}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
        _rpSkinSetVertexData(skin, 4, indices, weights, pos, nrm, TRUE);
        EXPECT_NE(RpSkinGeometrySetSkin(g, skin), nullptr);

        // Atomic 0 has the geometry on the root frame, atomic 1 shares it on the child frame, and
        // atomic 2 is on the root without geometry. Each word carries the atomic's number,
        // 0x80000001 to 0x80000003, which lets the round trip check their order.
        for (int i = 0; i < 3; ++i) {
            RpAtomic* a = RpAtomicCreate();
            RpAtomicSetFrame(a, i == 1 ? child : root);
            if (i < 2) RpAtomicSetGeometry(a, g, 0);
            RpAtomicSetFlags(a, i == 0 ? rpATOMICRENDER : rpATOMICCOLLISIONTEST);
            data_of<AtomicWords>(a, g_atom)->word = 0x80000000u | RwUInt32(i + 1);
            // Only the first atomic gets a skin pipeline and effects, so the second, with the same
            // geometry, shows that these settings belong to the atomic and not to the geometry.
            if (i == 0) {
                RpSkinAtomicSetType(a, rpSKINTYPEGENERIC);
                RpMatFXAtomicEnableEffects(a);
            }
            RpClumpAddAtomic(clump, a);
        }
        RpGeometryDestroy(g); // the atomics hold it
        return clump;
    }

    // Closing the stream fills `m` with the memory block that was written. That block now belongs
    // to the caller, so it is copied into the vector and freed with RwFree, which keeps the block
    // count even.
    std::vector<RwUInt8> Write(RpClump* clump) {
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
        EXPECT_NE(RpClumpStreamWrite(clump, s), nullptr);
        RwMemory m = {};
        RwStreamClose(s, &m);
        std::vector<RwUInt8> bytes(m.start, m.start + m.length);
        RwFree(m.start);
        return bytes;
    }

    // Returns null when the kit refuses the bytes; otherwise the caller destroys the clump.
    // Closing the stream leaves the read's error in place, and the damage tests fetch it
    // afterwards.
    static RpClump* Read(std::vector<RwUInt8>& bytes) {
        RwMemory m = {bytes.data(), RwUInt32(bytes.size())};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        RpClump* c = RpClumpStreamRead(s);
        RwStreamClose(s, nullptr);
        return c;
    }

    // Returning the atomic keeps the walk going; null would end it at the first one.
    static std::vector<RpAtomic*> Atomics(RpClump* c) {
        std::vector<RpAtomic*> v;
        RpClumpForAllAtomics(
            c,
            [](RpAtomic* a, void* d) -> RpAtomic* {
                return static_cast<std::vector<RpAtomic*>*>(d)->push_back(a), a;
            },
            &v);
        return v;
    }

    RwTexture* skin_ = nullptr;
};

TEST_F(RpClumpStreamTest, RoundTripKeepsEverythingWithPluginData) {
    RpClump* original = MakeClump();
    std::vector<RwUInt8> bytes = Write(original);
    // The computed size leaves out the clump's own chunk header, so that is added here.
    EXPECT_EQ(bytes.size(), rwCHUNKHEADERSIZE + RpClumpStreamGetSize(original));
    RpClump* back = Read(bytes);
    ASSERT_NE(back, nullptr);

    const auto a0 = Atomics(original), a1 = Atomics(back);
    ASSERT_EQ(a1.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RpAtomicGetFlags(a1[i]), RpAtomicGetFlags(a0[i])) << i;
        EXPECT_EQ(data_of<AtomicWords>(a1[i], g_atom)->word, 0x80000000u | RwUInt32(i + 1))
            << "order kept";
    }
    EXPECT_EQ(RpAtomicGetGeometry(a1[0]), RpAtomicGetGeometry(a1[1])); // still shared
    EXPECT_EQ(RpAtomicGetGeometry(a1[2]), nullptr);
    // One reference for each of the two atomics. A third would mean that the reader had kept its
    // own and the geometry would never be freed.
    EXPECT_EQ(RpAtomicGetGeometry(a1[0])->refCount, 2);

    RwFrame* root = RpClumpGetFrame(back);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(RpAtomicGetFrame(a1[0]), root);
    RwFrame* child = RpAtomicGetFrame(a1[1]);
    ASSERT_EQ(RwFrameGetParent(child), root);
    EXPECT_EQ(RpHAnimFrameGetID(child), 7);
    // The root was never given an id, and such a frame reports 0.
    EXPECT_EQ(RpHAnimFrameGetID(root), 0);
    RpHAnimHierarchy* h = RpHAnimFrameGetHierarchy(child);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->parentFrame, child);
    ASSERT_EQ(h->numNodes, 3);
    EXPECT_EQ(h->maxKeyFrameSize, rpHANIMSTDKEYFRAMESIZE);
    EXPECT_EQ(h->pNodeInfo[1].nodeID, 8);
    EXPECT_EQ(h->pNodeInfo[2].nodeIndex, 2);
    EXPECT_EQ(h->pNodeInfo[1].flags, rpHANIMPUSHPARENTMATRIX);
    EXPECT_EQ(h->pNodeInfo[2].flags, rpHANIMPOPPARENTMATRIX);
    EXPECT_EQ(RpSkinAtomicGetType(a1[0]),
              rpSKINTYPEMATFX); // effects on a skin: the skin's effects pipeline
    EXPECT_TRUE(RpMatFXAtomicQueryEffects(a1[0]));
    EXPECT_EQ(RpSkinAtomicGetType(a1[1]), rpSKINTYPENA);
    EXPECT_FALSE(RpMatFXAtomicQueryEffects(a1[1]));
    const RwMatrix& mo = *RwFrameGetMatrix(RpAtomicGetFrame(a0[1]));
    const RwMatrix& mb = *RwFrameGetMatrix(child);
    // Compared vector by vector, because the matrix also has padding words that carry no meaning.
    // The flags are checked on their own below.
    EXPECT_EQ(std::memcmp(&mo.right, &mb.right, sizeof(RwV3d)), 0);
    EXPECT_EQ(std::memcmp(&mo.pos, &mb.pos, sizeof(RwV3d)), 0);
    EXPECT_EQ(mb.flags, mo.flags);

    const RpGeometry* go = RpAtomicGetGeometry(a0[0]);
    const RpGeometry* gb = RpAtomicGetGeometry(a1[0]);
    EXPECT_EQ(gb->flags, go->flags);
    EXPECT_EQ(gb->numMorphTargets, 2);
    EXPECT_EQ(std::memcmp(gb->triangles, go->triangles, sizeof(RpTriangle) * 2), 0);
    EXPECT_EQ(std::memcmp(gb->preLitLum, go->preLitLum, sizeof(RwRGBA) * 4), 0);
    EXPECT_EQ(std::memcmp(gb->texCoords[0], go->texCoords[0], sizeof(RwTexCoords) * 4), 0);
    for (int m = 0; m < 2; ++m) {
        EXPECT_EQ(
            std::memcmp(gb->morphTarget[m].verts, go->morphTarget[m].verts, sizeof(RwV3d) * 4), 0);
        EXPECT_EQ(
            std::memcmp(gb->morphTarget[m].normals, go->morphTarget[m].normals, sizeof(RwV3d) * 4),
            0);
        EXPECT_EQ(gb->morphTarget[m].boundingSphere.radius,
                  go->morphTarget[m].boundingSphere.radius);
    }
    ASSERT_EQ(gb->matList.numMaterials, 2);
    const RpMaterial* m0 = gb->matList.materials[0];
    const RpMaterial* m1 = gb->matList.materials[1];
    EXPECT_EQ(m0->color.red, 200);
    EXPECT_EQ(m0->color.alpha, 128);
    EXPECT_EQ(m0->texture, skin_); // found by name in the current dictionary
    EXPECT_EQ(m1->texture, nullptr);
    EXPECT_EQ(m1->surfaceProps.diffuse, 0.75f);
    // data_of takes a pointer to non-const, hence the casts; the material is only read.
    EXPECT_EQ(data_of<MaterialWords>(const_cast<RpMaterial*>(m0), g_mat)->word, 0x80000011u);
    EXPECT_EQ(data_of<MaterialWords>(const_cast<RpMaterial*>(m1), g_mat)->shininess, 25.0f);
    ASSERT_NE(gb->mesh, nullptr);
    EXPECT_EQ(gb->mesh->numMeshes, 2);
    // The mesh must point to the material of the geometry just read, not to the original's.
    EXPECT_EQ(rpMeshHeaderGetMeshes(gb->mesh)[1].material, m1);
    EXPECT_EQ(RpMatFXMaterialGetEffects(m0), rpMATFXEFFECTNULL);
    EXPECT_EQ(RpMatFXMaterialGetEffects(m1), rpMATFXEFFECTDUAL);
    EXPECT_EQ(RpMatFXMaterialGetDualTexture(m1), skin_);
    RwInt32 src = 0, dst = 0;
    RpMatFXMaterialGetDualBlendModes(m1, &src, &dst);
    EXPECT_EQ(src, rwBLENDONE);
    EXPECT_EQ(dst, rwBLENDSRCALPHA);

    const RpSkin* so = RpSkinGeometryGetSkin(go);
    const RpSkin* sb = RpSkinGeometryGetSkin(gb);
    ASSERT_NE(sb, nullptr);
    ASSERT_EQ(RpSkinGetNumBones(sb), 3u);
    // Three bones at 4 bytes each. The sizes further down follow from the four vertices: 16 bytes
    // of packed indices, 64 of weights, and 48 each for positions and normals.
    EXPECT_EQ(std::memcmp(RpSkinGetBoneMap(sb), RpSkinGetBoneMap(so), 12), 0);
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(std::memcmp(&sb->skinToBoneMatrices[b].pos, &so->skinToBoneMatrices[b].pos,
                              sizeof(RwV3d)),
                  0);
        EXPECT_EQ(sb->skinToBoneMatrices[b].flags, so->skinToBoneMatrices[b].flags);
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(sb->skinToBoneMatrices) % 16, 0u);
    EXPECT_EQ(std::memcmp(RpSkinGetVertexBoneIndices(sb), RpSkinGetVertexBoneIndices(so), 16), 0);
    EXPECT_EQ(std::memcmp(RpSkinGetVertexBoneWeights(sb), RpSkinGetVertexBoneWeights(so), 64), 0);
    EXPECT_EQ(std::memcmp(sb->vertexPositions, so->vertexPositions, 48), 0);
    EXPECT_EQ(std::memcmp(sb->vertexNormals, so->vertexNormals, 48), 0);

    // Written again, the stream is the same bytes.
    EXPECT_EQ(Write(back), bytes);
    RpClumpDestroy(original);
    RpClumpDestroy(back);
    // The one reference left is from before the clumps. Those held by the textured materials and
    // by the dual-texture effects of both clumps are gone.
    EXPECT_EQ(skin_->refCount, 1);
    EXPECT_EQ(LeakedBlocks(), 0);
}

// The texture leaves the dictionary between writing and reading, so its name no longer leads
// anywhere. The read must still succeed, since a missing texture is not a damaged stream.
TEST_F(RpClumpStreamTest, AMissingTextureLeavesTheMaterialWithoutOne) {
    RpClump* original = MakeClump();
    std::vector<RwUInt8> bytes = Write(original);
    RpClumpDestroy(original);
    RwTexDictionaryRemoveTexture(skin_);
    RpClump* back = Read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(RpAtomicGetGeometry(Atomics(back)[0])->matList.materials[0]->texture, nullptr);
    RpClumpDestroy(back);
    // Out of the dictionary, the texture is no longer destroyed along with it, so the test does
    // that itself.
    RwTextureDestroy(skin_);
}

// Tries each length from 0 to one byte short of the full stream, so the cut falls once at every
// position, inside headers, arrays and plug-in data alike. A partly built clump must be taken down
// again each time, which the block count at the end confirms.
TEST_F(RpClumpStreamTest, EveryTruncationIsRefusedWithoutLeaks) {
    RpClump* original = MakeClump();
    const std::vector<RwUInt8> bytes = Write(original);
    RpClumpDestroy(original);
    // Taken once the original is gone, so only blocks left behind by the failed reads can change
    // it.
    const long before = kittest::live_blocks();
    for (size_t n = 0; n < bytes.size(); ++n) {
        // Exactly n bytes, so that a read past them is caught by the sanitizer.
        std::vector<RwUInt8> cut(bytes.begin(), bytes.begin() + long(n));
        RwMemory m = {cut.data(), RwUInt32(n)};
        RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &m);
        RpClump* c = RpClumpStreamRead(s);
        RwStreamClose(s, nullptr);
        ASSERT_EQ(c, nullptr) << n << " of " << bytes.size() << " bytes read as a clump";
        RwError e;
        // Wherever the cut falls, the error is the same one, a failed read.
        ASSERT_EQ(RwErrorGet(&e)->errorCode, E_RW_READ) << n;
    }
    EXPECT_EQ(kittest::live_blocks(), before);
}

// Offsets of the chunk headers of a type, in stream order.
std::vector<size_t> chunks_of(const std::vector<RwUInt8>& b, RwUInt32 type,
                              RwUInt32 structAfter = 0) {
    std::vector<size_t> at;
    // Looks at every aligned word instead of walking the chunks by their sizes. A header is three
    // words, type, size and version, and the version at +8 has to match as well, which weeds out
    // data that merely equal the type. The limit of 24 bytes leaves room for the header and a
    // nested one.
    for (size_t i = 0; i + 24 <= b.size(); i += 4) {
        RwUInt32 t, v;
        std::memcpy(&t, &b[i], 4);
        std::memcpy(&v, &b[i + 8], 4);
        if (t == type && v == rwLIBRARYCURRENTVERSION) {
            // Also asks for the type of the chunk nested directly inside, at +12. This tells a
            // real geometry or atomic chunk from another place where the same number is followed
            // by a version.
            if (structAfter) {
                RwUInt32 t2;
                std::memcpy(&t2, &b[i + 12], 4);
                if (t2 != structAfter) continue;
            }
            at.push_back(i);
        }
    }
    return at;
}

TEST_F(RpClumpStreamTest, DamagedDataIsRefusedWithItsError) {
    RpClump* original = MakeClump();
    const std::vector<RwUInt8> bytes = Write(original);
    RpClumpDestroy(original);
    const size_t geometry = chunks_of(bytes, rwID_GEOMETRY, rwID_STRUCT).at(0);
    const size_t geometryStruct = geometry + 12;
    // Two headers of 12 bytes lie between the start of the geometry chunk and its data. The cases
    // below use the data's words at +4 for the triangle count, +8 for the vertex count and +12 for
    // the morph targets.
    const size_t body = geometryStruct + 12;
    const size_t atomicStruct = chunks_of(bytes, rwID_ATOMIC, rwID_STRUCT).at(0) + 12;
    // 28 bytes of fixed fields, 16 of vertex colours and 32 of texture coordinates: the triangles
    // start 76 bytes into the data. A change to the geometry in MakeClump moves this offset.
    const size_t firstTriangle = body + 28 + 4 * 4 /*prelit*/ + 8 * 4 /*uv*/;
    const size_t materialBody = chunks_of(bytes, rwID_MATERIAL, rwID_STRUCT).at(0) + 24;
    // One damaged word for each case: the four bytes at `offset` are replaced by `value`, and the
    // read must fail with `error`. The indices are chosen against what MakeClump builds: frame 9
    // where there are two frames, geometry 3 where there is one.
    struct Case {
        const char* what;
        size_t offset;
        RwUInt32 value;
        RwInt32 error;
    } cases[] = {
        {"geometry struct of an older library", geometryStruct + 8, 0x30FFF, E_RW_BADVERSION},
        {"geometry struct of a newer library", geometryStruct + 8, 0x32001, E_RW_BADVERSION},
        {"atomic struct of a newer library", atomicStruct + 8, 0x33000, E_RW_BADVERSION},
        {"vertex count past the arrays", body + 8, 4000, E_RW_READ},
        {"negative triangle count", body + 4, 0xFFFFFFFF, E_RW_READ},
        {"more than 65535 vertices", body + 8, 70000, E_RW_TOOMANYVERTICES},
        {"no morph target", body + 12, 0, E_RW_READ},
        {"triangle past the vertices", firstTriangle, 0x00000009, E_RW_BADPARAM},
        {"triangle of a missing material", firstTriangle + 4, 0x00050000, E_RW_READ},
        {"atomic frame past the list", atomicStruct + 12, 9, E_RW_READ},
        {"atomic geometry past the list", atomicStruct + 16, 3, E_RW_READ},
        {"material texture word 2", materialBody + 12, 2, E_RW_READ},
        {"material texture word -1", materialBody + 12, 0xFFFFFFFF, E_RW_READ},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that a refusal comes from this one word and not from
        // earlier damage.
        std::vector<RwUInt8> bad = bytes;
        std::memcpy(&bad[c.offset], &c.value, 4);
        RpClump* clump = Read(bad);
        EXPECT_EQ(clump, nullptr) << c.what;
        RwError e;
        EXPECT_EQ(RwErrorGet(&e)->errorCode, c.error) << c.what;
        if (clump) RpClumpDestroy(clump);
    }
    // So are plug-in data the plug-in refuses (a version word other than 1).
    std::vector<RwUInt8> bad = bytes;
    const size_t matExt = chunks_of(bytes, 0x895303).at(0);
    // Lowest byte of the version in the first material's data, just past its 12-byte header. The
    // version becomes 2, and mat_read returns null.
    bad[matExt + 12] = 2;
    EXPECT_EQ(Read(bad), nullptr);
    bad[matExt + 12] = 1;
    // Third byte of the same word, which now reads 0x00020001. The mask in mat_read leaves 1, so
    // the clump is accepted.
    bad[matExt + 14] = 2; // only the low 16 bits count
    RpClump* ok = Read(bad);
    EXPECT_NE(ok, nullptr);
    RpClumpDestroy(ok);
}

TEST_F(RpClumpStreamTest, DamagedKitPluginChunksAreRefused) {
    RpClump* original = MakeClump();
    const std::vector<RwUInt8> bytes = Write(original);
    RpClumpDestroy(original);
    // Bodies (after the chunk headers): the geometry's skin comes before the atomics' chunks.
    const size_t skin = chunks_of(bytes, rwID_SKINPLUGIN).at(0) + 12;
    // The second skin chunk in the stream, which belongs to the first atomic.
    const size_t atomicSkin = chunks_of(bytes, rwID_SKINPLUGIN).at(1) + 12;
    // The node data start 20 bytes into this body, at 12 bytes a node. The cases at +20 + 12
    // therefore hit the second node: +4 is its index, +8 its flags.
    const size_t hierarchy = chunks_of(bytes, rwID_HANIMPLUGIN).at(0) + 12;
    const size_t effects = chunks_of(bytes, rwID_MATERIALEFFECTSPLUGIN).at(0) + 12;
    const size_t atomicEffects = chunks_of(bytes, rwID_MATERIALEFFECTSPLUGIN).at(1) + 12;
    // The skin body has 16 bytes of fixed fields and 52 for each of the three bones, so the map
    // starts at 172, the indices 12 bytes later at 184 and the weights 16 bytes later at 200.
    const size_t map = skin + 16 + 3 * 52, indices = map + 12, weights = indices + 16;
    struct Case {
        const char* what;
        size_t offset;
        RwUInt32 value;
        // True for one case only. 0x00000900 puts bone 9 in the second slot of vertex 0, whose
        // weights are {1, 0, 0, 0}, so the missing bone has no influence. 0x00000003 puts a
        // missing bone in the first slot, which has weight 1, and is refused.
        bool accepted;
    } cases[] = {
        {"skin of another version", skin, 0x101, false},
        {"skin of no bones", skin + 4, 0, false},
        {"skin of 257 bones", skin + 4, 257, false},
        {"skin of more bones than its chunk holds", skin + 4, 4, false},
        {"skin of another vertex count than its geometry", skin + 8, 5, false},
        {"skin flags unknown", skin + 12, 0x8, false},
        {"skin flags saying no normals", skin + 12, 0x3, false},
        {"bone map entry past the nodes", map + 4, 256, false},
        {"bone map naming a node twice", map + 4, 0, false},
        {"weighted index of a bone the skin lacks", indices, 0x00000003, false},
        {"unweighted index of a bone the skin lacks", indices, 0x00000900, true},
        {"weight not a number", weights, 0x7FC00000, false},
        {"atomic skin type 2", atomicSkin + 4, 2, false},
        {"hierarchy of another version", hierarchy, 0x200, false},
        {"hierarchy of 257 nodes", hierarchy + 8, 257, false},
        {"hierarchy of more nodes than its chunk holds", hierarchy + 8, 4, false},
        {"hierarchy of a negative node count", hierarchy + 8, 0xFFFFFFFF, false},
        {"hierarchy key-frame size negative", hierarchy + 16, 0xFFFFFFFF, false},
        {"node index past the nodes", hierarchy + 20 + 12 + 4, 3, false},
        {"node flags unknown", hierarchy + 20 + 12 + 8, 4, false},
        {"effect type 7", effects + 4, 7, false},
        {"dual blend mode 12", effects + 8, 12, false},
        {"has-texture word 2", effects + 16, 2, false},
        {"atomic effects word 2", atomicEffects + 4, 2, false},
    };
    const long before = kittest::live_blocks();
    for (const Case& c : cases) {
        std::vector<RwUInt8> bad = bytes;
        std::memcpy(&bad[c.offset], &c.value, 4);
        RpClump* clump = Read(bad);
        RwError e;
        RwErrorGet(&e);
        if (c.accepted) {
            EXPECT_NE(clump, nullptr) << c.what;
        } else {
            EXPECT_EQ(clump, nullptr) << c.what;
            EXPECT_EQ(e.errorCode, E_RW_READ) << c.what;
        }
        if (clump) RpClumpDestroy(clump);
    }
    // Holds for refused and accepted clumps alike, because the loop destroys those that were read.
    EXPECT_EQ(kittest::live_blocks(), before);
}

// Reads 3000 damaged copies of one stream. Reads out of bounds show up as a crash or under the
// sanitizer; the checks here are that no blocks are left over and that some of the damage is
// refused.
TEST_F(RpClumpStreamTest, RandomDamageNeverReadsOutOfBounds) {
    RpClump* original = MakeClump();
    const std::vector<RwUInt8> bytes = Write(original);
    RpClumpDestroy(original);
    const long before = kittest::live_blocks();
    // The fixed seed makes a failure repeatable. Taking remainders of the raw numbers, instead of
    // using a standard distribution, gives the same edits with every standard library.
    std::mt19937 rng(12345);
    // Values that strain counts, sizes and indices: zero, the limits of signed and 16-bit numbers,
    // the chunk header size and a valid version word.
    const RwUInt32 interesting[] = {
        0, 1, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFF, 0x10000, 12, rwLIBRARYCURRENTVERSION};
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<RwUInt8> bad = bytes;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Uses the current size, since an earlier edit of this round may have shortened the
            // stream.
            const size_t at = rng() % bad.size();
            switch (rng() % 4) {
            case 0:
                bad[at] ^= RwUInt8(1u << (rng() % 8));
                break;
            case 1:
                bad[at] = RwUInt8(rng());
                break;
            case 2:
                // Checks the unaligned position, then writes at the multiple of 4 below it, which
                // fits as well. With `at` = 10 the word goes to bytes 8 to 11, so it replaces one
                // whole field instead of parts of two.
                if (at + 4 <= bad.size()) {
                    const RwUInt32 v =
                        interesting[rng() % (sizeof(interesting) / sizeof(interesting[0]))];
                    std::memcpy(&bad[at & ~size_t(3)], &v, 4);
                }
                break;
            default:
                // Cuts the stream at a random position, which may be 0.
                bad.resize(at);
                break;
            }
            // Keeps at least one byte, because the next edit takes a remainder by the size and
            // would divide by zero.
            if (bad.empty()) bad.push_back(0);
        }
        RpClump* c = Read(bad);
        if (c) {
            ++accepted; // damage to values (colours, positions) reads as such
            RpClumpDestroy(c);
        }
    }
    EXPECT_EQ(kittest::live_blocks(), before);
    // If every round were accepted, the damage would not be reaching the reader's checks at all.
    EXPECT_LT(accepted, 3000);
}

} // namespace
