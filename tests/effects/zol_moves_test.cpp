// The move effects on hand-placed fighters run by the kernel's process walk: fighter 7's clap,
// armed fighters' block flashes, sparks and blood swipes, fighter 5's telekinesis, fighter 9's
// kiss, and fighter 15's fan waves.
#include "ZypFixture.h"

#include "effects/blood.h"
#include "effects/zol.h"
#include "effects/zol_clap.h"
#include "effects/zol_fan.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol_weapon.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

#include <cmath>
#include <vector>

namespace {

class ZolMoves : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        saved_p1_ = p1_obj, saved_p2_ = p2_obj, saved_his_ = his_obj;
        saved_r1_ = p1_pdata, saved_r2_ = p2_pdata, saved_hisr_ = his_pdata;
        saved_gore_ = blood_type_level;
        saved_global_ = bgnd_table_global;
        p1_pdata = p2_pdata = his_pdata = nullptr;
        bleed_splat_pfx_list = nullptr;
        current_bgnd = -1;
        bgnd_table_global = nullptr;
        game_speed = 1.0f;
    }
    void TearDown() override {
        game_speed = 1.0f;
        blood_type_level = saved_gore_;
        bgnd_table_global = saved_global_;
        p1_obj = saved_p1_, p2_obj = saved_p2_, his_obj = saved_his_;
        p1_pdata = saved_r1_, p2_pdata = saved_r2_, his_pdata = saved_hisr_;
        ZypTest::TearDown();
        bleed_splat_pfx_list = nullptr;
    }
    // A fighter-like object: 40 bones at the origin, the id of player n.
    qxobj* fighter(s32 n) {
        qxobj* o = boned_object(40);
        for (s32 b = 0; b < 40; ++b)
            o->bones[b].objmat = &node_[n - 1][b];
        o->oid = n == 1 ? 0x1001 : 0x1002;
        (n == 1 ? p1_obj : p2_obj) = o;
        return o;
    }
    static std::vector<pfx*> of(u32 pid) {
        std::vector<pfx*> out;
        for (pfx* e : effects()) {
            const qxhdr* p = qxitem_get(&e->proc);
            if (p && reinterpret_cast<const qxproc*>(p)->pid == pid) out.push_back(e);
        }
        return out;
    }
    static bool running(pfx* e) {
        for (pfx* x : effects())
            if (x == e) return true;
        return false;
    }
    static RwV3d pos(pfx* e, s32 i) {
        const f32* p = field(e, PFXRF_POSITION, i);
        return {p[0], p[1], p[2]};
    }
    RwMatrix node_[2][40] = {};
    qxobj *saved_p1_ = nullptr, *saved_p2_ = nullptr, *saved_his_ = nullptr;
    qxpdata_plyr *saved_r1_ = nullptr, *saved_r2_ = nullptr, *saved_hisr_ = nullptr;
    const bgnd_data* saved_global_ = nullptr;
    s32 saved_gore_ = 4;
};

// ---- the clap ----

TEST_F(ZolMoves, ClapStartsWaveFlashAndDebrisTheFlashThreeTicksLate) {
    qxobj* me = fighter(1);
    me->bones[38].pos = {0.3f, 1.2f, 0.4f};
    plyr_obj = me;
    start_vostik_clap();
    const std::vector<pfx*> fx = of(VOSTIK_CLAP_ID);
    ASSERT_EQ(fx.size(), 3u);
    pfx *wave = fx[0], *flash = fx[1], *debris = fx[2];
    EXPECT_EQ(wave->instance.capacity, 750);
    tick(3);
    EXPECT_EQ(flash->instance.live_count, 0);
    EXPECT_EQ(wave->instance.live_count, 45);
    tick();
    ASSERT_EQ(flash->instance.live_count, 1);
    EXPECT_FLOAT_EQ(size(flash, 0), 6.0f);
    EXPECT_NEAR(pos(flash, 0).x, 0.3f, 1e-6f);
    // 255 falls by 15 a tick and dies at 25 or below: 16 ticks, then the flash effect ends.
    tick(15);
    EXPECT_EQ(flash->instance.live_count, 1);
    tick();
    EXPECT_FALSE(running(flash));
    EXPECT_TRUE(running(debris));
}

