// Models of art sections: stream models read in place, packed skinned models, the plug-in words
// they carry, the kit's refusals, and what a load leaves behind.
#include "AssetsTestUtil.h"
#include "assets/gcinstance.h"
#include "assets/instance.h"
#include "content/fighter_models.h"
#include "content/packed_model_writer.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpSkin.h"
#include "render/qx_plugins.h"
#include "rig/plyr_table.h"

#include <cstring>

namespace {

using content::bytes;

u32 le32_at(const bytes& b, std::size_t at) {
    return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}
void put_le32(bytes& b, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (8 * i));
}

// Offset of the struct chunk that opens the first chunk of `type` from `from` on (our writer's
// chunks all carry RW_LIBRARY_VERSION), or 0.
std::size_t struct_of(const bytes& b, u32 type, std::size_t from = 0) {
    for (std::size_t at = from; at + 24 <= b.size(); ++at)
        if (le32_at(b, at) == type && le32_at(b, at + 8) == RW_LIBRARY_VERSION &&
            le32_at(b, at + 12) == rwID_STRUCT && le32_at(b, at + 20) == RW_LIBRARY_VERSION)
            return at + 12;
    return 0;
}

RpAtomic* collect(RpAtomic* a, void* data) {
    static_cast<std::vector<RpAtomic*>*>(data)->push_back(a);
    return a;
}
std::vector<RpAtomic*> atomics_of(RpClump* c) {
    std::vector<RpAtomic*> out;
    RpClumpForAllAtomics(c, collect, &out);
    return out;
}

constexpr u32 kColour = 0xC08040;

class Models : public AssetsTest {
  protected:
    void SetUp() override {
        AssetsTest::SetUp();
        // The kit on the game's heaps, as the display starts it.
        stop_game_kit();
        ASSERT_TRUE(start_game_kit(setup_memory_functions()));
        start_kernel_lists();
        fgnd_qxobj_list = particle_qxobj_list = bone_hierarchy_qxobj_list = nullptr;
        heaps_at_start_ = heap_free_totals(); // the kit's own records stay until its stop
    }
    void TearDown() override {
        for (qxobj* o : objects_)
            destroy_qxobj(o);
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        EXPECT_EQ(packed_models_alive(), 0);
        AssetsTest::TearDown();
    }

    // Puts section bytes into a slot and processes them.
    section_table_entry* process_in_slot(u32 slot, const bytes& section) {
        section_table_entry& ste = section_slots[slot].ste;
        ste.size = static_cast<u32>(section.size());
        ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
        std::memcpy(ste.buffer, section.data(), section.size());
        ste.length = ste.size;
        return process_section_buffer(&ste, ste.buffer, ste.length) ? &ste : nullptr;
    }
    static content::texture_desc tex(const char* name) {
        content::texture_desc t;
        t.name = name;
        return t;
    }
    // Row 0 the stream prop, row 1 the same prop packed, rows 2 and 3 textures.
    static bytes prop_section(u32 id, const content::section_entry& model) {
        content::section_entry packed;
        packed.type_word = SEC_TYPE_PACKED_MODEL;
        packed.data = content::write_packed_model(content::prop_model(kColour, "Crate"), "crate", 8,
                                                  8, kColour);
        return content::write_section(id, {model, packed, content::texture_entry(tex("crate")),
                                           content::texture_entry(tex("other"))});
    }
    qxobj* keep(qxobj* o) {
        if (o) objects_.push_back(o);
        return o;
    }
    std::vector<qxobj*> objects_;
};

