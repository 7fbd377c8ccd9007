// The round's camera through the real start-up, the fight set-up and the round loop on the
// built-in disc: in arena 4 with the two generated fighters, the round-1 intro the round loop
// puts in and cuts at the FIGHT banner, the same intro run whole, the fight camera, then player
// 1's victory shot.
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "render/anitexture.h"
#include "rig/bone_hierarchy.h"
#include "stage/bgnd.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/stage/CamFrame.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using camtest::Busy;
using camtest::CameraFinite;
using camtest::InFrame;

constexpr s32 kHeadBone = 16;

class CamRoundFlow : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        // A scene before this one in the program may have left texture animations in the heaps
        // that start-up resets.
        ani_texture_control_list = nullptr;
        FightFixture::SetUp();
    }
    void TearDown() override {
        plyr_obj = nullptr;
        FightFixture::TearDown();
    }

    static qxproc_code camera_program() {
        qxproc* p = find_qxproc_pid(PID_CAMERA);
        return p ? p->code : nullptr;
    }

    static void Put(qxproc_code program) {
        if (qxproc* p = find_qxproc_pid(PID_CAMERA)) xfer_proc(p, program);
    }
};

TEST_F(CamRoundFlow, IntroThenFightCameraThenTheWinnersVictoryShot) {
    fighttest::fight_setup s;
    s.arena = 4;
    s.round_time = 60;
    start_fight(s);
    ASSERT_TRUE(run_until([] { return camera_program() == p_intro_camera; }));
    EXPECT_EQ(current_bgnd, 4);
    ASSERT_TRUE(p1_obj && p2_obj);

    // The intro, until the round loop hands the camera to the fight camera: at the banner's end
    // it cuts the intro to the playing position.
    RwV3d play = {};
    s32 ticks = 0;
    bool ended_itself = false;
    ASSERT_TRUE(run_until(
        [&] {
            if (camera_program() == p_camera_proc) return true;
            EXPECT_TRUE(CameraFinite()) << "intro tick " << ticks;
            ended_itself = ended_itself || intro_done();
            ++ticks;
            return false;
        },
        1200));
    EXPECT_EQ(intro_done(), 1u);
    get_play_camera_position(&play);
    // An intro shorter than the announcement ends where its own path ends.
    if (!ended_itself) {
        EXPECT_LT(dist_v3_to_v3(&camera_obj->pos, &play), 0.05f) << "cut to the playing position";
    }

    // The same intro whole, as the round loop runs it when nothing cuts it short: each of its
    // three shots (the orbit, the glide, the overhead), the draw forced.
    ASSERT_TRUE(run_until_fighting());
    for (u32 draw : {0u, 2u, 3u}) {
        for (u32 seed = 1;; ++seed) {
            sgenrand(seed);
            if (randu0(4) == draw) {
                sgenrand(seed);
                break;
            }
        }
        Put(p_intro_camera);
        intro_finished = 0; // the program clears it at its first tick
        RwV3d last = {};
        ticks = 0;
        ASSERT_TRUE(run_until(
            [&] {
                EXPECT_TRUE(CameraFinite()) << "intro tick " << ticks;
                last = camera_obj->pos;
                get_play_camera_position(&play);
                if (++ticks == 90) {
                    EXPECT_GT(Busy("cam_round_intro_" + std::to_string(draw) + "_90"), 0.01f);
                }
                return intro_done() != 0;
            },
            600));
        EXPECT_GT(ticks, 120) << "draw " << draw << ": the whole intro";
        EXPECT_LT(dist_v3_to_v3(&last, &play), 0.2f)
            << "draw " << draw << ": within its last step of the playing position";
    }
    Put(p_camera_proc);

    ASSERT_TRUE(run_until_fighting());
    run(120, [&](s32 t) {
        EXPECT_TRUE(CameraFinite()) << "fight tick " << t;
        return true;
    });
    std::string why;
    EXPECT_TRUE(InFrame(p1_obj->pos, &why)) << "player 1 " << why;
    EXPECT_TRUE(InFrame(p2_obj->pos, &why)) << "player 2 " << why;
    EXPECT_GT(Busy("cam_round_fight"), 0.02f);

    // Player 1 has won: the victory pose asks for its style's shot as the running fighter.
    plyr_obj = p1_obj;
    do_victory_camera(4);
    plyr_obj = nullptr;
    EXPECT_EQ(end_round_camera_done(), 0u);
    ticks = 0;
    ASSERT_TRUE(run_until(
        [&] {
            EXPECT_TRUE(CameraFinite()) << "victory tick " << ticks;
            if (++ticks == 60) {
                EXPECT_GT(Busy("cam_round_victory_60"), 0.01f);
            }
            return end_round_camera_done() != 0;
        },
        600));
    EXPECT_GT(ticks, 100) << "the pan, then the glide";
    run(10);
    // The winner close up: head and feet in the frame, the camera within a couple of units.
    RwV3d head;
    get_bone_world_pos(p1_obj, kHeadBone, &head);
    EXPECT_TRUE(InFrame(head, &why)) << "head " << why;
    EXPECT_TRUE(InFrame(p1_obj->pos, &why)) << "feet " << why;
    EXPECT_LT(dist_v3_to_v3(&camera_obj->pos, &p1_obj->pos), 2.5f);
    EXPECT_GT(Busy("cam_round_victory_end"), 0.05f);
    EXPECT_EQ(fight_on, 1);
}

} // namespace
