// The acid bath's statues on their generated arena, with two stand-in fighters: what a pass of
// the hazard starts, burns and warns, and the stuck stream the hazard clears itself.
#include "effects/zol_smoke.h"
#include "effects/zyp_vomit.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "stage/bgnd2_acid.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

namespace {

using bgndtest::BgndScreen;

constexpr RwV3d kFar = {0, 0, 0};

RwV3d a_of(s32 row) { return buddah_positions[row].point_a; }
RwV3d b_of(s32 row) { return buddah_positions[row].point_b; }
RwV3d lifted(RwV3d p, f32 y) { return {p.x, y, p.z}; }
RwV3d shifted(RwV3d p, f32 dx) { return {p.x + dx, p.y, p.z}; }

class ArenaAcid : public BgndScreen {
  protected:
    void SetUp() override {
        BgndScreen::SetUp();
        fight_on = 0;
        p1_life = p2_life = 1.0f;
    }
    void TearDown() override {
        fight_on = 0;
        p1_obj = p2_obj = nullptr;
        p1_life = p2_life = 1.0f;
        BgndScreen::TearDown();
    }
    // The acid bath with two stand-ins; with own_passes the hazard's process is gone and the
    // test makes the passes.
    void load(bool own_passes) {
        run_top([&] {
            load_background(0);
            for (auto [obj, oid] : {std::pair{&p1_obj, OID_PLYR1}, std::pair{&p2_obj, OID_PLYR2}}) {
                *obj = get_qxobj_frame(oid, nullptr);
                insert_fgnd_qxobj(*obj);
                (*obj)->pos = kFar;
            }
            if (own_passes) destroy_qxprocs_pid(PROC_BUDDAH_VOMIT_CTRL.pid);
        }, 0);
        ASSERT_NE(p1_obj, nullptr);
        ASSERT_NE(p2_obj, nullptr);
        p1_life = p2_life = 1.0f;
    }
    // The acid bath during a round.
    void load_round(bool own_passes) {
        load(own_passes);
        fight_on = 1;
    }
    static void place(RwV3d p1, RwV3d p2) {
        p1_obj->pos = p1;
        p2_obj->pos = p2;
    }
    static void ticks(s32 n) {
        for (s32 i = 0; i < n; ++i) main_loop_pass();
    }
    // A hazard pass and the three ticks until the next.
    static void pass() {
        p_buddah_vomit_ctrl();
        ticks(3);
    }
    static s32 live_row() {
        for (s32 i = 0; i < NUM_BUDDAHS; ++i)
            if (buddah_positions[i].live) return i;
        return -1;
    }
};

TEST_F(ArenaAcid, FighterOnASpotTriggersOnTheFirstPassOfTheRound) {
    load(false);
    place(a_of(0), kFar);
    ticks(30); // no round: nothing, with a fighter on the spot
    EXPECT_EQ(b_buddah_barfing, 0);
    EXPECT_EQ(live_row(), -1);
    fight_on = 1;
    s32 t = 0;
    for (; t < 10 && !b_buddah_barfing; ++t) ticks(1);
    EXPECT_LE(t, 5); // the hazard looks again within 5 ticks
    EXPECT_EQ(b_buddah_barfing, 1);
    EXPECT_EQ(b_buddah_splatting, 1);
    EXPECT_EQ(live_row(), 0);
    EXPECT_FLOAT_EQ(p1_life, 1.0f);
}

// One pass from a given hazard state: who starts a stream, who is burned.
TEST_F(ArenaAcid, PassesStartOneStreamAndBurnOnlyOnTheLiveStatue) {
    enum Before { IDLE, STREAM_AT_0, SPLASH_AFTER_0 };
    struct Case {
        const char* what;
        Before before;
        RwV3d p1, p2;
        s32 live_after; // -1 none
        s32 barfing_after;
        f32 p1_loss, p2_loss;
    };
    const Case cases[] = {
        {"the trigger is not burned, the other on the same statue is", IDLE, a_of(0), b_of(0), 0, 1, 0, 0.005f},
        {"player 2 triggers statue 1", IDLE, kFar, a_of(1), 1, 1, 0, 0},
        {"in the air above a spot", IDLE, lifted(a_of(2), 3.0f), kFar, 2, 1, 0, 0},
        {"just inside point B", IDLE, shifted(b_of(3), 1.49f), kFar, 3, 1, 0, 0},
        {"just outside both spots", IDLE, shifted(b_of(3), 1.51f), kFar, -1, 0, 0, 0},
        {"both on the live statue's spots", STREAM_AT_0, a_of(0), lifted(b_of(0), 2.0f), 0, 1, 0.005f, 0.005f},
        {"another statue during a stream", STREAM_AT_0, a_of(2), b_of(3), 0, 1, 0, 0},
        {"any statue while the splash lasts", SPLASH_AFTER_0, a_of(0), a_of(1), -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_round(true);
        if (c.before != IDLE) {
            place(a_of(0), kFar);
            pass();
            ASSERT_EQ(live_row(), 0);
            place(kFar, kFar);
            if (c.before == SPLASH_AFTER_0) {
                ticks(static_cast<s32>(BUDDAH_STREAM_TICKS));
                ASSERT_EQ(b_buddah_barfing, 0);
                ASSERT_EQ(b_buddah_splatting, 1);
            }
        }
        p1_life = p2_life = 1.0f;
        place(c.p1, c.p2);
        p_buddah_vomit_ctrl();
        EXPECT_EQ(live_row(), c.live_after);
        EXPECT_EQ(b_buddah_barfing, c.barfing_after);
        EXPECT_NEAR(1.0f - p1_life, c.p1_loss, 1e-6f);
        EXPECT_NEAR(1.0f - p2_life, c.p2_loss, 1e-6f);
    }
}

TEST_F(ArenaAcid, StreamBurnsItsWholeLengthThenWaitsForTheSplash) {
    load_round(false);
    place(a_of(0), kFar);
    s32 t = 0;
    for (; t < 10 && !b_buddah_barfing; ++t) ticks(1);
    ASSERT_EQ(b_buddah_barfing, 1);
    const s32 started = t;
    for (; t < 400 && b_buddah_barfing; ++t) ticks(1);
    const s32 stopped = t;
    EXPECT_NEAR(stopped - started, 180, 3);
    // The stream ends on its 180th run: passes 3 to 177 ticks after its start burn.
    EXPECT_NEAR(1.0f - p1_life, 59 * BUDDAH_BURN, 1e-4f);
    EXPECT_EQ(b_buddah_splatting, 1);
    for (; t < 600 && b_buddah_splatting; ++t) {
        ticks(1);
        EXPECT_EQ(b_buddah_barfing, 0);
    }
    const s32 splash_gone = t;
    EXPECT_GT(splash_gone, stopped);
    for (; t < 700 && !b_buddah_barfing; ++t) ticks(1);
    EXPECT_EQ(b_buddah_barfing, 1);
    EXPECT_LE(t - splash_gone, 3); // the next pass after the splash starts the next stream
}

TEST_F(ArenaAcid, WarningUsesPointAWithinThreeAndLastsThroughTheSplash) {
    struct Case {
        const char* what;
        RwV3d at;
        bool after_stream; // only the splash lasts
        bool warned;
    };
    const RwV3d a = a_of(1);
    const Case cases[] = {
        {"near point A", shifted(a, 2.9f), false, true},
        {"past 3.0 of point A", shifted(a, 3.1f), false, false},
        {"on point B, 3.1 from point A", b_of(1), false, false},
        {"near point A while only the splash lasts", shifted(a, -2.9f), true, true},
    };
    g_DroneAI1.level = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load_round(true);
        place(kFar, a_of(1)); // player 2 starts statue 1's stream
        pass();
        ASSERT_EQ(live_row(), 1);
        place(c.at, kFar);
        if (c.after_stream) ticks(static_cast<s32>(BUDDAH_STREAM_TICKS));
        ASSERT_EQ(b_buddah_splatting, 1);
        // The computer takes a warning nine times in ten: ten passes.
        sgenrand(84);
        bool warned = false;
        for (s32 i = 0; i < 10 && !warned; ++i) {
            g_DroneAI1.danger_request = 0;
            p_buddah_vomit_ctrl();
            warned = g_DroneAI1.danger_request && g_DroneAI1.danger_from_arena;
        }
        EXPECT_EQ(warned, c.warned);
    }
    g_DroneAI1.danger_request = 0;
}

TEST_F(ArenaAcid, SmokeFollowsTheBurnAndIsMadeOncePerFighter) {
    load_round(true);
    place(a_of(0), b_of(0));
    p_buddah_vomit_ctrl(); // starts the stream and both smokes; player 2 is burned
    EXPECT_EQ(buddah_acid_smoke_status(p1_obj), 2);
    EXPECT_EQ(buddah_acid_smoke_status(p2_obj), 1);
    qxhdr* smoke = qxitem_get(&p1_acid_smoke_item);
    start_buddah_acid_smoke(p1_obj);
    EXPECT_EQ(qxitem_get(&p1_acid_smoke_item), smoke);
    ticks(static_cast<s32>(BUDDAH_STREAM_TICKS) + 1);
    p_buddah_vomit_ctrl();
    EXPECT_EQ(buddah_acid_smoke_status(p1_obj), 0);
    EXPECT_EQ(buddah_acid_smoke_status(p2_obj), 0);
}

// A stream effect destroyed before its time, or one whose splash was never made, leaves its
// flags set: the hazard clears them and the statue, and the next stream can start.
TEST_F(ArenaAcid, StuckStreamIsClearedAndBurnsNoMore) {
    for (bool splash_made : {false, true}) {
        SCOPED_TRACE(splash_made ? "stream destroyed after its splash died" : "stream destroyed at once");
        load_round(true);
        place(a_of(0), kFar);
        p_buddah_vomit_ctrl();
        ASSERT_EQ(live_row(), 0);
        if (splash_made) {
            ticks(1);
            if (qxhdr* splat = qxitem_get(&buddah_splat_item)) qxhdr_destroy(splat);
        }
        qxhdr* stream = qxitem_get(&buddah_barf_item);
        ASSERT_NE(stream, nullptr);
        destroy_qxprocs_pid(0x2032);
        ASSERT_EQ(qxitem_get(&buddah_barf_item), nullptr);
        ASSERT_EQ(b_buddah_barfing, 1);
        p1_life = 1.0f;
        place(kFar, kFar);
        p_buddah_vomit_ctrl();
        EXPECT_EQ(b_buddah_barfing, 0);
        EXPECT_EQ(b_buddah_splatting, 0);
        EXPECT_EQ(live_row(), -1);
        place(a_of(2), kFar);
        p_buddah_vomit_ctrl();
        EXPECT_EQ(live_row(), 2);
        EXPECT_FLOAT_EQ(p1_life, 1.0f);
    }
}

} // namespace
