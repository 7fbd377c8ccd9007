// The boss fighter's rules: its reaction folding, the style script's callbacks, the chain
// sounds, the match-loss test, the camera programs' arithmetic, and in a fight against fighter
// 8 the round-1 taunt (tapped out and run out) and the breath's reach.
#include "effects/uzgrath_fx_least.h"
#include "fight/boss.h"
#include "fight/game.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/qx_anim.h"
#include "opponent/ai.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The running fighter's opponent as a bare record, for the calls that only read it.
struct opponent_as {
    qxpdata_plyr* saved = his_pdata;
    qxpdata_plyr rec{};
    explicit opponent_as(s32 fighter) {
        rec.fighter_id = fighter;
        his_pdata = &rec;
    }
    ~opponent_as() { his_pdata = saved; }
};

TEST(Boss, ReactionsAgainstTheBossFoldIntoItsSeven) {
    const struct {
        s32 n, against_boss;
    } cases[] = {
        {5, 185},   {103, 182}, {0, 181},   {1, 183},   {3, 184},   {189, 184},
        {23, 186},  {179, 186}, {6, 187},   {136, 187}, {181, 181}, {187, 181},
        {191, 181}, {192, 181}, {500, 181}, {-1, 181},
    };
    {
        opponent_as boss(FIGHTER_UZGRATH);
        for (const auto& c : cases) {
            EXPECT_EQ(remap_reaction(c.n), c.against_boss) << c.n;
        }
    }
    opponent_as other(3);
    for (const auto& c : cases) {
        EXPECT_EQ(remap_reaction(c.n), c.n) << c.n;
    }
    qxpdata_plyr* saved = his_pdata;
    his_pdata = nullptr;
    EXPECT_EQ(remap_reaction(5), 5) << "no opponent record";
    his_pdata = saved;
    // The folded groups: 67 numbers into 182..187, the other 125 into 181.
    s32 into_181 = 0;
    for (s32 v : uzgrath_remap) {
        EXPECT_GE(v, UZGRATH_REACTION_FIRST);
        EXPECT_LE(v, UZGRATH_REACTION_LAST);
        into_181 += v == UZGRATH_REACTION_FIRST;
    }
    EXPECT_EQ(into_181, 125);
}

TEST(Boss, CameraAngleReducesIntoOneTurn) {
    constexpr f32 kTwoPi = 6.2831853f;
    const struct {
        f32 yaw, offset, want;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},
        {1.0f, -0.5235988f, 1.0f - 0.5235988f},
        {0.0f, -0.5235988f, kTwoPi - 0.5235988f}, // negative: wraps as two's complement
        {kTwoPi + 0.5f, 0.0f, 0.5f},
        {-3.0f * kTwoPi - 0.25f, 0.0f, kTwoPi - 0.25f},
        {1e12f, 0.0f, -1.0f}, // far beyond int32: any angle in range, no undefined conversion
    };
    for (const auto& c : cases) {
        const f32 a = uzgrath_cam_angle(c.yaw, c.offset);
        EXPECT_GE(a, 0.0f) << c.yaw;
        EXPECT_LT(a, kTwoPi) << c.yaw;
        if (c.want >= 0.0f) {
            EXPECT_NEAR(a, c.want, 1e-4f) << c.yaw;
        }
    }
}

TEST(Boss, DeathCameraDurationsFollowTheGameSpeed) {
    const f32 saved = game_speed;
    const struct {
        f32 speed;
        u32 dead1, dead2, pull;
    } cases[] = {{1.2f, 237, 195, 208}, {0.0f, 285, 235, 250}, {1.0f, 285, 235, 250}};
    for (const auto& c : cases) {
        game_speed = c.speed;
        EXPECT_EQ(uzgrath_scaled_ticks(285), c.dead1) << c.speed;
        EXPECT_EQ(uzgrath_scaled_ticks(235), c.dead2) << c.speed;
        EXPECT_EQ(uzgrath_scaled_ticks(250), c.pull) << c.speed;
    }
    game_speed = saved;
}

