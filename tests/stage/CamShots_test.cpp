// The shot programs put into the camera process as the round loop, the mini-games, the victory
// poses and the quest and vault screens put them in: intros with forced draws, the victory,
// boss, kick and killing-blow shots, and the quest-map and vault travel.
#include "fight/game.h"
#include "frontend/lirvaskek.h"
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "tests/stage/CamFixture.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// The first seed from which the game's generator draws want from randu0(n), seeded again.
void ForceRandu0(u32 n, u32 want) {
    for (u32 seed = 1; seed < 10000; ++seed) {
        sgenrand(seed);
        if (randu0(n) == want) {
            sgenrand(seed);
            return;
        }
    }
    FAIL() << "no seed draws " << want;
}

// An eased path ends short of its end point by about its cruising step (a glide from 0 to 0
// slows down over a little less than its blend), an orbit by one or two steps of its turn.
constexpr f32 kPathShort = 0.2f;

bool Near(const RwV3d& a, const RwV3d& b, f32 tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol &&
           std::fabs(a.z - b.z) <= tol;
}

std::string Str(const RwV3d& v) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g)", double(v.x), double(v.y), double(v.z));
    return text;
}

class CamShots : public camtest::CamTest {
  protected:
    void SetUp() override {
        CamTest::SetUp();
        game_state = 0;
        current_bgnd = NO_BGND;
        p1_life = p2_life = 1.0f;
        lvk_loop_count = 0;
        hagvorn_intro_finished = lirvask_intro_finished = keldross_intro_finished = 0;
        plyr_obj = nullptr;
    }
    void TearDown() override {
        plyr_obj = nullptr;
        current_bgnd = NO_BGND;
        CamTest::TearDown();
    }

    // The camera alone, aimed down +z from (0, 1.5, -3).
    void CameraOnly() {
        ASSERT_EQ(init_camera(), 1);
        reset_camera_paths();
        const RwV3d p = {0.0f, 1.5f, -3.0f}, look = {0.0f, 1.5f, 0.0f};
        set_camera_position(&p);
        look_at_target(&look);
        RunTicks(1);
    }

    static void Put(qxproc_code program) {
        ASSERT_NE(camera_proc, nullptr);
        xfer_proc(camera_proc, program);
    }

    // Ticks until flag is set (at most limit); the count, or -1.
    static s32 TicksUntil(const u32* flag, s32 limit) {
        for (s32 t = 1; t <= limit; ++t) {
            RunTicks(1);
            if (*flag) return t;
        }
        return -1;
    }
    static s32 TicksUntil(const s32* flag, s32 limit) {
        return TicksUntil(reinterpret_cast<const u32*>(flag), limit);
    }
};

// ---- intros ----

// Each intro with its draw forced: where the opening puts the camera, and where the intro ends.
TEST_F(CamShots, IntrosOpenWhereTheDrawSaysAndEndOnThePlayingPosition) {
    const RwV3d orbit = {1.0f, 0.5f, -1.0f}, glide = {0.0f, 1.55f, -8.0f},
                overhead = {0.0f, 5.0f, 3.5f};
    const struct {
        s32 arena;
        u32 draw;
        RwV3d start;
    } cases[] = {
        {NO_BGND, 0, orbit},
        {NO_BGND, 1, orbit},
        {NO_BGND, 2, glide},
        {NO_BGND, 3, overhead},
        // The boss's lair always glides in.
        {24, 0, glide},
        {24, 1, glide},
        {24, 3, glide},
    };
    MakeScene({-1.0f, 0, 0}, {1.0f, 0, 0});
    RunTicks(2);
    RwV3d P = {}, T = {};
    get_play_camera_position(&P);
    get_play_camera_target(&T);
    for (const auto& c : cases) {
        char name[32];
        std::snprintf(name, sizeof name, "arena %d draw %u", c.arena, c.draw);
        current_bgnd = c.arena;
        intro_finished = 1;
        killing_blow_cam_done = 0;
        ForceRandu0(4, c.draw);
        Put(p_intro_camera);
        RunTicks(1);
        EXPECT_EQ(intro_finished, 0) << name;
        EXPECT_TRUE(Near(Cam()->pos, c.start, 1e-5f)) << name << " " << Str(Cam()->pos);
        const s32 t = TicksUntil(&intro_finished, 600);
        ASSERT_GT(t, 0) << name;
        EXPECT_TRUE(Near(Cam()->pos, P, kPathShort))
            << name << " ends at " << Str(Cam()->pos) << ", not " << Str(P);
        EXPECT_EQ(killing_blow_cam_done, 1) << name;
        EXPECT_EQ(camera_mode, 1) << name;
        EXPECT_EQ(force_midpoint_calculation_update, 1) << name;
        // Then it idles: the camera stays.
        const RwV3d end = Cam()->pos;
        RunTicks(120);
        EXPECT_TRUE(Near(Cam()->pos, end, 0.0f)) << name;
    }
}