// Both forms of the prop give the same atomics, materials, words and textures.
TEST_F(Models, StreamAndPackedPropsCarryTheirPluginWordsAndTextures) {
    section_table_entry* ste =
        process_in_slot(15, prop_section(0x21, content::prop_model_entry(kColour, "CRATE", 0, 0)));
    ASSERT_NE(ste, nullptr);
    for (u32 row : {0u, 1u}) {
        SCOPED_TRACE(row);
        qxobj* o = keep(load_model(0x21 << 16 | row, 0x500));
        ASSERT_NE(o, nullptr);
        RpClump* c = o->clump[0];
        EXPECT_EQ(QXOBJDATA(c)->obj, o);
        const std::vector<RpAtomic*> a = atomics_of(c);
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(QXSOBJDATA(a[0])->word, 2u);
        EXPECT_EQ(QXSOBJDATA(a[1])->word & QX_PART_ID_MASK, 3u);
        EXPECT_NE(QXSOBJDATA(a[1])->word & QX_ATOMIC_TRANSLUCENT, 0u);
        RpGeometry* slab = RpAtomicGetGeometry(a[0]);
        RpGeometry* block = RpAtomicGetGeometry(a[1]);
        ASSERT_TRUE(slab && block);
        EXPECT_EQ(slab->numVertices, 24);
        EXPECT_EQ(block->numTriangles, 12);
        ASSERT_EQ(RpGeometryGetNumMaterials(block), 1);
        RpMaterial* m = RpGeometryGetMaterial(block, 0);
        EXPECT_EQ(QXMATERIALDATA(m)->word, 3u);
        EXPECT_EQ(QXMATERIALDATA(m)->shininess, 8.0f);
        EXPECT_EQ(QXMATERIALDATA(m)->qxmat, nullptr);
        EXPECT_EQ(m->color.red, 0xC0);
        EXPECT_EQ(QXMATERIALDATA(RpGeometryGetMaterial(slab, 0))->word, 2u);
        EXPECT_EQ(RpGeometryGetMaterial(slab, 0)->texture, nullptr);
        // Texture names match whatever their case.
        ASSERT_NE(m->texture, nullptr);
        EXPECT_STRCASEEQ(m->texture->name, "crate");
        const RwV3d* verts = block->morphTarget[0].verts;
        const bool in_place = reinterpret_cast<const u8*>(verts) >= ste->buffer &&
                              reinterpret_cast<const u8*>(verts) < ste->buffer + ste->length;
        if (row == 0) {
            // Read in place: the arrays are the section's, the texture the section's own.
            EXPECT_TRUE(in_place);
            EXPECT_EQ(m->texture, load_tga(15, 0x21 << 16 | 2));
        } else {
            EXPECT_FALSE(in_place);
            EXPECT_GE(m->texture->refCount, 1000);
        }
        EXPECT_NEAR(verts[0].y, 0.2f, 1e-6f); // the block's +x face first
    }
    // The translucent variant marks every atomic.
    qxobj* t = keep(load_model_transl(0x21 << 16 | 0, 0x501));
    ASSERT_NE(t, nullptr);
    EXPECT_NE(QXSOBJDATA(atomics_of(t->clump[0])[0])->word & QX_ATOMIC_TRANSLUCENT, 0u);
    // Art ids with bit 31 go through a named slot only; other entries are no models.
    EXPECT_EQ(load_model(0x80000000u | 0x21 << 16, 0x502), nullptr);
    EXPECT_EQ(load_model(0x21 << 16 | 2, 0x502), nullptr);
    EXPECT_EQ(load_model_from_slot(0x21 << 16, 0x502, -1), nullptr);
    EXPECT_EQ(load_model_for_plyr(0x21 << 16, 0x502, 0), nullptr);
}

