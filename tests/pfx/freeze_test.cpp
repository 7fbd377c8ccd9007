// Freezing and thawing the current fighter: the flag, the light masks, the cold light that
// follows the camera, the ice shards of fighter 19, and the thaw's safe paths.
#include "effects/yzu_ice.h"
#include "kernel/switch.h"
#include "pfx/fx.h"
#include "rig/plyr.h"
#include "stage/cam.h"
#include "tests/pfx/EffectFixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_messages;

// Sets up one fighter record that is both player one and the current fighter, then lets the tests
// call freeze_player and unfreeze_player directly. Their results are read from the record's flag,
// the fighter's light mask, the two handles for the light and its process, and the messages caught
// by the debug hook. The current fighter's pointers are globals, so a test can take them away to
// reach the paths without a record.
class Freeze : public EffectTest {
  protected:
    void SetUp() override {
        EffectTest::SetUp();
        init_qxpdata_plyrs();
        record_ = get_qxpdata_plyr();
        ASSERT_NE(record_, nullptr);
        record_->fighter_id = 3;
        record_->player_number = 0;
        p1_pdata = plyr_pdata = record_;
        p1_obj = plyr_obj = frame_object();
        p1_char = 3;
        p2_char = 5;
        freeze_light_list = nullptr;
        std::memset(static_cast<void*>(&camera_), 0, sizeof camera_);
        camera_obj = &camera_;
        // This empties the shards' alpha table, whose data pointer serves the tests as the sign
        // that shards were started.
        destroy_pfx_volkrash(nullptr);
        g_messages.clear();
        // The lambda captures nothing, so the messages go to a vector at file level.
        debug_error_set_test_hook([](const char* m) { g_messages.emplace_back(m); });
    }
    void TearDown() override {
        destroy_pfx_volkrash(nullptr);
        debug_error_set_test_hook(nullptr);
        camera_obj = nullptr;
        p1_pdata = plyr_pdata = nullptr;
        p1_obj = plyr_obj = nullptr;
        destroy_qxptrs(freeze_light_list);
        freeze_light_list = nullptr;
        EffectTest::TearDown();
    }
    static bool frozen(const qxpdata_plyr* r) { return r->plyr_flags & PLYR_FLAG_FROZEN; }
    qxpdata_plyr* record_ = nullptr;
    qxobj camera_;
};

TEST_F(Freeze, AFreezeLightsTheFighterByTheColdLightOnlyAndTwiceChangesNothing) {
    freeze_player();
    EXPECT_TRUE(frozen(record_));
    EXPECT_EQ(plyr_obj->light_mask, FREEZE_LIGHT_MASK);
    qxhdr* light = qxitem_get(&p1_freeze_light_item);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(reinterpret_cast<qxobj*>(light)->light_mask, 0x20u);
    qxproc* proc = find_qxproc_pid(PID_FREEZE_LIGHT);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc->priority, PRIORITY_FREEZE_LIGHT);
    // The second call must keep the same light and the same process, not replace them with equal
    // ones.
    freeze_player();
    EXPECT_EQ(qxitem_get(&p1_freeze_light_item), light);
    EXPECT_EQ(qxitem_get(&p1_freeze_proc_item), &proc->header);
    s32 procs = 0;
    // A search by pid gives a single process and would not show a duplicate, so the active list is
    // walked and the matches are counted.
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n))
        procs += reinterpret_cast<qxproc*>(n->object)->pid == PID_FREEZE_LIGHT;
    EXPECT_EQ(procs, 1);
}

TEST_F(Freeze, TheLightTurnsWithTheCamera) {
    freeze_player();
    auto* light = reinterpret_cast<qxobj*>(qxitem_get(&p1_freeze_light_item));
    ASSERT_NE(light, nullptr);
    // The angles are compared exactly because the light takes over the camera's pitch and yaw
    // unchanged. The second case has a roll of 0.5, which is not compared.
    for (const RwV3d ang : {RwV3d{0.3f, 1.2f, 0.0f}, RwV3d{-0.1f, 4.0f, 0.5f}}) {
        camera_.ang = ang;
        tick();
        EXPECT_EQ(light->ang.x, ang.x);
        EXPECT_EQ(light->ang.y, ang.y);
    }
    // Thawed by other means: the light goes with its process.
    record_->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
    tick();
    EXPECT_EQ(find_qxproc_pid(PID_FREEZE_LIGHT), nullptr);
    EXPECT_EQ(qxitem_get(&p1_freeze_light_item), nullptr);
}