// Skipping mid-path cuts to the playing pose and leaves both movers idle: the same intro run
// again takes as long as from a clean start.
TEST_F(CamShots, SkipMidPathCutsToPlayAndTheNextIntroStartsCleanly) {
    MakeScene({-1.0f, 0, 0}, {1.0f, 0, 0});
    RunTicks(2);
    RwV3d P = {}, T = {};
    get_play_camera_position(&P);
    get_play_camera_target(&T);
    ForceRandu0(4, 3);
    Put(p_intro_camera);
    const s32 clean = TicksUntil(&intro_finished, 600);
    ASSERT_GT(clean, 100);
    for (s32 skip_at : {60, 100}) {
        ForceRandu0(4, skip_at == 60 ? 0 : 3); // an orbit, then a straight move, cut short
        Put(p_intro_camera);
        RunTicks(skip_at);
        ASSERT_EQ(intro_finished, 0);
        end_round_cam_done = 1;
        skip_camera_intro();
        EXPECT_TRUE(Near(Cam()->pos, P, 0.0f)) << Str(Cam()->pos);
        EXPECT_EQ(intro_finished, 1);
        EXPECT_EQ(killing_blow_cam_done, 1);
        EXPECT_EQ(end_round_cam_done, 0);
        EXPECT_EQ(camera_proc->code, p_intro_camera) << "the program is left as it is";
        // The cut is in the frame matrix at once: the camera looks at the playing target.
        RwV3d to_t;
        v3_sub_v3(&to_t, &T, &P);
        normalize_v3(&to_t);
        EXPECT_NEAR(v3_dot_v3(&to_t, &camera_mat->at), 1.0f, 1e-4f);

        ForceRandu0(4, 3);
        Put(p_intro_camera);
        EXPECT_EQ(TicksUntil(&intro_finished, 600) + 0, clean) << "skipped at " << skip_at;
    }
}

// The five strength-test intros end at its playing position; pressing the button mid-intro
// puts the camera there at once and the hold keeps it there, settling back after a shake.
TEST_F(CamShots, StrengthTestIntrosAndTheButton) {
    CameraOnly();
    for (u32 draw = 0; draw < 5; ++draw) {
        ForceRandu0(5, draw);
        Put(p_hagvorn_game_camera_proc);
        const s32 t = TicksUntil(&hagvorn_intro_finished, 1200);
        ASSERT_GT(t, 0) << "draw " << draw;
        EXPECT_TRUE(Near(Cam()->pos, hagvorn_camera_position, kPathShort))
            << "draw " << draw << " " << Str(Cam()->pos);
        RunTicks(2);
        EXPECT_EQ(camera_proc->code, p_hagvorn_camera_loop) << "draw " << draw;
    }
    ForceRandu0(5, 4);
    Put(p_hagvorn_game_camera_proc);
    RunTicks(90);
    ASSERT_EQ(hagvorn_intro_done(), 0u);
    finish_hagvorn_intro();
    EXPECT_EQ(hagvorn_intro_done(), 1u);
    EXPECT_TRUE(Near(Cam()->pos, hagvorn_camera_position, 0.0f));
    EXPECT_EQ(camera_proc->code, p_hagvorn_camera_loop);
    RunTicks(30);
    EXPECT_TRUE(Near(Cam()->pos, hagvorn_camera_position, 0.0f)) << "held";
    const RwV3d ang = Cam()->ang;
    cam_pos_offset = {0.0f, 0.3f, 0.0f};
    RunTicks(1);
    cam_pos_offset = {};
    EXPECT_GT(Cam()->pos.y, hagvorn_camera_position.y + 0.25f) << "jolted";
    RunTicks(120);
    EXPECT_TRUE(Near(Cam()->pos, hagvorn_camera_position, 0.011f)) << "settled " << Str(Cam()->pos);
    EXPECT_NEAR(Cam()->ang.x, ang.x, 1e-3f);
}

