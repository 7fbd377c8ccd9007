// Breakable scenery on a small fixture model: the statue's rocking and its exact settling, one
// rocking and one break at a time, broken pieces that refuse hits, the danger zones the breaks
// switch, the flights of the statue's top and the column's skull.
#include "BreakablesFixture.h"

#include "kernel/main.h"

#include <cmath>

namespace {

class Breakables : public BreakablesTest {
  protected:
    void SetUp() override {
        BreakablesTest::SetUp();
        current_bgnd = 9;
        build_tomb_and_lair();
    }
};

TEST_F(Breakables, TheRockingStatueEndsExactlyWhereItStood) {
    s32 ticks_at_60 = 0;
    for (const f32 speed : {1.0f, 1.2f}) {
        SCOPED_TRACE(speed);
        game_speed = speed;
        qxsobj* s = piece(55);
        s->ang = {0.01f, 0.3f, 0.0f}; // any pose it stands in, as the object update keeps it
        s->motion_flags |= QXOBJ_ANG_DIRTY;
        tick();
        const RwV3d ang = s->ang, pos = s->pos;
        wobble_lost_tomb_statue(50, vp({1, 0.5f, -2}));
        f32 tilt = 0.0f;
        s32 ticks = 0;
        while (find_qxproc_pid(PID_BREAKABLE_WOBBLE) && ticks < 2000) {
            tick();
            ++ticks;
            tilt = std::max(tilt, std::fabs(s->ang.x - ang.x) + std::fabs(s->ang.z - ang.z));
        }
        ASSERT_LT(ticks, 2000);
        EXPECT_GT(tilt, 0.05f); // it did rock
        tick();                 // and the object update after the end moves it no more
        EXPECT_EQ(s->ang.x, ang.x);
        EXPECT_EQ(s->ang.y, ang.y);
        EXPECT_EQ(s->ang.z, ang.z);
        EXPECT_EQ(s->pos.x, pos.x);
        EXPECT_EQ(s->pos.y, pos.y);
        EXPECT_EQ(s->pos.z, pos.z);
        if (speed == 1.0f)
            ticks_at_60 = ticks;
        else
            EXPECT_LT(ticks, ticks_at_60); // fewer ticks a swing at 50 Hz
    }
}

TEST_F(Breakables, AVerticalOrZeroHitEndsTheRockingInTheTickItStarted) {
    for (const RwV3d d : {RwV3d{0, 1, 0}, RwV3d{0, -3, 0}, RwV3d{0, 0, 0}}) {
        SCOPED_TRACE(d.y);
        qxsobj* s = piece(55);
        const RwV3d ang = s->ang, pos = s->pos;
        wobble_lost_tomb_statue(50, &d);
        ASSERT_NE(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
        tick();
        EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
        tick();
        EXPECT_EQ(s->ang.x, ang.x);
        EXPECT_EQ(s->ang.z, ang.z);
        EXPECT_EQ(s->pos.y, pos.y);
    }
}

TEST_F(Breakables, OneRockingAtATimeAndDuringABreakOnlyWhileTheStatueIsDrawn) {
    wobble_lost_tomb_statue(50, vp({1, 0, 0}));
    tick(3);
    wobble_lost_tomb_statue(60, vp({0, 0, 1}));
    breakable_pdata* d = data_of(PID_BREAKABLE_WOBBLE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->piece, piece(55)); // the second request was dropped
    EXPECT_FLOAT_EQ(d->push.x, -0.03f);
    ASSERT_GE(run_out({PID_BREAKABLE_WOBBLE}), 0);

    // A break asked for but not run yet: the statue still stands, so it may rock.
    break_lost_tomb_statue(60, vp({1, 0, 0}));
    wobble_lost_tomb_statue(60, vp({1, 0, 0}));
    EXPECT_NE(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
    tick(2);
    destroy_qxprocs_pid(PID_BREAKABLE_WOBBLE);
    // Once the break has hidden it (its top now flying under the break's id), it may not.
    ASSERT_NE(find_qxproc_pid(PID_BREAKABLE_BREAK), nullptr);
    EXPECT_FALSE(drawn(65));
    wobble_lost_tomb_statue(60, vp({1, 0, 0}));
    EXPECT_EQ(find_qxproc_pid(PID_BREAKABLE_WOBBLE), nullptr);
}

TEST_F(Breakables, TheTopFliesLandsAndShattersAndBreaksDuringItsFlightAreDropped) {
    record_sounds(true);
    break_lost_tomb_statue(50, vp({0, 0, 4}));
    tick(2);
    breakable_pdata* top = data_of(PID_BREAKABLE_BREAK);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->piece, piece(52));
    EXPECT_FLOAT_EQ(top->push.z, 0.05f);
    EXPECT_TRUE(drawn(52));
    EXPECT_FALSE(drawn(55));
    // While it flies, another statue, a column or a spire may not break.
    break_lost_tomb_statue(60, vp({1, 0, 0}));
    break_uzgrath_lair_column(37, vp({1, 0, 0}));
    const f32 launched_y = piece(52)->pos.y;
    ASSERT_GE(run_out({PID_BREAKABLE_BREAK}), 10);
    EXPECT_TRUE(drawn(65));
    EXPECT_TRUE(drawn(37));
    qxsobj* t = piece(52);
    EXPECT_LE(t->pos.y, 0.1f);
    EXPECT_LT(launched_y, 2.18f + 0.2f);
    EXPECT_GT(t->pos.z, -6.0f + 0.5f); // thrown along the blow
    EXPECT_FALSE(drawn(52));
    EXPECT_EQ(t->vel.x, 0.0f);
    EXPECT_EQ(t->spin.x, 0.0f);
    EXPECT_EQ(requested(), (std::vector<u32>{1360, 1361}));
    record_sounds(false);
    // Bursts at the base and where the top landed: shards and dust each time.
    s32 shards = 0, dusts = 0;
    for (pfx* e : effects()) {
        const u32 pid = reinterpret_cast<qxproc*>(qxitem_get(&e->proc))->pid;
        shards += pid == 0x8023;
        dusts += pid == 0x8024;
    }
    EXPECT_EQ(shards, 2);
    EXPECT_EQ(dusts, 2);
}

TEST_F(Breakables, BrokenPiecesRefuseHits) {
    break_lost_tomb_statue(50, vp({1, 0, 0}));
    ASSERT_GE(run_out({PID_BREAKABLE_BREAK}), 0);
    break_uzgrath_lair_column(38, vp({1, 0, 0}));
    ASSERT_GE(run_out({PID_BREAKABLE_BREAK, PID_BREAKABLE_FLIGHT}), 0);
    struct Case {
        const char* what;
        void (*hit)();
        u32 pid;
    };
    const Case cases[] = {
        {"statue break", [] { break_lost_tomb_statue(50, vp({1, 0, 0})); }, PID_BREAKABLE_BREAK},
        {"statue rocking", [] { wobble_lost_tomb_statue(50, vp({1, 0, 0})); }, PID_BREAKABLE_WOBBLE},
        {"column break", [] { break_uzgrath_lair_column(38, vp({1, 0, 0})); }, PID_BREAKABLE_BREAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.hit();
        EXPECT_EQ(find_qxproc_pid(c.pid), nullptr);
    }
}

TEST_F(Breakables, EachBreakSwitchesItsOwnDangerZone) {
    struct Case {
        u32 n;
        bool column;
        s32 zone;
    };
    const Case cases[] = {{37, true, 0}, {38, true, 1}, {39, true, 2}, {40, true, 3},
                          {50, false, 0}, {60, false, 1}, {70, false, 2}, {80, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        s32 before[4];
        for (s32 i = 0; i < 4; ++i) before[i] = background_danger_zones[i].disabled;
        c.column ? break_uzgrath_lair_column(c.n, vp({1, 0, 0}))
                 : break_lost_tomb_statue(c.n, vp({1, 0, 0}));
        ASSERT_GE(run_out({PID_BREAKABLE_BREAK, PID_BREAKABLE_FLIGHT}), 0);
        for (s32 i = 0; i < 4; ++i)
            EXPECT_EQ(background_danger_zones[i].disabled, i == c.zone ? !before[i] : before[i]) << i;
    }
}

TEST_F(Breakables, TheSkullFlipsUpLandsAndHidesTheColumnTopAndItself) {
    record_sounds(true);
    qxsobj* skull = piece(45);
    break_uzgrath_lair_column(37, vp({-2, 0, 0}));
    tick();
    EXPECT_TRUE(drawn(37)); // hidden one tick after the burst
    tick();
    EXPECT_FALSE(drawn(37));
    breakable_pdata* d = data_of(PID_BREAKABLE_FLIGHT);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->id, 41u);
    EXPECT_FLOAT_EQ(d->push.x, -0.005f);
    EXPECT_FLOAT_EQ(d->centre.y, 3.76f * 0.5f);
    EXPECT_FLOAT_EQ(skull->spin.z, -0.05f); // 10 (push x up)
    f32 top_y = skull->pos.y;
    while (find_qxproc_pid(PID_BREAKABLE_FLIGHT)) {
        EXPECT_TRUE(drawn(41)); // the column top stays until the skull lands
        top_y = std::max(top_y, skull->pos.y);
        tick();
    }
    EXPECT_GT(top_y, 4.1f + 0.2f); // thrown up first
    EXPECT_LE(skull->pos.y, 1.0f);
    EXPECT_FALSE(drawn(41));
    EXPECT_FALSE(drawn(45));
    EXPECT_EQ(skull->vel.y, 0.0f);
    EXPECT_EQ(skull->spin.z, 0.0f);
    EXPECT_EQ(requested(), (std::vector<u32>{1360, 1360}));
    record_sounds(false);
}

TEST_F(Breakables, MissingPiecesEndTheSequencesEarly) {
    // A column whose skull is gone bursts but stays drawn; a statue without its top loses only
    // its standing piece.
    hide_sobj(piece(52));
    piece(46)->atomic_word = 0x99; // no skull 46 any more
    piece(52)->atomic_word = 0x98; // no top 52
    break_uzgrath_lair_column(38, vp({1, 0, 0}));
    ASSERT_GE(run_out({PID_BREAKABLE_BREAK, PID_BREAKABLE_FLIGHT}), 0);
    EXPECT_TRUE(drawn(38));
    break_lost_tomb_statue(50, vp({1, 0, 0}));
    ASSERT_EQ(run_out({PID_BREAKABLE_BREAK}), 1);
    EXPECT_FALSE(drawn(55));
}

} // namespace
