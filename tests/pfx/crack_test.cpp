// The wall crack over the disc's crack model and its growing animation, and the sky's lightning
// scripts with their thunder.
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_sobj.h"
#include "pfx/fx.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpMaterial.h"
#include "sound/snd_req.h"
#include "tests/render/Flat2DFixture.h"

#include <vector>

namespace {

// Runs the wall slam and the lightning script as real processes, with the process walk driven one
// pass at a time by tick(). A hook stores each requested sound in g_sounds with the value of
// g_tick, which rises only after a walk, so a sound from the first walk carries tick 0. The tests
// read material alphas after each walk and check them, with the lifetimes and sound times, against
// exact tick counts. SetUp must reset the two globals, since they outlive a single test.
std::vector<std::pair<s32, u32>> g_sounds; // {tick, sound}
s32 g_tick = 0;

class Crack : public Flat2D {
  protected:
    void SetUp() override {
        Flat2D::SetUp();
        g_sounds.clear();
        g_tick = 0;
        snd_req_set_test_hook([](u32 n) { g_sounds.emplace_back(g_tick, n); });
        fighter_ = get_qxobj_frame(0x2001, nullptr);
        ASSERT_NE(fighter_, nullptr);
        // This point is 10 units from the origin, so the outward direction is exactly (0.6, 0.8)
        // in x and z, the factors the position checks use.
        fighter_->pos = {6.0f, 0.0f, 8.0f};
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        // Processes go before the crack objects and the fighter, so none is left running over
        // objects already destroyed.
        destroy_all_qxprocs();
        init_qxproc();
        destroy_qxobjs_oid(OID_WALL_CRACK);
        destroy_qxobj(fighter_);
        destroy_qxptrs(fgnd_qxobj_list); // the pool is made afresh by the next test
        fgnd_qxobj_list = nullptr;
        Flat2D::TearDown();
    }
    static void tick() {
        qxproc_dispatch();
        do_delayed_mem_frees();
        ++g_tick;
    }
    static u8 alpha_of(RpAtomic* a) {
        return RpMaterialGetColor(RpGeometryGetMaterial(RpAtomicGetGeometry(a), 0))->alpha;
    }
    static qxobj* crack() {
        for (qxptr* n = first_qxptr(&fgnd_qxobj_list); n; n = next_qxptr(n))
            if (reinterpret_cast<qxobj*>(n->object)->oid == OID_WALL_CRACK) return reinterpret_cast<qxobj*>(n->object);
        return nullptr;
    }
    qxobj* fighter_ = nullptr;
};

TEST_F(Crack, TheCrackFacesTheArenaFadesAndLivesSixAndFortyThreeTicks) {
    fx_wall_slam(fighter_);
    qxobj* c = crack();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->scale.x, 1.5f);
    EXPECT_EQ(c->scale.z, 1.0f);
    EXPECT_NEAR(c->pos.x, 6.0f + 0.25f * 0.6f, 1e-5f); // 0.25 into the wall, away from the centre
    EXPECT_NEAR(c->pos.z, 8.0f + 0.25f * 0.8f, 1e-5f);
    EXPECT_EQ(c->ang.x, 0.0f);
    qxsobj* s = obj_find_sobj_by_id(c, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sort_bias, -10000.0f);
    EXPECT_TRUE(RpGeometryGetFlags(RpAtomicGetGeometry(s->atomic)) & rpGEOMETRYMODULATEMATERIALCOLOR);
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_EQ(g_sounds[0].second, u32(SND_WALL_CRACK));
    // The weak reference turns null once the crack is destroyed. The loop asks it before each
    // sample because s->atomic may not be read after that.
    qxitem held;
    qxitem_set(&held, &c->header);
    std::vector<s32> alphas;
    // The limit of 100 turns a process that never ends into a failed tick count instead of a hang.
    while (find_qxproc_pid(PID_WALL_SLAM) && g_tick < 100) {
        tick();
        if (qxitem_get(&held)) alphas.push_back(alpha_of(s->atomic));
    }
    // Alpha falls by 6 a tick after the six of the countdown: 42 steps leave 255 - 252 = 3, so the
    // 43rd uses it up.
    EXPECT_EQ(g_tick, 6 + 43);
    EXPECT_EQ(qxitem_get(&held), nullptr);
    ASSERT_GE(alphas.size(), 8u);
    EXPECT_EQ(alphas[5], 255); // the countdown
    EXPECT_EQ(alphas[6], 249);
    EXPECT_EQ(alphas[7], 243);
}