// The shell game's intro by loop count: 5 gives the orbit (2) or the travelling look (4) by the
// runtime's rand; above 5 any of the six by the game's generator.
TEST_F(CamShots, ShellGameIntroByLoopCount) {
    CameraOnly();
    const RwV3d starts[5] = {{0.0f, 1.0f, -25.0f},
                             {3.0f, 4.0f, 9.0f},
                             {2.0f, 1.0f, -2.0f},
                             {0.0f, 5.0f, 3.5f},
                             {2.5f, 2.0f, 4.0f}};
    auto run = [&](s32 count, s32* shot) {
        lvk_loop_count = count;
        Put(p_lirvask_cam_intro);
        RunTicks(1);
        *shot = -1;
        for (s32 i = 0; i < 5; ++i)
            if (Near(Cam()->pos, starts[i], 1e-5f)) *shot = i;
        ASSERT_GE(*shot, 0) << "count " << count << " opens at " << Str(Cam()->pos);
        ASSERT_GT(TicksUntil(&lirvask_intro_finished, 900), 0) << "count " << count;
        // Count 2 ends skewed, every other count straight on.
        const RwV3d& end = count == 2 ? lirvask_camera_pos_skewed : lirvask_camera_pos_straight;
        EXPECT_TRUE(Near(Cam()->pos, end, kPathShort))
            << "count " << count << " ends " << Str(Cam()->pos);
        RunTicks(2);
        EXPECT_EQ(camera_proc->code, p_lirvask_game_camera_proc);
    };
    for (s32 count = 0; count < 5; ++count) {
        s32 shot;
        run(count, &shot);
        EXPECT_EQ(shot, count);
    }
    std::set<s32> seen;
    for (u32 seed = 1; seed <= 8; ++seed) {
        crt_srand(seed);
        s32 shot;
        run(5, &shot);
        seen.insert(shot);
    }
    EXPECT_EQ(seen, (std::set<s32>{2, 4}));
    seen.clear();
    for (u32 draw = 0; draw < 6; ++draw) {
        ForceRandu0(6, draw);
        s32 shot;
        run(7, &shot);
        if (draw < 5)
            EXPECT_EQ(shot, s32(draw));
        else
            EXPECT_TRUE(shot == 2 || shot == 4) << "5 again leads to 2 or 4";
    }
}

