// The finishing move's frame: the placement and its safe shift, the darkness, the end of the
// sequence and its mends, on a real fight on the built-in disc; and the step vocabulary's
// tables.
#include "assets/section.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/pwrbar.h"
#include "finishing/galdreth.h"
#include "finishing/galdreth_steps.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwCamera.h"
#include "render/display.h"
#include "rig/plyr_create.h"
#include "rig/plyr_table.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using fighttest::count_of;
using fighttest::sounds;

constexpr f32 kTwoPi = 6.28318548f;

f32 yaw_gap(f32 a, f32 b) {
    f32 d = std::fmod(std::fabs(a - b), kTwoPi);
    return d > kGxPi ? kTwoPi - d : d;
}

// ---- placement

TEST(GaldrethPlacement, FacesThePairAndKeepsThemInsideRadiusTen) {
    struct placement_case {
        const char* name;
        RwV3d attacker, victim;
        f32 distance;
        bool shifted;
    };
    const placement_case cases[] = {
        {"near the origin, along x", {-1.0f, 0.3f, 0.0f}, {1.0f, 0.2f, 0.0f}, 2.6f, false},
        {"near the origin, victim behind on z", {0.5f, 0.0f, 2.0f}, {0.5f, 0.0f, -3.0f}, 1.2f, false},
        {"at the edge, victim beyond", {8.5f, 0.0f, 0.0f}, {11.0f, 0.0f, 0.0f}, 2.25f, true},
        {"at the edge on a diagonal", {-7.0f, 0.0f, -6.5f}, {-9.0f, 0.0f, -8.0f}, 2.0f, true},
        {"attacker outside, victim in", {12.0f, 0.0f, 3.0f}, {9.0f, 0.0f, 3.0f}, 2.5f, true},
    };
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        RwV3d a = c.attacker, v = c.victim, aa = {0.1f, 0.0f, 0.2f}, va = {0.3f, 2.0f, 0.0f};
        final_galdreth_position_and_angle(&a, &aa, &v, &va, c.distance);
        EXPECT_NEAR(std::hypot(v.x - a.x, v.z - a.z), c.distance, 1e-4f);
        EXPECT_EQ(a.y, c.attacker.y) << "heights stay";
        EXPECT_EQ(v.y, c.victim.y);
        EXPECT_EQ(aa.x, 0.1f) << "the other angles stay";
        EXPECT_EQ(va.x, 0.3f);
        // The attacker looks at the victim, the victim back at him.
        EXPECT_NEAR(yaw_gap(aa.y, std::atan2(v.x - a.x, v.z - a.z)), 0.0f, 1e-3f);
        EXPECT_NEAR(yaw_gap(va.y, aa.y), kGxPi, 1e-3f);
        EXPECT_GE(aa.y, 0.0f);
        EXPECT_LT(aa.y, kTwoPi);
        const f32 far = std::max(std::hypot(a.x, a.z), std::hypot(v.x, v.z));
        if (c.shifted) {
            EXPECT_NEAR(far, 10.0f, 2e-3f) << "the farther one ends on the circle";
        } else {
            EXPECT_LE(far, 10.0f);
        }
        if (!c.shifted) {
            EXPECT_EQ(a.x, c.attacker.x) << "a pair inside is not moved";
        }
    }
}

TEST(GaldrethPlacement, SafeOffsetTakesTheSecondPointOnATie) {
    RwV3d s;
    const RwV3d a = {12.0f, 0.0f, 0.0f}, b = {0.0f, 0.0f, -12.0f};
    find_safe_galdreth_offset(&s, &a, &b);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_NEAR(s.z, 2.0f, 1e-3f);
    const RwV3d in = {6.0f, 0.0f, 8.0f}; // exactly radius 10
    find_safe_galdreth_offset(&s, &in, &in);
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.z, 0.0f);
}

TEST(GaldrethPlacement, YawFoldsThroughTheStepCircle) {
    EXPECT_EQ(galdreth_norm_yaw(0.0f), 0.0f);
    EXPECT_NEAR(galdreth_norm_yaw(-kGxHalfPi), 3.0f * kGxHalfPi, 1e-4f);
    EXPECT_NEAR(galdreth_norm_yaw(kGxPi + kTwoPi), kGxPi, 1e-4f);
    EXPECT_LT(galdreth_norm_yaw(kTwoPi), 1e-4f) << "a full turn folds back to 0";
}

// ---- the step vocabulary

