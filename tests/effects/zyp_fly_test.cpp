// Fighter 18's fly swarm on a boned fighter object, and the process that starts its buzzing.
#include "ZypFixture.h"

#include "effects/zyp_fly.h"
#include "effects/zyp_sine.h"
#include "fight/game.h"

#include <cmath>
#include <memory>

namespace {

// Fixture for the swarm's tests: a twelve-bone fighter stands at (2, 0, -1) and a bare record with
// fighter id 18 is the current one.
class Flies : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        record_sounds(true);
        saved_display_off_ = display_off;
        saved_loaded_ = f_load_finished;
        record_ = std::make_unique<qxpdata_plyr>();
        record_->fighter_id = 18;
        plyr_pdata = record_.get();
        fighter_ = boned_object(12);
        fighter_->pos = {2.0f, 0.0f, -1.0f};
    }
    // The tests write both globals, so their saved values go back before the base class tears
    // down.
    void TearDown() override {
        record_sounds(false);
        display_off = saved_display_off_;
        f_load_finished = saved_loaded_;
        ZypTest::TearDown();
    }
    // The swarm, its first tick run (the births).
    pfx* swarm() {
        display_off = 1; // the buzzing waits
        sound_ = start_pfx_fly(fighter_);
        // The effect is picked up before the tick, as the newest in the list; the forty births
        // come with the tick, so callers get a populated swarm, or null if nothing started.
        const std::vector<pfx*> all = effects();
        if (all.empty()) return nullptr;
        tick();
        return all.back();
    }
    static f32 radius(pfx* e, s32 i) { return *field(e, PFXPP_FLOAT5, i); }
    // Signed table steps per tick of age; the sign gives the direction of the orbit.
    static s32 turn(pfx* e, s32 i) {
        return *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7), e->instance.prop_stride, i);
    }
    static RwV3d centre(pfx* e) {
        return {e->user[FLY_CENTRE].f, e->user[FLY_CENTRE + 1].f, e->user[FLY_CENTRE + 2].f};
    }
    qxobj* fighter_ = nullptr;
    qxproc* sound_ = nullptr;
    std::unique_ptr<qxpdata_plyr> record_;
    u32 saved_display_off_ = 0;
    s32 saved_loaded_ = 0;
};

TEST_F(Flies, FortyFliesBornOnceHalfCirclingEachWayAroundTheStandingFighter) {
    pfx* e = swarm();
    ASSERT_NE(e, nullptr);
    ASSERT_NE(sound_, nullptr);
    EXPECT_EQ(sound_->pid, PID_FLY_SOUND);
    EXPECT_EQ(e->instance.spawn.emitter_matrix, &fighter_->bones[FLY_BONE].world);
    EXPECT_EQ(e->sort_bias, -1000.0f);
    EXPECT_EQ(e->instance.flipbook.loop, 1);
    ASSERT_EQ(e->instance.live_count, 40);
    s32 clockwise = 0;
    std::vector<f32> heights;
    for (s32 i = 0; i < 40; ++i) {
        // At 5 to 19 steps through a table of 1024, an orbit takes about 54 to 205 ticks, so the
        // 300 ticks below take even the slowest fly all the way round.
        const s32 t = turn(e, i);
        EXPECT_GE(std::abs(t), 5);
        EXPECT_LE(std::abs(t), 19);
        clockwise += t < 0;
        heights.push_back(field(e, PFXRF_POSITION, i)[1]);
    }
    EXPECT_NEAR(clockwise, 20, 8); // the phase is random: about half
    for (s32 t = 0; t < 300; ++t) {
        tick();
        ASSERT_EQ(e->instance.live_count, 40) << "born once, never die";
        for (s32 i = 0; i < 40; ++i) {
            ASSERT_GE(radius(e, i), 0.3f);
            ASSERT_LE(radius(e, i), 0.8f);
            const f32* p = field(e, PFXRF_POSITION, i);
            // Compared exactly: the orbit moves a fly in x and z only, so its birth height must
            // stay untouched.
            ASSERT_EQ(p[1], heights[size_t(i)]);
            ASSERT_NEAR(std::hypot(p[0] - 2.0f, p[2] + 1.0f), radius(e, i), 1e-4f);
        }
    }
    const RwV3d c = centre(e);
    EXPECT_EQ(c.x, 2.0f);
    EXPECT_EQ(c.z, -1.0f);
}

TEST_F(Flies, TheCentreTrailsAFarFighterByThreeHundredthsATickAndTheOrbitsWiden) {
    pfx* e = swarm();
    ASSERT_NE(e, nullptr);
    // The centre covers at most 0.03 a tick, however far the fighter is: from 2.0 it gets to 2.03,
    // not to 12.
    fighter_->pos = {12.0f, 0.0f, -1.0f}; // ten units along x
    tick();
    EXPECT_FLOAT_EQ(centre(e).x, 2.03f);
    EXPECT_EQ(centre(e).z, -1.0f);
    f32 widest = 0.0f;
    for (s32 t = 0; t < 200; ++t) {
        // Moved again before each tick, since the centre gains 0.03 every time and the gap that
        // drives the wander would shrink by 6 units over 200 ticks.
        fighter_->pos.x = centre(e).x + 10.0f; // held ten units ahead
        tick();
        for (s32 i = 0; i < 40; ++i) {
            ASSERT_LE(radius(e, i), 1.05f + 1e-6f);
            widest = std::max(widest, radius(e, i));
        }
    }
    EXPECT_GT(widest, 0.8f); // the wander pushes outward
    // Caught up: the centre lands on the fighter without overshooting.
    fighter_->pos.x = centre(e).x + 0.01f;
    // The gap of 0.01 is less than one 0.03 step, so the step is cut to the gap.
    const f32 target = fighter_->pos.x;
    tick();
    EXPECT_FLOAT_EQ(centre(e).x, target);
}