TEST_F(Crack, TheAnimationStopsAtFrameTwenty) {
    fx_wall_slam(fighter_);
    auto* w = reinterpret_cast<wall_slam_data*>(pdata_of_proc(find_qxproc_pid(PID_WALL_SLAM)));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->texture, nullptr);
    EXPECT_EQ(w->texture->rate, 0.25f);
    EXPECT_GE(w->texture->frame_count, 21);
    tick();
    // Writing straight into the process's data skips the wait. Frame 23 is already past the stop,
    // so the next walk must pull it back to 20 as well as clear the rate.
    w->countdown = 0;
    w->texture->frame = 23;
    tick();
    EXPECT_EQ(w->texture->frame, 20);
    EXPECT_EQ(w->texture->rate, 0.0f);
}

TEST_F(Crack, AFadeWhoseCrackWentEarlyEnds) {
    fx_wall_slam(fighter_);
    destroy_qxobj(crack());
    // Seven walks cover the countdown of six and the first fade step, where the process has to
    // notice that its crack is gone.
    for (s32 i = 0; i < 7; ++i) tick();
    EXPECT_EQ(find_qxproc_pid(PID_WALL_SLAM), nullptr);
}

TEST_F(Crack, LightningScriptSevenAndItsThunder) {
    qxobj* sky = load_model(ART_WALL_CRACK, 0x3000);
    ASSERT_NE(sky, nullptr);
    qxsobj* flash = obj_create_sobj_by_id(sky, 1);
    ASSERT_NE(flash, nullptr);
    // Looks for a seed whose first draw is 6, the zero-based index of script seven.
    u32 seed = 1;
    for (; seed < 1000; ++seed) {
        sgenrand(seed);
        if (randu0(LIGHTNING_SCRIPTS) == 6) break;
    }
    qxhdr* data = nullptr;
    ASSERT_NE(create_qxproc_generic_tinystack(0x204A, 14, p_ye_lightning_proc, sizeof(ye_lightning_data), &data), nullptr);
    auto* d = reinterpret_cast<ye_lightning_data*>(data);
    d->sky = sky;
    d->part_id = 1;
    // The search has used up that draw, so the same seed is set again to make the process's first
    // draw 6.
    sgenrand(seed);
    std::vector<s32> levels;
    for (s32 i = 0; i < 46; ++i) {
        tick();
        levels.push_back(alpha_of(flash->atomic));
    }
    std::vector<s32> want;
    // The durations add up to 46, the number of walks sampled above.
    for (auto [level, ticks] : {std::pair{255, 20}, {235, 5}, {215, 5}, {205, 5}, {0, 5}, {180, 5}, {0, 1}})
        want.insert(want.end(), size_t(ticks), level);
    EXPECT_EQ(levels, want);
    EXPECT_EQ(flash->sort_bias, -1000.0f);
    EXPECT_EQ(find_qxproc_pid(SND_REQ_DELAY_PID), nullptr);
    tick(); // the script's end: the thunder is requested 180 ticks ahead
    EXPECT_NE(find_qxproc_pid(SND_REQ_DELAY_PID), nullptr);
    while (g_sounds.empty() && g_tick < 400) tick();
    ASSERT_EQ(g_sounds.size(), 1u);
    EXPECT_TRUE(g_sounds[0].second == 1362 || g_sounds[0].second == 1363);
    // The request falls in the walk that starts with g_tick at 46, and the sound in the one that
    // starts at 225.
    EXPECT_EQ(g_sounds[0].first, 46 + 180 - 1); // the delay counts the walk that asked for it
    destroy_qxobj(sky);
}

} // namespace