// The struct chunks of geometries, atomics and native textures carry a library version in the
// window; a native texture must be of platform 6.
TEST_F(Models, VersionWindowAndPlatform) {
    struct version_case {
        u32 chunk;
        u32 version;
        bool loads;
    };
    const version_case cases[] = {
        {rwID_GEOMETRY, 0x30FFF, false}, {rwID_GEOMETRY, 0x31000, true},
        {rwID_GEOMETRY, 0x32000, true},  {rwID_GEOMETRY, 0x32001, false},
        {rwID_ATOMIC, 0x30FFF, false},   {rwID_ATOMIC, 0x32000, true},
        {rwID_ATOMIC, 0x32001, false},
    };
    for (const version_case& vc : cases) {
        SCOPED_TRACE(testing::Message() << vc.chunk << " " << std::hex << vc.version);
        content::section_entry e = content::prop_model_entry(kColour, "crate", 0, 0);
        const std::size_t at = struct_of(e.data, vc.chunk);
        ASSERT_NE(at, 0u);
        put_le32(e.data, at + 8, vc.version);
        section_table_entry* ste = process_in_slot(15, prop_section(0x22, e));
        ASSERT_NE(ste, nullptr);
        RpClump* c = build_model_clump(ste, 0);
        EXPECT_EQ(c != nullptr, vc.loads);
        RwError err;
        RwErrorGet(&err);
        if (!vc.loads) {
            EXPECT_EQ(err.errorCode, E_RW_BADVERSION);
        }
        if (c) RpClumpDestroy(c);
        unload_section(15);
    }
    // Platform 5, and a texture version out of the window: no texture for the row.
    for (std::size_t word : {0u, 1u}) {
        bytes s = content::write_section(0x23, {content::texture_entry(tex("crate"))});
        std::size_t at = 0;
        for (std::size_t i = 0; i + 16 <= s.size(); ++i)
            if (le32_at(s, i) == rwID_STRUCT && le32_at(s, i + 8) == RW_LIBRARY_VERSION &&
                le32_at(s, i + 12) == 6)
                at = i;
        ASSERT_NE(at, 0u);
        if (word == 0)
            put_le32(s, at + 12, 5);
        else
            put_le32(s, at + 8, 0x32001);
        section_table_entry* ste = process_in_slot(15, s);
        ASSERT_NE(ste, nullptr);
        EXPECT_EQ(load_tga(15, 0x23 << 16), nullptr);
        unload_section(15);
    }
}

// A native geometry points its morph target straight after the struct's fixed words.
TEST_F(Models, NativeGeometrySkipsNoArrays) {
    bytes chunk;
    auto w = [&](u32 v) {
        for (int i = 0; i < 4; ++i)
            chunk.push_back(u8(v >> (8 * i)));
    };
    const u32 body = 28 + 24 + 3 * 12;
    w(rwID_STRUCT), w(body), w(0x31000);
    w(rpGEOMETRYNATIVE | rpGEOMETRYPOSITIONS | rpGEOMETRYTEXTURED), w(1), w(3), w(1);
    for (int i = 0; i < 3; ++i)
        w(0x3F800000);
    for (int i = 0; i < 4; ++i)
        w(0);
    w(1), w(0);
    for (int i = 0; i < 9; ++i)
        w(0x40000000); // 2.0
    w(rwID_MATLIST), w(16), w(0x31000), w(rwID_STRUCT), w(4), w(0x31000), w(0);
    w(rwID_EXTENSION), w(0), w(0x31000);
    alignas(16) static u8 buffer[512];
    std::memcpy(buffer, chunk.data(), chunk.size());
    RwMemory mem = {buffer, static_cast<RwUInt32>(chunk.size())};
    RwStream* s = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RpGeometry* g = InPlaceGeometryRead(s);
    RwStreamClose(s, nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->texCoords[0], nullptr);
    EXPECT_EQ(g->triangles, nullptr);
    EXPECT_EQ(reinterpret_cast<u8*>(g->morphTarget[0].verts), buffer + 12 + 28 + 24);
    EXPECT_EQ(g->morphTarget[0].verts[2].z, 2.0f);
    RpGeometryDestroy(g);
}