TEST_F(Flies, AtGameSpeedOnePointTwoTheRadiiWanderAsAtOneWhileTheOrbitsTurnFaster) {
    struct run {
        std::vector<f32> radii, ages;
    };
    auto one_tick = [&](f32 speed) {
        // The same seed gives both runs the same births and wander draws, so the speed is the only
        // difference. It changes after the birth tick.
        sgenrand(21);
        pfx* e = swarm();
        run r;
        if (!e) return r;
        fighter_->pos.x += 3.0f; // the wander depends on the distance
        game_speed = speed;
        tick();
        for (s32 i = 0; i < e->instance.live_count; ++i) {
            r.radii.push_back(radius(e, i));
            r.ages.push_back(age(e, i));
        }
        game_speed = 1.0f;
        // The swarm goes and the fighter steps back, so that the second run starts from the same
        // place.
        qxhdr_destroy(qxitem_get(&e->proc));
        fighter_->pos.x -= 3.0f;
        return r;
    };
    const run a = one_tick(1.0f), b = one_tick(1.2f);
    ASSERT_EQ(a.radii.size(), 40u);
    ASSERT_EQ(b.radii.size(), 40u);
    EXPECT_EQ(a.radii, b.radii);
    // A tick adds the game speed to the age, 1.2 against 1.0; the angle is age times turn, so the
    // orbit speeds up while the radii stay equal to the bit.
    for (size_t i = 0; i < 40; ++i)
        EXPECT_NEAR(b.ages[i] - a.ages[i], 0.2f, 1e-3f);
}

TEST_F(Flies, AnAngleIndexWrapsIntoTheTableForEitherDirection) {
    pfx* e = swarm();
    ASSERT_NE(e, nullptr);
    struct Case {
        f32 age;
        s32 turn;
        s32 k;
    };
    // The product is cut toward zero, then wrapped: 100 * -19 = -1900 leaves -876, which becomes
    // 148; 3.5 * -5 = -17.5 becomes -17, then 1007. The age used is the one before the tick
    // advances it.
    for (const Case c : {Case{100.0f, -19, 1024 - 1900 % 1024}, Case{1000.0f, 7, 7000 % 1024},
                         Case{3.5f, -5, 1024 - 17}}) {
        SCOPED_TRACE(c.age);
        age(e, 0) = c.age;
        *pfx_s32_at(pfx_get_field(&e->instance, -2, PFXPP_INT7), e->instance.prop_stride, 0) =
            c.turn;
        tick();
        const f32* p = field(e, PFXRF_POSITION, 0);
        // Read after the tick, which may have changed the radius before placing the fly.
        const f32 r = radius(e, 0);
        const RwV3d o = centre(e);
        // A quarter of the table ahead gives the cosine; for k = 856 the sum 1112 wraps to 88.
        EXPECT_NEAR(p[0], o.x + r * soul_sine[(c.k + 256) % 1024], 1e-5f);
        EXPECT_NEAR(p[2], o.z + r * soul_sine[c.k], 1e-5f);
    }
}

TEST_F(Flies, TheSwarmEndsTheTickAfterItsFighterIsGone) {
    pfx* e = swarm();
    ASSERT_NE(e, nullptr);
    // A copy of the handle, because the effect must not be read once it has ended.
    const qxitem proc = e->proc;
    qxhdr_destroy(&fighter_->header);
    // Losing the fighter does not end the swarm at once; its process finds out on its next tick.
    EXPECT_TRUE(alive(proc));
    tick();
    EXPECT_FALSE(alive(proc));
    EXPECT_EQ(start_pfx_fly(nullptr), nullptr);
}

TEST_F(Flies, TheBuzzingWaitsForTheScreenThenIsAskedForEveryTickUntilItPlays) {
    pfx* e = swarm();
    ASSERT_NE(e, nullptr);
    qxitem sound{};
    qxitem_set(&sound, &sound_->header);
    // Each condition is tried alone: loaded with the display still off from swarm(), then
    // displayed but still loading. Neither may let a request through.
    f_load_finished = 1;
    tick(5); // display off
    display_off = 0;
    f_load_finished = 0;
    tick(5); // still loading
    EXPECT_TRUE(requested().empty());
    f_load_finished = 1;
    tick(); // the wait ends: one tick's sleep before the first request
    tick(6);
    // No bank holds the sound here, so no handle comes back valid: it goes on asking.
    EXPECT_EQ(requested(), std::vector<u32>(6, u32(SND_FLIES)));
    EXPECT_TRUE(alive(sound));
}

} // namespace