// The debris gives births only on a tick its interval is exactly 0: every tick after the first
// at 1.0, every other tick at 1.2; it lives its 200 ticks whatever its chunks do.
TEST_F(ZolMoves, DebrisBirthsByTheExactIntervalAndLivesItsWholeLife) {
    struct row {
        f32 speed;
        s32 after_ten;
    } const rows[] = {{1.0f, 9}, {1.2f, 4}};
    for (const row& r : rows) {
        qxobj* me = fighter(1);
        plyr_obj = me;
        game_speed = r.speed;
        start_vostik_clap();
        pfx* debris = of(VOSTIK_CLAP_ID)[2];
        tick(10);
        EXPECT_EQ(debris->instance.live_count, r.after_ten) << r.speed;
        for (pfx* e : of(VOSTIK_CLAP_ID)) qxhdr_destroy(qxitem_get(&e->proc));
        tick();
    }
    game_speed = 1.0f;
    plyr_obj = fighter(1);
    start_vostik_clap();
    pfx* debris = of(VOSTIK_CLAP_ID)[2];
    tick(150);
    EXPECT_EQ(debris->instance.live_count, 0); // every chunk has faded
    EXPECT_TRUE(running(debris));
    tick(49);
    EXPECT_TRUE(running(debris));
    tick(2);
    EXPECT_FALSE(running(debris));
}

TEST_F(ZolMoves, ATurningHeadBendsTheWavesStream) {
    qxobj* me = fighter(1);
    plyr_obj = me;
    start_vostik_clap();
    pfx* wave = of(VOSTIK_CLAP_ID)[0];
    me->bones[16].world.at = {1, 0, 0};
    tick();
    EXPECT_NEAR(velocity(wave, 14)[0], 0.3f, 1e-6f);
    EXPECT_NEAR(velocity(wave, 14)[2], 0.0f, 1e-6f);
    me->bones[16].world.at = {0, 0, -1};
    tick();
    EXPECT_NEAR(velocity(wave, 29)[2], -0.3f, 1e-6f);
    EXPECT_NEAR(velocity(wave, 0)[0], 0.3f, 1e-6f); // the first puffs keep their way
    // Once the fighter has gone, births stop and the puffs already out fly on.
    qxhdr_destroy(&me->header);
    tick();
    EXPECT_EQ(wave->instance.live_count, 30);
}

// ---- weapon hits ----

class ZolWeapon : public ZolMoves {
  protected:
    void SetUp() override {
        ZolMoves::SetUp();
        me_ = fighter(1);
        him_ = fighter(2);
        him_->pos = {0.0f, 0.0f, 2.0f};
        blocker_ = qxpdata_plyr{};
        blocker_.fighter_id = 5; // a katana
        blocker_.active_style_slot = 2;
        blocker_.his_obj = him_;
        qxitem_set(&blocker_.obj, &me_->header);
        weapon_ = boned_object(2);
        RwMatrix& m = weapon_->bones[0].world;
        m.pos = {0.5f, 1.0f, 0.0f};
        qxitem_set(&blocker_.weapon1, &weapon_->header);
        plyr_obj = me_;
        plyr_pdata = &blocker_;
        his_obj = him_;
    }
    void block() {
        start_weapon_flash();
        start_weapon_spark(plyr_obj);
        start_weapon_bouncy_spark(plyr_obj);
    }
    qxobj *me_ = nullptr, *him_ = nullptr, *weapon_ = nullptr;
    qxpdata_plyr blocker_;
};

