// Pebbles: one atomic drawn once per copy through the kit's replaceable render callback, each
// copy at the frame's matrix followed by its own, read back through the lazily updated LTM.
#include "kernel/qx_sobj.h"
#include "pfx/qx_pebble.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RwFrame.h"
#include "render/qx_plugins.h"
#include "tests/pfx/EffectFixture.h"

#include <vector>

namespace {

std::vector<RwV3d> g_drawn;
RpAtomic* recording_callback(RpAtomic* a) {
    // Reading the LTM here, during the draw, makes the kit bring it up to date, so the entry is
    // the place this copy is drawn at and not the frame's final one.
    g_drawn.push_back(RwFrameGetLTM(RpAtomicGetFrame(a))->pos);
    return a;
}

class Pebble : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        g_drawn.clear();
        parent_ = RwFrameCreate();
        child_ = RwFrameCreate();
        RwFrameAddChild(parent_, child_);
        RwFrameGetMatrix(parent_)->pos = {0, 2, 0};
        RwFrameGetMatrix(child_)->pos = {3, 0, 0};
        // Writing through RwFrameGetMatrix does not mark a frame as changed; this call does, so
        // that the LTMs are recomputed.
        RwFrameUpdateObjects(parent_);
        atomic_ = RpAtomicCreate();
        RpAtomicSetFrame(atomic_, child_);
        RpAtomicSetRenderCallBack(atomic_, recording_callback);
        sobj_ = get_qxsobj(child_);
        ASSERT_NE(sobj_, nullptr);
        // The link is needed both ways: pebble creation takes the atomic from the sobj, while a
        // render callback is handed only the atomic.
        sobj_->atomic = atomic_;
        QXSOBJDATA(atomic_)->sobj = sobj_;
    }
    void TearDown() override {
        // The sobj goes first, while the atomic and the frame it refers to still exist.
        if (sobj_->header.instance) qxhdr_destroy(&sobj_->header);
        RpAtomicDestroy(atomic_);
        RwFrameDestroyHierarchy(parent_);
        EffectTest::TearDown();
    }
    RwFrame* parent_ = nullptr;
    RwFrame* child_ = nullptr;
    RpAtomic* atomic_ = nullptr;
    qxsobj* sobj_ = nullptr;
};

TEST_F(Pebble, EveryCopyDrawsAtItsMatrixAndTheFrameIsKept) {
    pebble* p = create_pebble_userdata(sobj_, 20, 8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(qxitem_get(&sobj_->user_data), &p->header);
    EXPECT_EQ(RpAtomicGetRenderCallBack(atomic_), pebble_render_callback);
    // Copies start as identity, so one whose matrix is left alone draws exactly at the frame.
    EXPECT_EQ(p->matrices[7].flags, PEBBLE_IDENTITY_FLAGS);
    EXPECT_EQ(p->extra_bytes, reinterpret_cast<u8*>(p->saved + 1));
    p->matrices[5].pos = {1, 0, 0};
    const RwMatrix before = *RwFrameGetMatrix(child_);

    RpAtomicRender(atomic_);
    ASSERT_EQ(g_drawn.size(), 20u);
    for (size_t i = 0; i < g_drawn.size(); ++i) {
        // The child at (3, 0, 0) under a parent at (0, 2, 0) is at (3, 2, 0) in the world; copy 5
        // adds 1 and lands at x = 4.
        const f32 x = i == 5 ? 4.0f : 3.0f; // one unit along the parent's x
        EXPECT_EQ(g_drawn[i].x, x) << i;
        EXPECT_EQ(g_drawn[i].y, 2.0f) << i;
    }
    const RwMatrix after = *RwFrameGetMatrix(child_);
    EXPECT_EQ(std::memcmp(&before.right, &after.right, sizeof(RwV3d)), 0);
    EXPECT_EQ(std::memcmp(&before.pos, &after.pos, sizeof(RwV3d)), 0);
    EXPECT_EQ(RwFrameGetLTM(child_)->pos.x, 3.0f);
}

TEST_F(Pebble, NothingIsDrawnOnceThePebbleIsGone) {
    pebble* p = create_pebble_userdata(sobj_, 3, 0);
    ASSERT_NE(p, nullptr);
    qxhdr_destroy(&p->header);
    // Rendering after the pebble is destroyed does not fall back to a plain draw of the atomic:
    // the recording callback is not reached.
    RpAtomicRender(atomic_);
    EXPECT_TRUE(g_drawn.empty());
    EXPECT_EQ(create_pebble_userdata(nullptr, 3, 0), nullptr);
    sobj_->atomic = nullptr;
    EXPECT_EQ(create_pebble_userdata(sobj_, 3, 0), nullptr);
    // Put back so that TearDown finds the sobj and its atomic linked again.
    sobj_->atomic = atomic_;
}

} // namespace