TEST(GaldrethSteps, ScreamGroupsByFighter) {
    const struct { s32 fighter; scream_group group; } cases[] = {
        {0, scream_group::m},  {13, scream_group::m},  {22, scream_group::m},  {23, scream_group::m},
        {4, scream_group::w},  {9, scream_group::w},   {17, scream_group::w},  {16, scream_group::r},
        {18, scream_group::r}, {6, scream_group::none}, {8, scream_group::none}, {24, scream_group::none},
        {-1, scream_group::none},
    };
    for (const auto& c : cases) EXPECT_EQ(scream_group_of(c.fighter), c.group) << c.fighter;
    EXPECT_EQ(scream_sound(16, 10, 20, 30), 30);
    EXPECT_EQ(scream_sound(6, 10, 20, 30), 0);
}

TEST(GaldrethSteps, CameraShotFunctions) {
    EXPECT_EQ(galdreth_camera_function(21, 0), 0u);
    EXPECT_EQ(galdreth_camera_function(22, 0), 9u);
    EXPECT_EQ(galdreth_camera_function(23, galdreth_camera_entry[23]), 9u);
    EXPECT_EQ(galdreth_camera_function(10, galdreth_camera_entry[10]), 8u);
}

// ---- the sequence on the built-in disc

std::vector<f32> g_far;       // the far plane after each pass
std::vector<s32> g_state;     // the game state after each pass
s32 g_calls = 0;      // ticks of the victim's last reaction
s32 g_went_on = 0;    // the waiting routine went on
u32 g_reacting = 0;

f32 p_victim_last_reaction() {
    for (;;) {
        ++g_calls;
        qxproc_sleep(1.0f);
    }
}
// A routine that ends the sequence itself with the victim in a last reaction.
void routine_ends_inline() {
    position_players_and_run_camera_script(2);
    end_galdreth_with(p_victim_last_reaction);
    qxproc_sleep(10.0f);
}
f32 p_victim_reacts() {
    qxproc_sleep(20.0f);
    g_reacting = 0;
    return player_sleep_forever();
}
// A routine that hands the victim a reaction and waits on its flag.
void routine_waits_on_its_reaction() {
    g_reacting = 1;
    victim_reaction(p_victim_reacts);
    wait_on_victim_flag(&g_reacting);
    ++g_went_on;
}

class Galdreth : public fighttest::FightFixture {
  protected:
    void TearDown() override {
        galdreth_set_test_routine(false, nullptr);
        FightFixture::TearDown();
    }
    // A one-round match won by player 1 with a knock-out.
    void knock_out(s32 p1, s32 p2) {
        fighttest::fight_setup s;
        s.p1_fighter = p1;
        s.p2_fighter = p2;
        s.rounds_to_win = 1;
        s.round_time = 99;
        game_settings.gore_level = 1;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        run(10);
        adjust_p2_life(-1.0f);
        sounds().clear();
    }
    // Passes, recording the far plane and game state, until the sequence is over or max.
    s32 run_sequence(s32 max) {
        g_far.clear();
        g_state.clear();
        return run(max, [](s32) {
            g_far.push_back(Camera ? RwCameraGetFarClipPlane(Camera) : -1.0f);
            g_state.push_back(game_state);
            return !f_galdreth_finished;
        });
    }
    s32 darkening_ticks() const {
        s32 n = 0;
        for (size_t i = 1; i < g_far.size(); ++i) n += g_far[i] < g_far[i - 1];
        return n;
    }
};

