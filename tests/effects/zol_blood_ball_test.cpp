// The blood ball's trail and burst on hand-placed objects run by the kernel's process walk: the
// start delay, the drops that splat once, the single burst of 100, and the gore gate.
#include "ZolFixture.h"

#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "effects/zol_blood_ball.h"
#include "kernel/qx_obj.h"

#include <cmath>

namespace {

// Drives the blood ball's trail and burst through the kernel's process walk and checks births,
// positions, ends and floor splats. Each test places a ball, starts an effect, finds it by id and
// steps it with tick, reading particles straight from its instance. An effect pointer is good only
// while that effect runs, so endings are checked by id or through a qxitem. SetUp and TearDown
// bracket the globals the effects read: the arena, the splat list and the gore level.
class BloodBall : public ZolTest {
  protected:
    void SetUp() override {
        ZolTest::SetUp();
        current_bgnd = -1; // no arena floor test: every point is on the floor
        bleed_splat_pfx_list = nullptr; // an earlier test's splats went with its heaps
        saved_gore_ = blood_type_level;
        thrower_ = qxpdata_plyr{};
        thrower_.fighter_id = 17;
    }
    void TearDown() override {
        blood_type_level = saved_gore_;
        ZolTest::TearDown();
        // Cleared after the base teardown, so the next test does not start with a pointer into
        // this one's splats.
        bleed_splat_pfx_list = nullptr;
    }
    qxobj* ball(RwV3d at, RwV3d vel) {
        qxobj* o = frame_object(at);
        o->pos = at;
        o->vel = vel;
        return o;
    }
    // The stride is the size of the velocity struct, not of a lone integer, because INT7 is read
    // as one member of that per-particle struct.
    static s32 kind_of(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7),
                           pfx_get_struct_size(&e->instance, PFXPP_VELOCITY), i);
    }
    qxpdata_plyr thrower_;
    s32 saved_gore_ = 4;
};

