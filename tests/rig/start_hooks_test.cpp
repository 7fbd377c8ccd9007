// Start hooks that need no disc: fighter 22's lights and their flicker, fighter 16's mirror
// table and fighter 3's hidden cloth bone.
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "platform/kit3d/RpLight.h"
#include "render/light.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"
#include "rig/plyr_table.h"
#include "rig/plyr_start_hooks.h"
#include "tests/rig/RigFixture.h"

#include <cmath>

namespace {

s32 count(qxlist* list) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(list); p; p = next_qxptr(p))
        ++n;
    return n;
}

class StartHooks : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        for (const light_qxlist& l : light_qxlists)
            *l.list = nullptr;
        record_ = get_qxpdata_plyr();
        ASSERT_NE(record_, nullptr);
        static const s32 list[] = {0x1000, 0x201F, 0};
        fighter_ = MakeObject({{0x1000, 0, {0, 1, 0}}, {0x201F, 0x1000, {0, 0.5f, -0.1f}}});
        ASSERT_EQ(build_bones_tbl(fighter_, list), 1);
        qxitem_set(&record_->obj, &fighter_->header);
        plyr_pdata = record_;
        plyr_obj = fighter_;
    }
    void TearDown() override {
        plyr_pdata = nullptr;
        plyr_obj = nullptr;
        brownian_motion_range = 15.0f;
        for (const light_qxlist& l : light_qxlists) {
            destroy_qxptrs(*l.list);
            *l.list = nullptr;
        }
        RigTest::TearDown();
    }
    qxpdata_plyr* record_ = nullptr;
    qxobj* fighter_ = nullptr;
};

// Each costume set of fighter 22 loads its own pair of lights into its own list only, and the
// flicker drives the ambient one, its phase kept within a turn whatever the random steps.
TEST_F(StartHooks, TorchLightsAndFlicker) {
    for (bool variant : {false, true}) {
        SCOPED_TRACE(variant);
        record_->select_flags = variant ? PLYR_SEL_VARIANT : 0;
        start_torch();
        EXPECT_EQ(count(&ap_pyrruk_light_list), variant ? 2 : 0);
        EXPECT_EQ(count(&pyrruk_light_list), variant ? 0 : 2);
        qxproc* p = find_qxproc_pid(PID_TORCH_FLICKER);
        ASSERT_NE(p, nullptr);
        auto* d = reinterpret_cast<qxpdata_torch_flicker*>(pdata_of_proc(p));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->light, dbg_rp_light);
        EXPECT_EQ(RpLightGetType(d->light), rpLIGHTAMBIENT);
        EXPECT_EQ(d->variant, variant ? 1u : 0u);
        // Steps of up to 33 radians wrap at once.
        brownian_motion_range = 1000.0f;
        for (s32 k = 0; k < 200; ++k) {
            const f32 phase = d->phase;
            qxproc_dispatch();
            const RwRGBAReal* c = RpLightGetColor(d->light);
            const f32 s = std::sin(phase);
            const f32 v = variant ? 0.125f * s + 0.625f : 0.28f * s + 0.72f;
            EXPECT_NEAR(c->red, v, 1e-3f);
            EXPECT_NEAR(c->green, variant ? 0.6f * v : v, 1e-3f);
            EXPECT_NEAR(c->blue, variant ? 1.0f : v, 1e-3f);
            ASSERT_GE(d->phase, 0.0f);
            ASSERT_LE(d->phase, kQxTwoPi);
        }
        destroy_qxprocs_pid(PID_TORCH_FLICKER);
        brownian_motion_range = 15.0f;
        for (qxlist* l : {&pyrruk_light_list, &ap_pyrruk_light_list}) {
            destroy_qxptrs(*l);
            *l = nullptr;
        }
    }
}

TEST_F(StartHooks, MirrorTableAndHiddenClothBone) {
    start_zogmar();
    EXPECT_EQ(fighter_->mirror_bone_table, &flipped_zogmar_bones);
    fighter_->mirror_bone_table = nullptr;
    start_alt_zogmar();
    EXPECT_EQ(fighter_->mirror_bone_table, &flipped_zogmar_bones);
    EXPECT_FALSE(fighter_->bones[1].vis_flags & BONE_HIDDEN);
    start_zehnupavro();
    EXPECT_TRUE(fighter_->bones[1].vis_flags & BONE_HIDDEN) << "cloth bone of tag 31";
    // Hooks whose weapons and objects find no art leave the fighter as it was.
    for (plyr_start_hook h : {start_hexmor, start_vostik, start_vrego, start_keshult})
        h();
    EXPECT_EQ(first_qxhdr(&fighter_->attached_list), nullptr);
    EXPECT_EQ(qxitem_get(&record_->aux_weapon), nullptr);
}

} // namespace