// The size steps are whole units at either speed; the life runs by game_speed, so at 1.2 the
// shrink comes a tick earlier and the flash lives seven ticks.
TEST_F(ZolWeapon, FlashGrowsAndShrinksInWholeStepsAndLivesEightTicks) {
    struct row {
        f32 speed;
        std::vector<f32> sizes;
    } const rows[] = {{1.0f, {0.4f, 1.2f, 2.0f, 2.0f, 2.0f, 2.0f, 1.0f}},
                      {1.2f, {0.4f, 1.2f, 2.0f, 2.0f, 2.0f, 1.0f}}};
    for (const row& r : rows) {
        game_speed = r.speed;
        start_weapon_flash();
        const std::vector<pfx*> fx = of(WEAPON_FLASH_ID);
        ASSERT_EQ(fx.size(), 1u);
        pfx* e = fx[0];
        EXPECT_EQ(e->instance.capacity, 2);
        for (size_t t = 0; t < r.sizes.size(); ++t) {
            tick();
            ASSERT_EQ(e->instance.live_count, 1) << r.speed << " tick " << t;
            EXPECT_NEAR(size(e, 0), r.sizes[t], 1e-5f) << r.speed << " tick " << t;
            EXPECT_NEAR(pos(e, 0).y, 1.0f + g_flashPoint.y, 1e-6f); // kept at the flash point
        }
        tick();
        EXPECT_FALSE(running(e)) << r.speed;
    }
}

TEST_F(ZolWeapon, BlockEffectsNeedALiveFirstWeaponObject) {
    // Only a second weapon: the fighter holds a weapon, but no flash and no sparks.
    qxitem_clear(&blocker_.weapon1);
    qxobj* second = boned_object(1);
    qxitem_set(&blocker_.weapon2, &second->header);
    block();
    EXPECT_TRUE(effects().empty());
    // A fighter whose row names no weapon gets nothing either.
    qxitem_set(&blocker_.weapon1, &weapon_->header);
    blocker_.fighter_id = 8;
    block();
    EXPECT_TRUE(effects().empty());
    blocker_.fighter_id = 5;
    block();
    EXPECT_EQ(effects().size(), 3u);
}

TEST_F(ZolWeapon, Fighter1OutsideHisWeaponStyleSparksFromHisOwnBone0) {
    blocker_.fighter_id = 1;
    blocker_.active_style_slot = 0;
    me_->bones[0].world.pos = {0.0f, 0.9f, 0.0f};
    start_weapon_spark(plyr_obj);
    EXPECT_NEAR(g_flashPoint.x, 0.0f, 1e-4f);
    EXPECT_NEAR(g_flashPoint.y, 0.6f, 1e-6f);
    EXPECT_NEAR(g_flashPoint.z, 0.6f, 1e-4f); // toward the opponent
    pfx* e = of(WEAPON_SPARK_ID).at(0);
    EXPECT_EQ(e->instance.spawn.emitter_matrix, &me_->bones[0].world);
    tick();
    ASSERT_EQ(e->instance.live_count, 9);
    const RwV3d p = pos(e, 0); // born at the flash point
    EXPECT_NEAR(p.y, 1.5f, 1e-6f);
    EXPECT_NEAR(p.z, 0.6f, 1e-4f);
    EXPECT_GE(std::abs(velocity(e, 0)[0]), 0.02f); // pushed 0.02 away from zero
}

TEST_F(ZolWeapon, SparksFadeByWholeStepsAndBounceOnlyInsideTheArena) {
    game_speed = 1.2f;
    block();
    pfx* spark = of(WEAPON_SPARK_ID).at(0);
    pfx* bouncy = of(WEAPON_BOUNCY_SPARK_ID).at(0);
    tick(1);
    user_float<3>(spark) = 0.0f;
    user_float<3>(bouncy) = 0.0f;
    tick();
    EXPECT_EQ(alpha_of(colour(spark, 0)), 255 - 42);
    EXPECT_EQ(alpha_of(colour(bouncy, 0)), 255 - 36);

    // A bouncy spark below the floor bounces inside the arena radius and falls on outside it.
    bgnd_data arena{};
    arena.radius = 5.0f;
    bgnd_table_global = &arena;
    for (const f32 x : {1.0f, 7.0f}) {
        user_float<3>(bouncy) = 50.0f; // no fade
        f32* p0 = field(bouncy, PFXRF_POSITION, 0); // the next tick's previous frame
        p0[0] = x, p0[1] = -0.05f, p0[2] = 0.0f;
        f32* v = velocity(bouncy, 0);
        v[0] = 0.0f, v[1] = -0.1f, v[2] = 0.0f;
        tick();
        // The live count can fall; the first particle stays first: a fresh render frame per tick.
        if (x < 5.0f)
            EXPECT_NEAR(velocity(bouncy, 0)[1], 0.065f - 0.0036f, 1e-5f);
        else
            EXPECT_NEAR(velocity(bouncy, 0)[1], -0.1f - 0.0036f, 1e-5f);
    }
}