// The swing goes back and forth; when the shuffle ends at the tick the swing would finish, it
// stops without a new swing and the camera is framed front and centre.
TEST_F(CamShots, SwingStopsWhenTheShuffleEndsAtItsFinish) {
    CameraOnly();
    auto start = [&] {
        reset_camera_paths();
        const RwV3d p = {0.5f, 1.3f, 3.0f};
        set_camera_position(&p);
        look_at_target(&lirvask_camera_target);
        lirvask_intro_finished = 0;
        Put(p_lvk_cam_rotate_fast);
    };
    start();
    std::vector<f32> bearing;
    for (s32 t = 0; t < 400; ++t) {
        RunTicks(1);
        bearing.push_back(camtest::Bearing(Cam()->pos, lirvask_camera_target));
    }
    // The tick of the first reversal: the first swing finishes and the next moves back (from
    // speed 0, so the moves around the turn are tiny).
    s32 k = -1, reversals = 0;
    f32 last = 0.0f;
    for (size_t t = 1; t < bearing.size(); ++t) {
        const f32 d = ang_sub_ang(bearing[t], bearing[t - 1]);
        if (std::fabs(d) < 1e-7f) continue;
        if (last * d < 0.0f) {
            ++reversals;
            if (k < 0) k = s32(t);
        }
        last = d;
    }
    ASSERT_GT(k, 10);
    EXPECT_GE(reversals, 2) << "it swings back and forth";
    EXPECT_EQ(camera_proc->code, p_lvk_cam_rotate_fast);

    start();
    RunTicks(k); // ticks 0 .. k - 1
    const RwV3d before = Cam()->pos;
    lirvask_intro_finished = 1; // the last swap, in the tick the swing finishes
    RunTicks(1);
    EXPECT_TRUE(Near(Cam()->pos, before, 0.0f)) << "no new swing";
    RunTicks(1);
    EXPECT_EQ(camera_proc->code, p_lvk_cam_front_and_centered);
    RunTicks(240);
    EXPECT_TRUE(Near(Cam()->pos, lirvask_camera_pos_straight, kPathShort)) << Str(Cam()->pos);
    EXPECT_EQ(camera_proc->code, p_lirvask_game_camera_proc);
}

// ---- victory, kick and killing-blow shots ----

class CamVictory : public CamShots {
  protected:
    // Player 1 the winner at w facing yaw, player 2 beside; the camera looking down +z.
    void Winner(RwV3d w, f32 yaw) {
        MakeScene(w, {w.x + 2.0f, 0.0f, w.z});
        p1_obj->ang = {0.0f, yaw, 0.0f};
        const RwV3d p = {0.0f, 1.5f, -3.0f}, look = {0.0f, 1.5f, 0.0f};
        set_camera_position(&p);
        look_at_target(&look);
        RunTicks(2);
        plyr_obj = p1_obj;
    }
};

// A winner facing left mirrors the look point and the camera across the winner's facing.
TEST_F(CamVictory, LeftFacingWinnerMirrorsTheShot) {
    RwV3d ends[2];
    Winner({0, 0, 0}, kQxHalfPi);
    const RwV3d pos = Cam()->pos, ang = Cam()->ang;
    for (s32 side = 0; side < 2; ++side) {
        p1_obj->ang.y = side == 0 ? kQxHalfPi : -kQxHalfPi;
        Cam()->pos = pos;
        Cam()->ang = ang;
        RunTicks(1);
        EXPECT_EQ(is_player_on_left(p1_obj), side);
        do_victory_camera(2);
        EXPECT_EQ(camera_pdata->attacker, p1_obj);
        EXPECT_EQ(camera_pdata->victim, p2_obj);
        ASSERT_GT(TicksUntil(&end_round_cam_done, 400), 30) << "side " << side;
        ends[side] = Cam()->pos;
        EXPECT_NEAR(Cam()->pos.y, victory_camera_setup_data[2].end_height, 0.05f);
    }
    EXPECT_GT(std::fabs(ends[0].x), 0.3f);
    EXPECT_NEAR(ends[1].x, -ends[0].x, 0.05f) << Str(ends[0]) << " " << Str(ends[1]);
    EXPECT_NEAR(ends[1].z, ends[0].z, 0.05f);
}

// Row 13 pans 10 ticks in place toward the winner; the glide then looks on from the turned view.
TEST_F(CamVictory, PanTurnsInPlaceAndTheGlideStartsFromTheTurnedView) {
    Winner({3.0f, 0, 0}, 0.0f);
    const RwV3d pos = Cam()->pos;
    const f32 yaw0 = Cam()->ang.y;
    do_victory_camera(13);
    std::vector<f32> yaw;
    for (s32 t = 1; t <= 11; ++t) {
        RunTicks(1);
        yaw.push_back(Cam()->ang.y);
        if (t <= 10) {
            EXPECT_TRUE(Near(Cam()->pos, pos, 0.0f)) << "tick " << t;
        }
    }
    EXPECT_FALSE(Near(Cam()->pos, pos, 1e-4f)) << "the glide starts at tick 11";
    const f32 toward = std::atan2(3.0f - pos.x, 0.0f - pos.z);
    EXPECT_GT(ang_sub_ang(yaw[9], yaw0) * ang_sub_ang(toward, yaw0), 0.0f)
        << "turned toward the winner";
    EXPECT_GT(std::fabs(ang_sub_ang(yaw[9], yaw0)), 0.3f);
    // The glide's first look point is one step from where the turned camera looked.
    EXPECT_LT(std::fabs(ang_sub_ang(yaw[10], yaw[9])), 0.05f);
}