TEST_F(Models, PackedFramesTexturesAndNativeSizes) {
    content::model_desc m = content::prop_model(kColour, "CRATE");
    m.frames.resize(2);
    m.frames[1].parent = 0;
    m.frames[1].matrix = {0.98f, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // determinant 0.98
    m.atomics[1].frame = 1;
    bytes packed = content::write_packed_model(m, "crate", 8, 8, kColour);
    const u32 raster_list = 8;
    const u32 clump_at =
        raster_list + (u32(packed[0]) << 24 | packed[1] << 16 | packed[2] << 8 | packed[3]);
    const u32 length = u32(packed.size()) - clump_at;
    testing::internal::CaptureStdout();
    skin_model_record* r = SkinLoad(packed.data() + raster_list, clump_at - raster_list, length,
                                    u32(packed.size()) - raster_list);
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_NE(r, nullptr) << said;
    EXPECT_EQ(said.find("Size Difference"), std::string::npos) << said;
    RpClump* c = r->object->clump;
    const std::vector<RpAtomic*> a = atomics_of(c);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(RwFrameGetMatrix(RpAtomicGetFrame(a[0]))->flags & rwMATRIXTYPEORTHONORMAL,
              rwMATRIXTYPEORTHONORMAL);
    EXPECT_EQ(RwFrameGetMatrix(RpAtomicGetFrame(a[1]))->flags & rwMATRIXTYPEMASK, 0u);
    EXPECT_STREQ(RpGeometryGetMaterial(RpAtomicGetGeometry(a[1]), 0)->texture->name, "CRATE");
    RpClumpDestroy(c);
    EXPECT_EQ(packed_models_alive(), 0);
}

// A native-data size word 32 bytes too large is reported, and the model loads all the same.
TEST_F(Models, PackedNativeSizeMismatchIsOnlyReported) {
    content::model_desc m = content::prop_model(kColour, "");
    m.geometries.pop_back();
    m.atomics.pop_back();
    bytes packed = content::write_packed_model(m, "", 8, 8, kColour);
    auto be_at = [&](std::size_t at) {
        return u32(packed[at]) << 24 | u32(packed[at + 1]) << 16 | u32(packed[at + 2]) << 8 |
               packed[at + 3];
    };
    auto put_be = [&](std::size_t at, u32 v) {
        for (int i = 0; i < 4; ++i)
            packed[at + i] = u8(v >> (24 - 8 * i));
    };
    // The slab's row {native size, format, 12 triangles, 24 vertices, 1 morph target} and its
    // native data, which starts with {24 vertices, positions and normals, 1 texture set}.
    std::size_t row = 0, native = 0;
    for (std::size_t at = 8; at + 20 <= packed.size(); at += 4) {
        if (!row && be_at(at + 8) == 12 && be_at(at + 12) == 24 && be_at(at + 16) == 1) row = at;
        if (row && !native && at > row && be_at(at) == 24 && be_at(at + 4) == 3 &&
            be_at(at + 8) == 1)
            native = at;
    }
    ASSERT_TRUE(row && native);
    const u32 size = be_at(row);
    packed.insert(packed.begin() + long(native + size), 32, 0);
    put_be(row, size + 32);
    put_be(4, be_at(4) + 32); // the clump block's length
    const u32 raster_list = 8, clump_at = raster_list + be_at(0);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    skin_model_record* r =
        SkinLoad(packed.data() + raster_list, clump_at - raster_list, u32(packed.size()) - clump_at,
                 u32(packed.size()) - raster_list);
    const std::string said =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    ASSERT_NE(r, nullptr) << said;
    EXPECT_NE(said.find("geoGet Size Difference: " + std::to_string(size) +
                        " != " + std::to_string(size + 32)),
              std::string::npos)
        << said;
    EXPECT_EQ(RpAtomicGetGeometry(atomics_of(r->object->clump)[0])->numTriangles, 12);
    RpClumpDestroy(r->object->clump);
}

// F10: every load of a packed model and of a stream model gives back all it took.
TEST_F(Models, LoadingAndDestroyingLeavesTheHeapsAsTheyWere) {
    section_table_entry* ste =
        process_in_slot(15, prop_section(0x24, content::prop_model_entry(kColour, "crate", 0, 0)));
    ASSERT_NE(ste, nullptr);
    const std::vector<u32> before = heap_free_totals();
    for (int i = 0; i < 100; ++i)
        for (u32 row : {0u, 1u}) {
            qxobj* o = load_model(0x24 << 16 | row, 0x600);
            ASSERT_NE(o, nullptr);
            destroy_qxobj(o);
        }
    EXPECT_EQ(packed_models_alive(), 0);
    EXPECT_EQ(heap_free_totals(), before);
}

// The fighter of the built-in disc: a skinned humanoid with the human bone tags, bind pose.
// The hierarchy's bind pose is the inverse of each skin-to-bone matrix; pure translations take
// a short way that must give the general inverse bit for bit (signed zeros included), and every
// other matrix still gets the general one.
TEST_F(Models, BindPoseInversesAreTheKitsBitForBit) {
    const RwReal nz = -0.0f, tiny = 1e-40f, huge = 3e38f;
    struct Case {
        RwV3d right, up, at, pos;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {nz, nz, nz}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {nz, -2.5f, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, nz, -7}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.3f, -0.6f, 1.75f}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {tiny, -tiny, huge}},
        {{1, nz, 0}, {0, 1, 0}, {0, 0, 1}, {nz, 2, nz}}, // a signed zero in a rotation row
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {1, 2, 3}},   // a turn
        {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}},    // a scale
    };
    const RwUInt32 n = sizeof cases / sizeof cases[0];
    RpGeometry* g = RpGeometryCreate(1, 0, rpGEOMETRYPOSITIONS);
    const RwUInt32 idx[1] = {0};
    const RwMatrixWeights w[1] = {{1, 0, 0, 0}};
    RpSkin* skin = RpSkinCreate(1, n, w, idx, nullptr);
    ASSERT_NE(skin, nullptr);
    for (RwUInt32 i = 0; i < n; ++i) {
        RwMatrix& m = skin->skinToBoneMatrices[i];
        m.right = cases[i].right, m.up = cases[i].up, m.at = cases[i].at, m.pos = cases[i].pos;
        m.flags = 0x5 + i;
    }
    ASSERT_NE(RpSkinGeometrySetSkin(g, skin), nullptr);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpHAnimHierarchy* h = RpHAnimHierarchyCreate(RwInt32(n), nullptr, nullptr, 0, 36);
    ASSERT_NE(h, nullptr);
    SetHierarchyForSkinAtomic(a, h);
    for (RwUInt32 i = 0; i < n; ++i) {
        RwMatrix want = h->pMatrixArray[i]; // the pads as the hierarchy has them
        ASSERT_NE(RwMatrixInvert(&want, &skin->skinToBoneMatrices[i]), nullptr);
        EXPECT_EQ(std::memcmp(&want, &h->pMatrixArray[i], sizeof want), 0) << "case " << i;
    }
    RpHAnimHierarchyDestroy(h);
    RpAtomicDestroy(a);
    RpGeometryDestroy(g);
}