TEST_F(Galdreth, AWonMatchReachesTheFinishingMove) {
    knock_out(0, 1);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(Camera);
    RwCameraSetFarClipPlane(Camera, 70.0f);
    ASSERT_TRUE(grab_frame("galdreth_before", &rgb, &w, &h));
    ASSERT_TRUE(enter_finishing_move()) << "the finishing sequence did not start";
    s32 passes = 0;
    bool mid_grabbed = false;
    // The first step falls in the pass that starts the sequence.
    g_far = {70.0f, RwCameraGetFarClipPlane(Camera)};
    passes = run(1500, [&](s32) {
        g_far.push_back(RwCameraGetFarClipPlane(Camera));
        if (!mid_grabbed && g_far.size() > 1 && g_far.back() < 45.0f) {
            mid_grabbed = grab_frame("galdreth_darkening", &rgb, &w, &h);
        }
        return !f_galdreth_finished;
    });
    ASSERT_TRUE(f_galdreth_finished) << "not finished in " << passes << " passes";
    EXPECT_EQ(game_state, GALDRETH_GAME_STATE);
    EXPECT_EQ(darkening_ticks(), 30) << "the dark falls over 30 ticks";
    EXPECT_EQ(RwCameraGetFarClipPlane(Camera), 10.0f) << "exactly 10 at the last step";
    EXPECT_EQ(fog_on, 1);
    EXPECT_EQ(fog_distance, 0.0f);
    EXPECT_EQ(bgnd_sky_obj, nullptr);
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 1);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "the least routine returned: the frame sounded the end once";
    // The pair placed at the attacker's distance, facing each other, mirrored apart.
    EXPECT_NEAR(std::hypot(p1_obj->pos.x - p2_obj->pos.x, p1_obj->pos.z - p2_obj->pos.z),
                plyr_table[0].finishing_distance, 0.05f);
    EXPECT_NE(p1_obj->state_flags & QXOBJ_MIRRORED, p2_obj->state_flags & QXOBJ_MIRRORED);
    EXPECT_NEAR(yaw_gap(p1_obj->ang.y, p2_obj->ang.y), kGxPi, 1e-3f);
    for (qxobj* o : {p1_obj, p2_obj}) EXPECT_EQ(o->placement_flags & (FOBJ_FACE_OPPONENT | FOBJ_REPEL), 0);
    EXPECT_EQ(p1_pdata->block_disabled, 1u);
    // The fighter's own camera shot runs.
    qxproc* shot = find_qxproc_pid(PID_CAMERA_SCRIPT);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(reinterpret_cast<qxpdata_camscript*>(pdata_of_proc(shot))->function,
              galdreth_camera_function(0, galdreth_camera_entry[0]));
    // The gore models are loaded and out of sight.
    const s32 chunk_count = [] {
        s32 n = 0;
        for (qxptr* q = first_qxptr(&fgnd_qxobj_list); q; q = next_qxptr(q)) {
            const auto* o = reinterpret_cast<const qxobj*>(q->object);
            n += o->oid >= OID_HEARTCHUNK && o->oid <= OID_BLOODYRIB01 && o->pos.y == GALDRETH_CHUNK_HIDDEN_Y;
        }
        return n;
    }();
    EXPECT_EQ(chunk_count, 4);
    EXPECT_TRUE(grab_frame("galdreth_dark", &rgb, &w, &h));
    // The fight flow goes on from the finished flag.
    ASSERT_TRUE(run_until([] { return game_state != GALDRETH_GAME_STATE; }, 1500));
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "once";
}

// A null routine (the boss's row forced) and a victim without an animation process both end
// cleanly; the far plane already below 10 takes no tick and is not raised.
TEST_F(Galdreth, NullRoutineAndMissingVictimAnimationEndCleanly) {
    knock_out(0, 1);
    galdreth_set_test_routine(true, nullptr);
    RwCameraSetFarClipPlane(Camera, 9.0f);
    ASSERT_TRUE(enter_finishing_move());
    run_sequence(400);
    ASSERT_TRUE(f_galdreth_finished);
    EXPECT_EQ(darkening_ticks(), 0);
    EXPECT_EQ(RwCameraGetFarClipPlane(Camera), 9.0f);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1) << "the frame ends what the routine skipped";
    qxproc* victim = galdreth_proc(&his_proc);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->code, player_sleep_forever);

    // Again with the victim's body animation process gone: no set-up, no sound.
    f_galdreth_finished = 0;
    sounds().clear();
    if (qxhdr* anim = qxitem_get(&p2_pdata->body_anim)) qxhdr_destroy(anim);
    xfer_proc(p1_proc, start_galdreth);
    run_sequence(5);
    EXPECT_TRUE(f_galdreth_finished);
    EXPECT_EQ(count_of(GALDRETH_LOOP_SOUND), 0);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 0);
}

// A routine that ends the sequence inline keeps its victim in his last reaction (the frame does
// not put him to sleep), and 1232 plays once; a routine waiting on its reaction's flag goes on
// only once the reaction clears it.
TEST_F(Galdreth, RoutinesThatEndThemselvesAndWaitOnTheirVictim) {
    knock_out(1, 0);
    galdreth_set_test_routine(true, routine_ends_inline);
    ASSERT_TRUE(enter_finishing_move());
    g_calls = 0;
    run_sequence(200);
    ASSERT_TRUE(f_galdreth_finished);
    run(90);
    qxproc* victim = galdreth_proc(&his_proc);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(count_of(GALDRETH_END_SOUND), 1);
    EXPECT_GT(g_calls, 80) << "the last reaction ran on past the frame's end";
    EXPECT_NE(victim->code, player_sleep_forever);

    f_galdreth_finished = 0;
    g_went_on = 0;
    galdreth_set_test_routine(true, routine_waits_on_its_reaction);
    xfer_proc(p2_proc, start_galdreth);
    run(15);
    EXPECT_EQ(g_went_on, 0) << "still waiting on the reaction";
    run(20);
    EXPECT_EQ(g_reacting, 0u);
    EXPECT_EQ(g_went_on, 1);
}

} // namespace