// Rows outside the table take row 0, and whoever waits on end_round_cam_done is released; a
// shot without a winner goes back to the fight camera.
TEST_F(CamVictory, OutOfTableRowsUseRowZero) {
    Winner({0, 0, 0}, kQxHalfPi);
    for (s32 n : {-1, 15, 1000}) {
        do_victory_camera(n);
        EXPECT_EQ(camera_pdata->shot_index, 0u) << n;
        EXPECT_EQ(camera_proc->code, generic_victory_camera) << n;
        EXPECT_GT(TicksUntil(&end_round_cam_done, 400), 0) << n;
    }
    plyr_obj = nullptr;
    do_victory_camera(3);
    RunTicks(3);
    EXPECT_EQ(camera_proc->code, p_camera_proc);
}

// The boss's crane shot: 170 ticks circling with him, 90 rising; done after 260 ticks.
TEST_F(CamVictory, BossShotLasts260TicksAndFollowsHim) {
    Winner({0, 0, 0}, 0.0f);
    do_victory_camera(14);
    EXPECT_EQ(camera_proc->code, uzgrath_victory_camera);
    for (s32 t = 1; t <= 260; ++t) {
        p1_obj->pos.x = 0.01f * f32(t);
        RunTicks(1);
        if (t <= 170) {
            EXPECT_NEAR(dist_xz_to_xz(&Cam()->pos, &p1_obj->pos), 3.65f, 1e-3f) << "tick " << t;
            EXPECT_NEAR(Cam()->pos.y, -0.3f, 1e-5f);
        }
        ASSERT_EQ(end_round_cam_done, 0) << "tick " << t;
    }
    EXPECT_NEAR(Cam()->pos.y, -0.3f + 5.5f * std::sqrt(89.0f / 90.0f), 1e-4f);
    RunTicks(1);
    EXPECT_EQ(end_round_camera_done(), 1);
}

// The kick backs the camera off, then flies to the kicker's head as it was when the back-off
// ended, however the kicker moves afterwards; done 120 ticks after arriving.
TEST_F(CamVictory, KickKeepsTheHeadPositionOfTheMomentTheBackOffEnded) {
    Winner({0, 0, 0}, kQxPi);
    do_victory_camera(0);
    kick_the_camera();
    EXPECT_EQ(camera_proc->code, kick_camera);
    std::vector<RwV3d> kicker;
    s32 done = -1;
    for (s32 t = 1; t <= 400 && done < 0; ++t) {
        p1_obj->pos.x = 0.005f * f32(t);
        RunTicks(1);
        kicker.push_back(p1_obj->pos);
        if (t == 1) {
            EXPECT_NE(find_qxproc_pid(PID_SHAKE_CAMERA), nullptr) << "a shake";
        }
        if (end_round_cam_done) done = t;
    }
    ASSERT_GT(done, 120);
    const RwV3d end = Cam()->pos;
    s32 taken = -1;
    for (size_t i = 0; i < kicker.size(); ++i)
        if (Near(kicker[i], end, 1e-5f)) taken = s32(i);
    ASSERT_GE(taken, 30) << Str(end);
    EXPECT_LT(taken, done - 120);
    EXPECT_GT(p1_obj->pos.x - end.x, 0.5f) << "the kicker moved on";
}

