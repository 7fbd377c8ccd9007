// A headless fight on the built-in disc: fighter 4 throws her bolt at fighter 19 while he
// throws his ice ball back. Frames are grabbed in flight and at the bursts (GAME_TEST_DUMP
// writes them); the scene played twice from one seed gives the same frames.
#include "kernel/mtRand2.h"
#include "platform/os/CRand.h"
#include "effects/blood.h"
#include "effects/zyp_mist.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;

std::function<void()> g_p2_body;
f32 p_p2_body() {
    g_p2_body();
    for (;;)
        qxproc_sleep(1.0f);
}

class ProjectileScene : public ProjectileFixture {
  protected:
    struct shots {
        std::vector<std::vector<u8>> frames;
        s32 explosions_seen = 0;
        bool ice_ball_flew = false;
        bool bolt_hit = false, ball_hit = false;
    };

    shots play(const std::string& tag) {
        shots s;
        fighttest::reset_fight_globals();
        // The bleeding's region counters live across games: both runs start them alike.
        bleed_medium_counter = bleed_small_counter = 0;
        sgenrand(0x89);
        fight(4, 19, kArena);
        crt_srand(0x89);
        sgenrand(0x89);
        reseed_rnd_tbl = 0;
        // Fighter 19's mists began while the screen loaded, whose timing moves their draws:
        // they start again from here.
        destroy_qxprocs_pid(PID_VOLKRASH_MIST);
        destroy_qxprocs_pid(PID_BREATH_MIST);
        qxobj* const volkrash = reinterpret_cast<qxobj*>(qxitem_get(&p2_pdata->obj));
        start_pfx_mist_volkrash(volkrash);
        start_pfx_breath_mist(volkrash);
        g_p2_body = [] { start_3d_projectile_iceball(); };
        xfer_proc(p2_proc, p_p2_body);
        EXPECT_TRUE(in_p1([] { start_weskagholan_zap(); }));
        for (s32 tick = 1; tick <= 40; ++tick) {
            run(1);
            if (live(PID_3D_PROJECTILE)) s.ice_ball_flew = true;
            if (p2_life < 1.0f) s.bolt_hit = true;
            s.explosions_seen = std::max(s.explosions_seen, running(pfx_weskagholan_zap_explode));
            if (p1_life < 1.0f || p1_proc->code != projtest::p_test_body) s.ball_hit = true;
            if (tick == 6 || tick == 14 || tick == 22 || tick == 30) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                EXPECT_TRUE(grab_frame("projectiles_" + tag + std::to_string(tick), &rgb, &w, &h));
                s.frames.push_back(std::move(rgb));
            }
        }
        return s;
    }
};

TEST_F(ProjectileScene, BoltAndIceBallThrownAtEachOther) {
    const shots a = play("a_");
    EXPECT_TRUE(a.ice_ball_flew);
    EXPECT_TRUE(a.bolt_hit) << "the bolt reaches fighter 19";
    EXPECT_EQ(a.explosions_seen, 1);
    EXPECT_TRUE(a.ball_hit) << "the ice ball reaches fighter 4";
    // The second run from a fresh start of the game, as the first.
    TearDown();
    SetUp();
    const shots b = play("b_");
    projtest::expect_same_frames(a.frames, b.frames);
}

} // namespace