TEST_F(BloodBall, TrailWaitsFiveTicksThenBirthsJustBehindTheBall) {
    struct row {
        const char* what;
        s32 ball_gone_after; // ticks; -1 never
        s32 live_after_6;
    };
    const row rows[] = {{"ball flies on", -1, 15}, {"ball hits in its 4th tick", 4, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const RwV3d at = {1, 1.2f, 0}, vel = {0.1f, 0, 0};
        qxobj* b = ball(at, vel);
        start_vamp_f_blood_ball_trail(b, &thrower_);
        pfx* e = zol_find(BLOOD_BALL_TRAIL_ID);
        ASSERT_NE(e, nullptr);
        for (s32 t = 0; t < 5; ++t) {
            // With 4 the ball goes after four ticks and before the fifth. The trail itself must
            // outlast the delay, since e is still read after that fifth tick.
            if (t == r.ball_gone_after) qxhdr_destroy(&b->header);
            tick();
            ASSERT_EQ(e->instance.live_count, 0) << t;
        }
        tick();
        // In this row e is no longer valid after the sixth tick, so the rest of the body, which
        // reads it, is skipped.
        if (r.live_after_6 == 0) {
            EXPECT_EQ(zol_find(BLOOD_BALL_TRAIL_ID), nullptr); // nothing born: it ended
            continue;
        }
        ASSERT_EQ(e->instance.live_count, r.live_after_6);
        // The centre lies one and a half steps back along the velocity: 1 - 1.5 * 0.1 = 0.85 in x.
        // Births fall in a shell 0.1 to 0.14 from it.
        const RwV3d c = {at.x - 1.5f * vel.x, at.y, at.z};
        for (s32 i = 0; i < 15; ++i) {
            const RwV3d p = pos(e, i);
            const f32 d = std::hypot(p.x - c.x, p.y - c.y, p.z - c.z);
            EXPECT_GE(d, 0.1f - 1e-4f);
            EXPECT_LE(d, 0.14f + 1e-4f);
            EXPECT_FLOAT_EQ(size(e, i), 0.09f);
        }
        qxhdr_destroy(&b->header);
        ASSERT_TRUE(run_until_gone(BLOOD_BALL_TRAIL_ID, 400));
    }
}

TEST_F(BloodBall, EveryTrailDropSplatsOnceAndPuffsNever) {
    for (u32 seed : {3u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        sgenrand(seed);
        qxobj* b = ball({0, 0.5f, 0}, {0.05f, 0, 0});
        start_vamp_f_blood_ball_trail(b, &thrower_);
        pfx* e = zol_find(BLOOD_BALL_TRAIL_ID);
        ASSERT_NE(e, nullptr);
        // Splats from earlier seeds stay counted, so only the difference belongs to this run.
        const s32 before = floor_splats();
        s32 drops = 0;
        // Uses up the start delay, so each of the 60 ticks below adds 15 births, and a drop is
        // counted only in the tick it is born.
        tick(5);
        for (s32 t = 0; t < 60; ++t) {
            tick();
            const s32 n = e->instance.live_count;
            for (s32 i = n - 15; i < n; ++i) // the newborns follow the survivors
                drops += kind_of(e, i) == 1;
        }
        qxhdr_destroy(&b->header);
        // Drops still falling have to land before the splats are compared.
        ASSERT_TRUE(run_until_gone(BLOOD_BALL_TRAIL_ID, 400));
        EXPECT_GT(drops, 0);
        EXPECT_LT(drops, 60); // about 2 in 100 of 900 births
        // Equality covers both halves: a drop splatting twice or a puff splatting at all would
        // raise the left side.
        EXPECT_EQ(floor_splats() - before, drops);
    }
}

TEST_F(BloodBall, BurstIsOneHundredDropsAtTheVictimAndItsMarkedDropsSplat) {
    sgenrand(5);
    qxobj* b = ball({1.5f, 0.8f, 0}, {0.1f, 0, 0});
    qxobj* victim = frame_object({2, 0, 3});
    victim->pos = {2, 0, 3};
    start_vamp_f_blood_ball_explode(b, victim, &thrower_);
    pfx* e = zol_find(BLOOD_BALL_BURST_ID);
    ASSERT_NE(e, nullptr);
    qxitem own{};
    // The item outlives the effect pointer, so the frame object can still be tested once the burst
    // has ended.
    qxitem_set(&own, qxitem_get(&e->emitter_obj));
    ASSERT_TRUE(alive(own));
    tick();
    ASSERT_EQ(e->instance.live_count, 100);
    s32 marked = 0;
    for (s32 i = 0; i < 100; ++i) {
        const RwV3d p = pos(e, i);
        EXPECT_FLOAT_EQ(p.x, 2.0f);
        EXPECT_FLOAT_EQ(p.y, 0.8f);
        EXPECT_FLOAT_EQ(p.z, 3.0f);
        // An age of exactly 1.0 straight after birth marks a drop that will splat; the total is
        // compared with the splats at the end.
        marked += age(e, i) == 1.0f;
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, 30);
    const s32 before = floor_splats();
    for (s32 t = 0; t < 10; ++t) {
        tick();
        EXPECT_LE(e->instance.live_count, 100) << "births after the first tick";
    }
    ASSERT_TRUE(run_until_gone(BLOOD_BALL_BURST_ID, 400));
    EXPECT_EQ(floor_splats() - before, marked);
    EXPECT_FALSE(alive(own)) << "its frame object is destroyed at the end";
}

TEST_F(BloodBall, NoSplatsBelowTheSplatsGoreGate) {
    struct row {
        s32 gore;
        bool splats;
    };
    // The gate is inclusive: one level below it gives no splats, the level itself does.
    const s32 gate = blood_type_list[BLOOD_GATE_SPLATS];
    const row rows[] = {{gate - 1, false}, {gate, true}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.gore);
        blood_type_level = r.gore;
        // Reseeding gives both rows the same random sequence, leaving the gore level as the
        // difference between them.
        sgenrand(5);
        qxobj* b = ball({0, 0.6f, 0}, {0, 0, 0});
        qxobj* victim = frame_object({0, 0, 0});
        start_vamp_f_blood_ball_explode(b, victim, &thrower_);
        const s32 before = floor_splats();
        ASSERT_TRUE(run_until_gone(BLOOD_BALL_BURST_ID, 400));
        EXPECT_EQ(floor_splats() > before, r.splats);
    }
}

} // namespace