TEST_F(Models, TheDiscsFighterModelIsSkinnedOnTheHumanBones) {
    load_ssf(dir("wedrix.ssf"));
    const ssf_dir_entry* row = dir("wedrix.ssf") + 1;
    load_section(2, row->info);
    const section_table_entry& ste = section_slots[2].ste;
    ASSERT_EQ(ste.processed, 1u);
    std::vector<RwMatrix> first_bind;
    for (u32 entry : {1u, 2u}) {
        SCOPED_TRACE(entry);
        qxobj* o = keep(load_model_from_slot(ste.id << 16 | entry, 0x700, 2));
        ASSERT_NE(o, nullptr);
        RpClump* c = o->clump[0];
        RpHAnimHierarchy* h = nullptr;
        ASSERT_NE(GetChildFrameHierarchy(RpClumpGetFrame(c), &h), nullptr);
        ASSERT_EQ(h->numNodes, 94);
        // The hierarchy frame is the identity below the clump's.
        const RwMatrix* hm = RwFrameGetMatrix(h->parentFrame);
        EXPECT_EQ(hm->pos.x, 0.0f);
        EXPECT_EQ(hm->right.x, 1.0f);
        for (s32 tag : {0x1000, 0x1009, 0x1010, 0x102D, 0x1036, 0x1037, 0x1, 0xA, 0x2001, 0x2024})
            EXPECT_GE(RpHAnimIDGetIndex(h, tag), 0) << std::hex << tag;
        const std::vector<RpAtomic*> a = atomics_of(c);
        ASSERT_EQ(a.size(), 1u);
        const RpSkin* skin = RpSkinGeometryGetSkin(RpAtomicGetGeometry(a[0]));
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(RpSkinGetNumBones(skin), 94u);
        if (entry == 1) {
            // A stream model's skin leaves its per-vertex arrays in the section.
            const auto* at = reinterpret_cast<const u8*>(RpSkinGetVertexBoneWeights(skin));
            EXPECT_TRUE(at >= ste.buffer && at < ste.buffer + ste.length);
            at = reinterpret_cast<const u8*>(RpSkinGetVertexBoneIndices(skin));
            EXPECT_TRUE(at >= ste.buffer && at < ste.buffer + ste.length);
        }
        const RwMatrix* stb = RpSkinGetSkinToBoneMatrices(skin);
        for (u32 b = 0; b < 94; ++b) {
            // Identity rotations; the hierarchy starts in the bind pose.
            EXPECT_EQ(stb[b].right.x, 1.0f);
            EXPECT_EQ(stb[b].up.y, 1.0f);
            EXPECT_EQ(stb[b].at.z, 1.0f);
            EXPECT_EQ(stb[b].right.y, 0.0f);
        }
        // The reflection model is the same figure in another colour.
        const RwRGBA col = RpGeometryGetMaterial(RpAtomicGetGeometry(a[0]), 0)->color;
        static RwRGBA other;
        if (entry == 1)
            other = col;
        else
            EXPECT_FALSE(col.red == other.red && col.green == other.green &&
                         col.blue == other.blue);
    }
}

} // namespace