TEST_F(ZolWeapon, BloodSwipeNeedsGoreAndLeavesBone0OfTheStruck) {
    blood_type_level = 1;
    start_weapon_blood_swipe(him_, me_, 9);
    EXPECT_TRUE(of(WEAPON_BLOOD_SWIPE_ID).empty());
    blood_type_level = 4;
    me_->bones[0].pos = {0.2f, 1.0f, -0.3f};
    start_weapon_blood_swipe(him_, me_, 9);
    pfx* e = of(WEAPON_BLOOD_SWIPE_ID).at(0);
    EXPECT_EQ(e->instance.spawn.emitter_matrix, &me_->bones[9].world);
    tick();
    ASSERT_EQ(e->instance.live_count, 20);
    const RwV3d p = pos(e, 3);
    EXPECT_NEAR(p.x, 0.2f, 1e-6f); // at bone 0, whatever the bound bone
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    for (s32 i = 0; i < 20; ++i)
        EXPECT_LE(velocity(e, i)[0], 0.0f) << i; // the attacker not flipped: x negated
    // Once the struck fighter has gone no drops are born.
    qxhdr_destroy(&me_->header);
    tick();
    EXPECT_EQ(e->instance.live_count, 20);
}

// ---- telekinesis and kiss ----

TEST_F(ZolMoves, TelekinesisGlowsByModeAtHeadAndHands) {
    struct row {
        s32 mode;
        bool flipped;
        s32 glows;
        s32 hand; // bone of the second glow
    } const rows[] = {{1, false, 1, -1}, {2, false, 2, 38}, {2, true, 2, 39}, {3, false, 3, 39}};
    for (const row& r : rows) {
        qxobj* me = fighter(1);
        me->bones[16].pos = {0.0f, 1.7f, 0.0f};
        me->bones[38].pos = {0.4f, 1.0f, 0.0f};
        me->bones[39].pos = {-0.4f, 1.0f, 0.0f};
        me->state_flags = r.flipped ? QXOBJ_MIRRORED : 0;
        plyr_obj = me;
        start_orbelth_supermove(r.mode, me, 20.0f);
        pfx* e = orbelth_supermove_of(me);
        ASSERT_NE(e, nullptr);
        tick();
        ASSERT_EQ(e->instance.live_count, r.glows) << r.mode;
        EXPECT_FLOAT_EQ(size(e, 0), 0.8f);
        tick();
        EXPECT_EQ(e->instance.live_count, r.glows); // born on the first tick only
        EXPECT_NEAR(pos(e, 0).y, 1.8f, 1e-6f);      // the head glow, raised 0.1
        if (r.hand >= 0) EXPECT_NEAR(pos(e, 1).x, me->bones[r.hand].pos.x, 1e-6f) << r.mode;
        qxhdr_destroy(qxitem_get(&e->proc));
        tick();
    }
}

TEST_F(ZolMoves, TelekinesisHoldsItsWholeHoldThenFadesIn13Ticks) {
    qxobj* me = fighter(1);
    plyr_obj = me;
    start_orbelth_supermove(1, me, 850.0f);
    pfx* e = orbelth_supermove_of(me);
    ASSERT_NE(e, nullptr);
    tick(850);
    EXPECT_EQ(alpha_of(colour(e, 0)), 150);
    tick(12);
    ASSERT_TRUE(running(e));
    EXPECT_EQ(e->instance.live_count, 1);
    tick();
    EXPECT_FALSE(running(e));
}