TEST_F(Freeze, AThawRestoresTheLightMask) {
    struct row {
        s32 fighter;
        u8 select_flags;
        u32 mask;
    };
    // The mask is worked out from the record at the thaw and not saved at the freeze. The third
    // row shows it: the second left the fighter at 0x40, yet the variant flag makes the thaw give
    // 0x80.
    for (const row& r : {row{3, 0, 4}, row{22, 0, 0x40}, row{22, PLYR_SEL_VARIANT, 0x80}}) {
        record_->fighter_id = r.fighter;
        record_->select_flags = r.select_flags;
        freeze_player();
        unfreeze_player();
        EXPECT_FALSE(frozen(record_));
        EXPECT_EQ(plyr_obj->light_mask, r.mask) << r.fighter;
        // No tick has run since the thaw, so unfreeze_player itself removes the light and its
        // process.
        EXPECT_EQ(qxitem_get(&p1_freeze_light_item), nullptr);
        EXPECT_EQ(qxitem_get(&p1_freeze_proc_item), nullptr);
        EXPECT_EQ(find_qxproc_pid(PID_FREEZE_LIGHT), nullptr);
    }
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(Freeze, AThawWhenNotFrozenOnlySaysSo) {
    plyr_obj->light_mask = 0x0C;
    // Fighter 19 would throw shards at a real thaw, so an empty shard table below proves that the
    // call stopped before that step.
    p1_char = 19;
    unfreeze_player();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], "Tried to unfreeze a player who is NOT frozen!!");
    EXPECT_EQ(plyr_obj->light_mask, 0x0Cu);
    EXPECT_EQ(table_attack_iceball_shard_alpha.data, nullptr) << "no shards, so no shard table";
}

TEST_F(Freeze, FighterNineteenThrowsShardsAtAThawEvenWithoutARecord) {
    struct row {
        s32 p1, p2;
        bool with_record;
        s32 shards;
    };
    // One fighter 19 on either side is enough for shards. The last two rows have no record, and
    // there the thaw must pass over the frozen check and still decide by the two character
    // numbers.
    for (const row& r : {row{19, 5, true, 1}, row{3, 19, true, 1}, row{3, 5, true, 0},
                         row{3, 19, false, 1}, row{3, 5, false, 0}}) {
        p1_char = r.p1;
        p2_char = r.p2;
        // Without this the table built by an earlier row would make a later row without shards
        // look as if it had them.
        destroy_pfx_volkrash(nullptr);
        plyr_pdata = r.with_record ? record_ : nullptr;
        plyr_obj = r.with_record ? p1_obj : nullptr;
        if (r.with_record) freeze_player();
        unfreeze_player();
        // The shards' table is built by their first start.
        EXPECT_EQ(table_attack_iceball_shard_alpha.data != nullptr, r.shards == 1) << r.p1 << " " << r.p2 << " " << r.with_record;
    }
    plyr_pdata = record_;
    plyr_obj = p1_obj;
}

TEST_F(Freeze, AFreezeWhoseLightCannotBeMadeIsUndone) {
    // Every object record taken: the light has no carrier.
    std::vector<qxobj*> taken;
    // The limit keeps the loop finite if the pool never runs dry; the assertion after it makes
    // sure that the loop ended on a null object.
    while (taken.size() < 100000)
        if (qxobj* o = get_qxobj_frame(0x2001, nullptr))
            taken.push_back(o);
        else
            break;
    ASSERT_LT(taken.size(), 100000u);
    // 0x0C differs from the 4 that a thaw gives fighter 3, so the check below tells a mask put
    // back as it was from one worked out anew.
    plyr_obj->light_mask = 0x0C;
    freeze_player();
    // The objects go back before the checks, so the rest of the test and the teardown have a
    // working pool again.
    for (qxobj* o : taken) destroy_qxobj(o);
    EXPECT_FALSE(frozen(record_));
    EXPECT_EQ(plyr_obj->light_mask, 0x0Cu);
    EXPECT_EQ(find_qxproc_pid(PID_FREEZE_LIGHT), nullptr);
}

} // namespace
