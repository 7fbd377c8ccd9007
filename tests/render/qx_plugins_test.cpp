#include "render/qx_plugins.h"

#include "platform/kit3d/RwEngine.h"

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
    QxobjDataCopier(other, c, QxobjLocalOffset, sizeof(QxobjData));
    EXPECT_EQ(QXOBJDATA(other)->obj, reinterpret_cast<qxobj*>(c));
    for (RpAtomic* x : {a, ca})
        RpAtomicDestroy(x);
    for (RpMaterial* x : {m, cm})
        RpMaterialDestroy(x);
    RpClumpDestroy(c);
    RpClumpDestroy(other);
}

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
