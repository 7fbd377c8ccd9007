/*
 * Checks the game data that the plugins add to materials, atomics and clumps, from attachment
 * through creation, cloning and streaming. The fixture attaches the three plugins between engine
 * initialisation and opening, the only stage at which the last part of the sequence still accepts
 * them, and closes the engine down in reverse. The data is reached through the per-object access
 * macros. Plain values such as the words and the shininess follow a material through a clone or a
 * stream, while its pointer to a game record comes back null.
 */
#include "render/qx_plugins.h"

#include "platform/kit3d/RwEngine.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class QxPlugins : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(RwEngineInit(nullptr, 0, 0x100000));
        ASSERT_TRUE(RpClumpQxobjPluginAttach());
        ASSERT_TRUE(RpAtomicQxsobjPluginAttach());
        ASSERT_TRUE(RpMaterialQxmaterialPluginAttach());
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
    }
    void TearDown() override {
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
    }
};

TEST_F(QxPlugins, NewObjectsCarryNoGameData) {
    // A local offset of 0 would put the data on top of the material's own first bytes, so it must
    // be above 0; the global offset only has to be non-negative.
    EXPECT_GT(QxmaterialLocalOffset, 0);
    EXPECT_GE(QxmaterialGlobalOffset, 0);
    RpMaterial* m = RpMaterialCreate();
    EXPECT_EQ(QXMATERIALDATA(m)->word, 0u);
    EXPECT_EQ(QXMATERIALDATA(m)->shininess, 0.0f);
    EXPECT_EQ(QXMATERIALDATA(m)->qxmat, nullptr);
    RpAtomic* a = RpAtomicCreate();
    EXPECT_EQ(QXSOBJDATA(a)->word, 0u);
    EXPECT_EQ(QXSOBJDATA(a)->sobj, nullptr);
    RpClump* c = RpClumpCreate();
    EXPECT_EQ(QXOBJDATA(c)->obj, nullptr);
    RpClumpDestroy(c);
    RpAtomicDestroy(a);
    RpMaterialDestroy(m);
}

TEST_F(QxPlugins, ClonesCopyTheWordsButNotTheGameRecords) {
    RpAtomic* a = RpAtomicCreate();
    QXSOBJDATA(a)->word = QX_ATOMIC_TRANSLUCENT | 7;
    // The record pointers in this test are just non-null markers made from the object's own
    // address; the test compares them and never follows them.
    QXSOBJDATA(a)->sobj = reinterpret_cast<qxsobj*>(a);
    RpAtomic* ca = RpAtomicClone(a);
    EXPECT_EQ(QXSOBJDATA(ca)->word, QX_ATOMIC_TRANSLUCENT | 7);
    EXPECT_EQ(QXSOBJDATA(ca)->sobj, nullptr);

    RpMaterial* m = RpMaterialCreate();
    *QXMATERIALDATA(m) = {QX_MATERIAL_FLAG | 5, 12.5f, reinterpret_cast<qxmaterial*>(m)};
    RpMaterial* cm = RpMaterialClone(m);
    EXPECT_EQ(QXMATERIALDATA(cm)->word, QX_MATERIAL_FLAG | 5);
    EXPECT_EQ(QXMATERIALDATA(cm)->shininess, 12.5f);
    EXPECT_EQ(QXMATERIALDATA(cm)->qxmat, nullptr);

    RpClump* c = RpClumpCreate();
    RpClump* other = RpClumpCreate();
    QXOBJDATA(c)->obj = reinterpret_cast<qxobj*>(c);
    // Called directly, the clump copier does carry the pointer over, unlike what cloning does for
    // atomics and materials.
    QxobjDataCopier(other, c, QxobjLocalOffset, sizeof(QxobjData));
    EXPECT_EQ(QXOBJDATA(other)->obj, reinterpret_cast<qxobj*>(c));
    for (RpAtomic* x : {a, ca})
        RpAtomicDestroy(x);
    for (RpMaterial* x : {m, cm})
        RpMaterialDestroy(x);
    RpClumpDestroy(c);
    RpClumpDestroy(other);
}

// Uses no fixture, because the fixture would attach the plugins before opening the engine. The
// engine is never started here, so there is nothing to stop.
TEST(QxPluginsAttach, RefusedOnceTheEngineIsOpen) {
    ASSERT_TRUE(RwEngineInit(nullptr, 0, 0x100000));
    ASSERT_TRUE(RwEngineOpen(nullptr));
    EXPECT_FALSE(RpAtomicQxsobjPluginAttach());
    EXPECT_FALSE(RpMaterialQxmaterialPluginAttach());
    EXPECT_FALSE(RpClumpQxobjPluginAttach());
    RwEngineClose();
    RwEngineTerm();
}

} // namespace

namespace {

// A material written with its game words, its version word patched, read back.
RpMaterial* round_trip(RpMaterial* m, u32 version_word) {
    RwStream* w = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMWRITE, nullptr);
    EXPECT_TRUE(RpMaterialStreamWrite(m, w));
    // Closing the write stream hands its buffer over through mem; this function then owns it and
    // frees it after the read stream has been closed.
    RwMemory mem{};
    RwStreamClose(w, &mem);
    // The game chunk {id, size, version} then its body, whose first word is the version.
    for (RwUInt32 at = 0; at + 16 <= mem.length; at += 4) {
        RwUInt32 id;
        std::memcpy(&id, mem.start + at, 4);
        if (id == QXMATERIAL_PLUGIN_ID) {
            // The chunk header is three 4-byte words, so the body's version word is at offset 12;
            // the loop bound of 16 keeps these last 4 bytes inside the buffer.
            std::memcpy(mem.start + at + 12, &version_word, 4);
            break;
        }
    }
    RwStream* r = RwStreamOpen(rwSTREAMMEMORY, rwSTREAMREAD, &mem);
    RpMaterial* back = RpMaterialStreamRead(r);
    RwStreamClose(r, nullptr);
    RwFree(mem.start);
    return back;
}

TEST_F(QxPlugins, StreamedWordsAndTheirVersion) {
    RpMaterial* m = RpMaterialCreate();
    *QXMATERIALDATA(m) = {QX_MATERIAL_FLAG | 9, 32.0f, reinterpret_cast<qxmaterial*>(m)};
    // Only the low 16 bits of the version count.
    RpMaterial* back = round_trip(m, 0x00020001);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QXMATERIALDATA(back)->word, QX_MATERIAL_FLAG | 9);
    EXPECT_EQ(QXMATERIALDATA(back)->shininess, 32.0f);
    EXPECT_EQ(QXMATERIALDATA(back)->qxmat, nullptr);
    RpMaterialDestroy(back);
    // An unsupported version fails the read of the whole material instead of leaving the game data
    // at its defaults.
    EXPECT_EQ(round_trip(m, 2), nullptr);
    RpMaterialDestroy(m);
    // The sizes are fixed and need no object: 12 bytes hold the version, the word and the
    // shininess, 8 hold the version and the word, and a clump streams nothing.
    EXPECT_EQ(QxmaterialDataGetStreamSize(nullptr, 0, 0), 12);
    EXPECT_EQ(QxsobjDataGetStreamSize(nullptr, 0, 0), 8);
    EXPECT_EQ(QxobjDataGetStreamSize(nullptr, 0, 0), 0);
    EXPECT_EQ(QxsobjDataReadStream(nullptr, 8, m, 0, 0), nullptr);
}

} // namespace