// maybe_killing_blow_cam acts only for the running fighter who has no life left.
TEST_F(CamVictory, KillingBlowOnlyForTheFighterWithoutLife) {
    Winner({0, 0, 0}, 0.0f);
    const struct {
        bool p1_running;
        f32 p1_life, p2_life;
        bool shot;
    } cases[] = {
        {true, 0.5f, 0.0f, false}, // player 2 has no life, but player 1 is running
        {false, 0.0f, 0.1f, false},
        {true, 0.0f, 1.0f, true},
        {false, 1.0f, -0.2f, true},
    };
    for (const auto& c : cases) {
        Put(p_camera_proc);
        camera_pdata->victim = camera_pdata->attacker = nullptr;
        plyr_obj = c.p1_running ? p1_obj : p2_obj;
        p1_life = c.p1_life;
        p2_life = c.p2_life;
        maybe_killing_blow_cam(7);
        if (!c.shot) {
            EXPECT_EQ(camera_proc->code, p_camera_proc);
            EXPECT_EQ(camera_pdata->victim, nullptr);
            continue;
        }
        EXPECT_EQ(camera_proc->code, p_killing_blow_cam);
        EXPECT_EQ(camera_pdata->victim, plyr_obj);
        EXPECT_EQ(camera_pdata->attacker, c.p1_running ? p2_obj : p1_obj);
        EXPECT_EQ(camera_pdata->shot_index, 0u) << "the one row";
    }
}

// The still: 96 ticks 3 units from the victim, 1.2 round from its facing, then the camera put
// back; done the tick after. Finite throughout (the table's sweep is 0 ticks long).
TEST_F(CamVictory, KillingBlowStillLasts96TicksAndRestoresTheCamera) {
    Winner({0, 0, 0}, 0.0f);
    const RwV3d pos = Cam()->pos, ang = Cam()->ang;
    plyr_obj = p2_obj;
    p2_life = 0.0f;
    maybe_killing_blow_cam(0);
    const RwV3d v = p2_obj->pos;
    const f32 a = p2_obj->ang.y + 1.2f;
    const RwV3d still = {v.x + 3.0f * std::sin(a), 1.0f, v.z + 3.0f * std::cos(a)};
    for (s32 t = 1; t <= 96; ++t) {
        RunTicks(1);
        ASSERT_TRUE(Near(Cam()->pos, still, 1e-3f))
            << "tick " << t << " " << Str(Cam()->pos) << " " << Str(still);
        ASSERT_EQ(killing_blow_cam_done, 0);
    }
    RunTicks(1);
    EXPECT_TRUE(Near(Cam()->pos, pos, 0.0f));
    EXPECT_NEAR(Cam()->ang.y, ang.y, 1e-5f);
    EXPECT_EQ(killing_blow_cam_done, 0);
    RunTicks(1);
    EXPECT_EQ(killing_blow_cam_done, 1);
}

// ---- quest map and vault ----

// The fly-in takes a destination within 11.5 summed at its first tick; far ones at 11.5 a
// tick through the object update, landing exactly, also at the 50 Hz speed on a diagonal
// where the summed test alone would overshoot back and forth.
TEST_F(CamShots, QuestMapFlyIn) {
    CameraOnly();
    const struct {
        RwV3d offset;
        f32 speed;
        s32 ticks; // ticks until arrival
    } cases[] = {
        {{5.0f, 3.0f, 3.4f}, 1.0f, 1},
        {{100.0f, 0.0f, 0.0f}, 1.0f, 9},
        {{3.9837f, 3.9837f, 3.9837f}, 1.2f, 1}, // 6.9 straight, 11.95 summed
        {{8.0f + 3.9837f, 8.0f + 3.9837f, 8.0f + 3.9837f}, 1.2f, 2},
    };
    for (const auto& c : cases) {
        game_speed = obj_game_speed = c.speed;
        const RwV3d at = {0.0f, 30.0f, 0.0f};
        set_camera_position(&at);
        Cam()->vel = {};
        const RwV3d dest = {at.x + c.offset.x, at.y + c.offset.y, at.z + c.offset.z};
        const RwV3d angles = {0.8f, 1.0f, 0.0f};
        set_camera_destination(&dest);
        set_camera_target_angle(&angles);
        Put(p_journey_map_intro);
        s32 t = 0;
        while (!camera_is_at_destination() && t < 100) {
            RunTicks(1);
            ++t;
            if (!camera_is_at_destination()) {
                EXPECT_NEAR(length_v3(&Cam()->vel), 11.5f, 1e-3f);
            }
        }
        EXPECT_EQ(t, c.ticks) << Str(c.offset);
        EXPECT_TRUE(Near(Cam()->pos, dest, 0.0f)) << Str(Cam()->pos);
        EXPECT_EQ(Cam()->vel.x, 0.0f);
        RunTicks(3);
        EXPECT_TRUE(Near(Cam()->pos, dest, 0.0f)) << "stays";
        EXPECT_EQ(camera_proc->code, p_journey_map_camera_proc);
    }
    game_speed = obj_game_speed = 1.0f;
}