TEST_F(ZolMoves, HeldFighterIsCoveredInTwoTicksOfTwelveGlows) {
    qxobj* held = fighter(2);
    fighter(1);
    start_orbelth_supermove_reaction(held, 60.0f);
    pfx* e = of(ORBELTH_SUPERMOVE_ID).at(0);
    EXPECT_EQ(orbelth_supermove_of(held), nullptr); // not the thrower's glow
    tick();
    EXPECT_EQ(e->instance.live_count, 12);
    EXPECT_EQ(user_int<1>(e), 0);
    EXPECT_EQ(user_int<0>(e), 1); // the skeleton kind toggled after births
    tick(3);
    EXPECT_EQ(e->instance.live_count, 24);
    EXPECT_EQ(user_int<0>(e), 0);
    qxhdr_destroy(&held->header);
    tick(); // no placements without him: the glows keep their places
    EXPECT_EQ(e->instance.live_count, 24);
}

// Ids 20 and 26 emit for 7 ticks, id 27 for up to 20 and holds 10 first: 24 puffs a tick on the
// ground under the body, sliding outward and rising, as far as the capacity of 168 allows.
TEST_F(ZolMoves, LiftSmokeRingsTheGroundUnderTheBody) {
    struct row {
        u32 id;
        f32 emission, hold;
    } const rows[] = {{20, 7.0f, 0.0f}, {26, 7.0f, 0.0f}, {27, 20.0f, 10.0f}};
    for (const row& r : rows) {
        qxobj* me = fighter(1);
        for (s32 b = 0; b < 40; ++b) me->bones[b].pos = {0.0f, 1.0f, 0.0f};
        plyr_obj = me;
        vordask_function(r.id);
        pfx* e = of(ORBELTH_SUPERMOVE_ID).at(0);
        EXPECT_EQ(e->instance.capacity, 168) << r.id;
        EXPECT_EQ(user_float<1>(e), r.emission);
        EXPECT_EQ(user_float<2>(e), r.hold);
        tick();
        ASSERT_EQ(e->instance.live_count, 24) << r.id;
        for (s32 i = 0; i < 24; ++i) {
            const RwV3d p = pos(e, i);
            EXPECT_GE(p.y, 0.0f);
            EXPECT_LE(p.y, 0.2f); // on the ground, not at the bones
            EXPECT_FLOAT_EQ(velocity(e, i)[1], 0.005f);
        }
        tick(10);
        EXPECT_EQ(e->instance.live_count, 168) << r.id; // the capacity, not 7 x 24
        qxhdr_destroy(qxitem_get(&e->proc));
        tick();
    }
}

TEST_F(ZolMoves, KissSparklesGrowAndDriftUnscaledAt50Hz) {
    qxobj* me = fighter(1);
    me->bones[24].pos = {0.3f, 1.4f, 0.2f};
    plyr_obj = me;
    game_speed = 1.2f;
    start_irbeth_kiss();
    pfx* e = of(IRBETH_KISS_ID).at(0);
    EXPECT_EQ(user_int<0>(e), 24);
    tick();
    ASSERT_EQ(e->instance.live_count, 10);
    EXPECT_NEAR(pos(e, 0).y, 1.45f, 1e-6f);
    EXPECT_FLOAT_EQ(size(e, 0), 0.01f);
    const RwV3d p0 = pos(e, 0);
    const f32 vx = velocity(e, 0)[0], vz = velocity(e, 0)[2];
    tick();
    EXPECT_NEAR(size(e, 0), 0.03f, 1e-6f); // 0.02 a tick, not 0.024
    const f32 drag = std::pow(0.925f, 1.2f);
    EXPECT_NEAR(velocity(e, 0)[0], vx * drag, 1e-7f);
    EXPECT_NEAR(pos(e, 0).z, p0.z + vz * drag, 1e-6f); // moved by the velocity, unscaled
}

// ---- fan waves ----

TEST_F(ZolMoves, FanWavesWithoutTheirModelShowAndPlayNothing) {
    plyr_obj = fighter(1);
    record_sounds(true);
    start_seluvra_fan_waves();
    EXPECT_EQ(find_qxproc_pid(SELUVRA_FAN_WAVES_ID), nullptr);
    EXPECT_TRUE(requested().empty());
    record_sounds(false);
}

} // namespace