namespace {
// Every model the fighter table names (each fighter, both costumes and both variants, figure
// and reflection) is a model at that entry of its section on the disc.
// The game art's model entries the game loads by number: the decal (6), the shadow box (7) with
// the texture the shadow replaces, the ladder screen's sky (8) and its backdrop (9), each
// material with its texture.
TEST_F(Models, TheGameArtsModelsLoadWithTheirTextures) {
    load_ssf(dir("gameart.ssf"));
    load_section(0, rec("gameart.sec"));
    ASSERT_EQ(section_slots[0].ste.processed, 1u);
    for (u32 entry : {6u, 7u, 8u, 9u}) {
        SCOPED_TRACE(entry);
        qxobj* o = keep(load_model_from_slot(0x10000 | entry, 0x700, 0));
        ASSERT_NE(o, nullptr);
        const std::vector<RpAtomic*> atomics = atomics_of(o->clump[0]);
        EXPECT_FALSE(atomics.empty());
        // Every material finds its texture among the entry's.
        for (RpAtomic* a : atomics) {
            const RpGeometry* g = RpAtomicGetGeometry(a);
            for (RwInt32 m = 0; m < RpGeometryGetNumMaterials(g); ++m)
                EXPECT_NE(RpMaterialGetTexture(RpGeometryGetMaterial(g, m)), nullptr) << m;
        }
        if (entry == 7) { EXPECT_NE(obj_find_material_with_texture(o, "SHADOWBOX"), nullptr); }
    }
}

TEST_F(Models, EveryModelTheFighterTableNamesLoadsFromTheDisc) {
    for (s32 id = 0; id < s32(NUM_FIGHTERS); ++id) {
        const plyr_table_row& row = plyr_table[id];
        const struct {
            const qx_file_info* section;
            u32 model, reflection;
        } sets[] = {
            {row.costume[0].model_section, row.costume[0].model_artid, row.costume[0].reflection_artid},
            {row.costume[1].model_section, row.costume[1].model_artid, row.costume[1].reflection_artid},
            {row.variant[0].model_section, row.variant[0].model_artid, row.variant[0].reflection_artid},
            {row.variant[1].model_section, row.variant[1].model_artid, row.variant[1].reflection_artid},
        };
        for (const auto& s : sets) {
            SCOPED_TRACE(testing::Message() << "fighter " << id << " model " << std::hex << s.model);
            ASSERT_NE(s.section, nullptr);
            load_ssf(s.section->home);
            load_section(2, s.section);
            ASSERT_EQ(section_slots[2].ste.processed, 1u);
            EXPECT_EQ(section_slots[2].ste.id, s.model >> 16);
            for (u32 art : {s.model, s.reflection}) {
                qxobj* o = load_model_from_slot(art, 0x700, 2);
                EXPECT_NE(o, nullptr) << std::hex << art;
                if (o) destroy_qxobj(o);
            }
            unload_section(2);
        }
    }
}
} // namespace