// Travel eases toward the node and reports arrival while still up to 16 short, where it stays.
TEST_F(CamShots, QuestMapTravelArrivesShort) {
    CameraOnly();
    const RwV3d at = {0.0f, 20.0f, 0.0f}, dest = {40.0f, 20.0f, 0.0f};
    set_camera_position(&at);
    set_camera_destination(&dest);
    Put(p_journey_map_camera_proc);
    const s32 t = TicksUntil(&camera_pdata->at_destination, 400);
    ASSERT_GT(t, 10);
    const f32 short_by = dest.x - Cam()->pos.x;
    EXPECT_LT(short_by, 16.0f);
    EXPECT_GT(short_by, 15.0f);
    RunTicks(10);
    EXPECT_FLOAT_EQ(dest.x - Cam()->pos.x, short_by) << "no snap";
}

// The vault: the intro rises and glides to its resting pose; skipping it halfway cuts there
// with no path left in progress; a destination at the camera reports arrival the next tick.
TEST_F(CamShots, VaultIntroSkipAndTravel) {
    CameraOnly();
    Put(p_redeem_zentharo_camera_proc);
    ASSERT_GT(TicksUntil(&keldross_intro_finished, 800), 400);
    EXPECT_TRUE(Near(Cam()->pos, keldross_start_position, kPathShort)) << Str(Cam()->pos);
    EXPECT_TRUE(Near(Cam()->ang, keldross_angle, 1e-4f));
    RunTicks(2);
    EXPECT_EQ(camera_proc->code, keldross_camera_loop);

    Put(p_redeem_zentharo_camera_proc);
    RunTicks(150); // rising
    ASSERT_EQ(keldross_intro_done(), 0u);
    finish_keldross_intro();
    EXPECT_EQ(keldross_intro_done(), 1u);
    EXPECT_TRUE(Near(Cam()->pos, keldross_start_position, 0.0f));
    EXPECT_TRUE(Near(camera_mat->pos, keldross_start_position, 1e-5f)) << "updated at once";
    EXPECT_EQ(camera_proc->code, keldross_camera_loop);
    // A new straight path starts afresh: its first step runs toward its own end at dist / n.
    {
        const RwV3d end = {keldross_start_position.x + 6.0f, keldross_start_position.y,
                           keldross_start_position.z};
        f32 s = CAM_NO_SPEED, e = CAM_NO_SPEED;
        ASSERT_EQ(move_to_end_point(&end, &s, &e, 0, 1.0f), 0);
        EXPECT_NEAR(Cam()->pos.x - keldross_start_position.x, 0.1f, 1e-5f);
        EXPECT_NEAR(Cam()->pos.y, keldross_start_position.y, 1e-6f);
        reset_camera_paths();
    }
    RunTicks(200);
    const RwV3d here = Cam()->pos;
    set_camera_destination(&here);
    EXPECT_EQ(camera_is_at_destination(), 0u);
    RunTicks(1);
    EXPECT_EQ(camera_is_at_destination(), 1u);
    // The zoom: a faster scale covers more of the way each tick.
    const RwV3d coffin = {here.x + 4.0f, here.y, here.z};
    camera_pdata->speed_scale = 2.0f;
    set_camera_destination(&coffin);
    RunTicks(1);
    EXPECT_NEAR(Cam()->pos.x - here.x, 0.8f, 1e-4f);
}

} // namespace