TEST(Boss, MatchLossIsTheBossesByTheWinnerWord) {
    qxpdata_plyr a{}, b{};
    qxpdata_plyr *s1 = p1_pdata, *s2 = p2_pdata;
    const s32 sw = winner;
    p1_pdata = &a;
    p2_pdata = &b;
    const struct {
        s32 p1_fighter, p2_fighter, winner, defeated;
    } cases[] = {
        {3, 8, -1, 0}, {3, 8, 0, 1}, {3, 8, 1, 0}, {8, 3, 1, 1},
        {8, 3, 0, 0},  {3, 4, 0, 0}, {8, 3, 2, 0},
    };
    for (const auto& c : cases) {
        a.fighter_id = c.p1_fighter;
        b.fighter_id = c.p2_fighter;
        winner = c.winner;
        EXPECT_EQ(ck_uzgrath_defeated(), c.defeated) << c.p1_fighter << " " << c.winner;
    }
    p1_pdata = s1;
    p2_pdata = s2;
    winner = sw;
}

// A live round, player 1 the human, player 2 the computer standing in for the boss: its record
// says fighter 8 (the built-in disc's boss model is refused by the kit, so the boss itself cannot
// be loaded yet). The frames are not drawn.
class BossFight : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        fighttest::fight_setup s;
        s.p1_fighter = 3;
        s.p2_fighter = 8;
        s.humans = 1;
        s.round_time = 99;
        start_fight(s);
        ASSERT_TRUE(run_until(
            [] {
                display_off = 1;
                return fight_on == 1;
            },
            6000));
        p2_pdata->fighter_id = FIGHTER_UZGRATH;
        g_uzgrath_intro_tap_out_f = 0;
        g_DroneAI2.watcher_fn = [](DroneAI*) { return s32(1); }; // its own choices held back
    }
    void TearDown() override {
        if (p2_pdata) p2_pdata->fighter_id = 1;
        FightFixture::TearDown();
    }
    void as_boss() {
        plyr_pdata = p2_pdata;
        plyr_obj = p2_obj;
        his_pdata = p1_pdata;
        his_obj = p1_obj;
        auto* proc = reinterpret_cast<qxproc*>(qxitem_get(&p2_pdata->body_anim));
        plyr_anim_pdata =
            proc ? reinterpret_cast<qxpdata_anim*>(first_qxhdr(&proc->data_list)) : nullptr;
    }
    s32 passes(s32 n, const std::function<bool()>& until = {}) {
        for (s32 i = 1; i <= n; ++i) {
            display_off = 1;
            main_loop_pass();
            ++tick_;
            if (until && until()) return i;
        }
        return n;
    }
    static qxproc_code camera_code() {
        const qxproc* p = find_qxproc_pid(PID_CAMERA);
        return p ? p->code : nullptr;
    }
    static bool hidden(const qxobj* o) { return o && (o->state_flags & QXOBJ_HIDDEN); }
};

TEST_F(BossFight, KuvCallRunsTheBossesCallbacksInRange) {
    as_boss();
    fighttest::sounds().clear();
    last_chain_sound_idx = 0;
    kuv_call(0, 0);
    ASSERT_EQ(fighttest::sounds().size(), 1u);
    EXPECT_GE(fighttest::sounds()[0], 346u);
    EXPECT_LE(fighttest::sounds()[0], 350u);
    const u32 eyes = least_uzgrath_eye.changes;
    kuv_call(1, 45);
    EXPECT_EQ(least_uzgrath_eye.changes, eyes + 1);
    EXPECT_EQ(least_uzgrath_eye.blend_ticks, 45.0f);
    EXPECT_EQ(least_uzgrath_eye.colour.red, 255);
    p1_obj->vel = {0.3f, 0.2f, 0.1f};
    kuv_call(2, 0);
    EXPECT_EQ(p1_obj->vel.x, 0.0f);
    EXPECT_EQ(p1_obj->vel.y, 0.0f);
    EXPECT_EQ(p1_obj->vel.z, 0.0f);
    fighttest::sounds().clear();
    kuv_call(3, 353);
    EXPECT_EQ(fighttest::sounds(), std::vector<u32>{353});
    const u32 counter = p2_pdata->attack_counter;
    ASSERT_NE(plyr_anim_pdata, nullptr);
    plyr_anim_pdata->cur.rate = 0.5f;
    kuv_call(4, 60); // six frames at half rate: twelve ticks
    EXPECT_EQ(p2_pdata->attack_counter, counter + 1);
    EXPECT_EQ(p2_pdata->attack_land_tick, exec_tick_ctr + 12);
    // Out of range: nothing at all.
    fighttest::sounds().clear();
    for (s32 n : {5, -1, 226})
        kuv_call(n, 353);
    EXPECT_TRUE(fighttest::sounds().empty());
    EXPECT_EQ(p2_pdata->attack_counter, counter + 1);
    // The chain sounds never repeat the last one, and only the boss rattles them.
    fighttest::sounds().clear();
    sgenrand(5);
    for (s32 i = 0; i < 40; ++i)
        play_random_chain_sound(0);
    const std::vector<u32> s = fighttest::sounds();
    ASSERT_EQ(s.size(), 40u);
    std::set<u32> heard;
    for (std::size_t i = 0; i < s.size(); ++i) {
        heard.insert(s[i]);
        if (i > 0) {
            EXPECT_NE(s[i], s[i - 1]) << i;
        }
    }
    EXPECT_EQ(heard.size(), 5u);
    plyr_pdata = p1_pdata;
    fighttest::sounds().clear();
    play_random_chain_sound(0);
    EXPECT_TRUE(fighttest::sounds().empty());
}

TEST_F(BossFight, TheTauntHidesTheOpponentAndATapOutRestoresHim) {
    const RwV3d before = p1_obj->pos;
    g_uzgrath_intro_tap_out_f = 0;
    xfer_proc(p2_proc, uzgrath_taunt_cam_cut);
    passes(2);
    EXPECT_EQ(p2_pdata->state, ST_TAUNTING);
    EXPECT_EQ(camera_code(), p_lookat_cam);
    EXPECT_TRUE(hidden(p1_obj));
    EXPECT_EQ(p1_proc->code, hidden_wait);
    ASSERT_EQ(g_camreset_1.saved, 1u);
    EXPECT_FLOAT_EQ(g_camreset_1.pos.x, before.x);
    EXPECT_GT(p1_obj->pos.y, before.y + 11.0f);
    passes(10);
    // Player 1 holds switch 6 (the A button).
    ASSERT_TRUE(pad_test_set_script("0 0 A\n0 1 -\n"));
    ASSERT_LT(passes(30, [] { return g_uzgrath_intro_tap_out_f == 1; }), 30);
    const s32 tapped = tick_;
    passes(1);
    EXPECT_FALSE(hidden(p1_obj));
    EXPECT_EQ(g_camreset_1.saved, 0u);
    EXPECT_FLOAT_EQ(p1_obj->pos.x, before.x);
    EXPECT_FLOAT_EQ(p1_obj->pos.z, before.z);
    EXPECT_NE(p2_pdata->state, ST_TAUNTING);
    EXPECT_NE(p1_proc->code, hidden_wait);
    // The camera goes back to the fight camera five ticks after the tap.
    passes(20, [] { return camera_code() == p_camera_proc; });
    EXPECT_EQ(camera_code(), p_camera_proc);
    EXPECT_NEAR(tick_ - tapped, 6, 2);
}

TEST_F(BossFight, AnUntappedTauntLeavesTheLookAtCameraItsWholeHold) {
    xfer_proc(p2_proc, uzgrath_taunt_cam_cut);
    passes(2);
    ASSERT_EQ(camera_code(), p_lookat_cam);
    const s32 began = tick_;
    passes(400, [] { return camera_code() == p_camera_proc; });
    EXPECT_NEAR(tick_ - began, s32(UZGRATH_TAUNT_HOLD), 3);
    EXPECT_EQ(g_uzgrath_intro_tap_out_f, 0);
    EXPECT_FALSE(hidden(p1_obj));
    EXPECT_EQ(g_camreset_1.saved, 0u);
}

TEST_F(BossFight, TheBreathReachesOnlyBetweenItsTwoCylinders) {
    for (const auto& c : {std::pair{2.0f, 0}, std::pair{5.0f, 1}}) {
        SCOPED_TRACE(c.first);
        // Player 1 straight ahead of the boss at the distance, on the line between them.
        RwV3d d = {p1_obj->pos.x - p2_obj->pos.x, 0.0f, p1_obj->pos.z - p2_obj->pos.z};
        const f32 len = std::sqrt(d.x * d.x + d.z * d.z);
        ASSERT_GT(len, 0.0f);
        p2_obj->ang.y = std::atan2(d.x, d.z);
        p1_obj->pos.x = p2_obj->pos.x + d.x / len * c.first;
        p1_obj->pos.z = p2_obj->pos.z + d.z / len * c.first;
        fighttest::sounds().clear();
        xfer_proc(p1_proc, p_idle);
        xfer_proc(p2_proc, uzgrath_bad_breath);
        passes(40);
        EXPECT_EQ(fighttest::count_of(424), c.second);
        passes(200, [] { return p2_pdata->secondary_state == 0; });
        xfer_proc(p1_proc, j_exit);
        passes(60);
    }
}

} // namespace
