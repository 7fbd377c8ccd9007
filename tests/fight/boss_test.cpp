// The boss fighter's rules: its reaction folding, the style script's callbacks, the chain
// sounds, the match-loss test, the camera programs' arithmetic, and in fights against fighter 8
// itself the round-1 taunt (tapped out and run out), its blocked hits, the lost-round roar, the
// death sequence of a lost match and the breath's reach.
#include "effects/zol.h"
#include "effects/zol_boss.h"
#include "fight/boss.h"
#include "fight/game.h"
#include "fight/reactions.h"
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
#include "tests/support/FrameGrab.h"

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

// A live fight against the boss itself: player 1 the human (fighter 3), player 2 fighter 8 under
// the computer, its own choices held back. The frames are not drawn.
class BossFight : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        setup_.p1_fighter = 3;
        setup_.p2_fighter = FIGHTER_UZGRATH;
        setup_.humans = 1;
        setup_.round_time = 99;
    }
    // The fight started; with `fighting`, run on until the round is fought (past the taunt).
    void begin(bool fighting = true) {
        start_fight(setup_);
        ASSERT_TRUE(run_until([] { return p2_pdata && p2_pdata->fighter_id == FIGHTER_UZGRATH; },
                              6000));
        g_DroneAI2.watcher_fn = [](DroneAI*) { return s32(1); };
        if (fighting) {
            ASSERT_TRUE(run_until(
                [] {
                    display_off = 1;
                    g_DroneAI2.watcher_fn = [](DroneAI*) { return s32(1); };
                    return fight_on == 1 && p2_pdata->state != ST_TAUNTING;
                },
                6000));
        }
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
    // One pass drawn, its frame read back (and dumped under GAME_TEST_DUMP).
    void drawn_frame(const std::string& name) {
        display_off = 0;
        main_loop_pass();
        ++tick_;
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name, &rgb, &w, &h));
        display_off = 1;
    }
    static qxproc_code camera_code() {
        const qxproc* p = find_qxproc_pid(PID_CAMERA);
        return p ? p->code : nullptr;
    }
    static bool hidden(const qxobj* o) { return o && (o->state_flags & QXOBJ_HIDDEN); }
    // Player 1 a step in front of the boss, both facing each other.
    static void face_to_face(f32 distance) {
        RwV3d d = {p1_obj->pos.x - p2_obj->pos.x, 0.0f, p1_obj->pos.z - p2_obj->pos.z};
        const f32 len = std::sqrt(d.x * d.x + d.z * d.z);
        if (len <= 0.0f) d = {0.0f, 0.0f, 1.0f};
        else d = {d.x / len, 0.0f, d.z / len};
        p1_obj->pos.x = p2_obj->pos.x + d.x * distance;
        p1_obj->pos.z = p2_obj->pos.z + d.z * distance;
        p2_obj->ang.y = std::atan2(d.x, d.z);
        p1_obj->ang.y = std::atan2(-d.x, -d.z);
        p1_obj->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        p2_obj->motion_flags |= QXOBJ_ANG_DIRTY;
    }
    // Player 1 lands a cross on the boss (reaction 40, high) through the reaction dispatch, again
    // while the computer's reaction block turns it aside; the passes made.
    s32 strike_until_hit(f32 life_before, s32 max = 400) {
        for (s32 done = 0; done < max;) {
            face_to_face(1.0f);
            xfer_proc(p1_proc, fixture_blow);
            done += passes(30, [=] { return p2_life < life_before; });
            if (p2_life < life_before) return done;
        }
        return max;
    }
    static f32 fixture_blow() {
        set_my_state(ST_ATTACK);
        reaction_xfer_him(40, 0, 0.05f);
        qxproc_sleep(10.0f);
        set_my_state(ST_NORMAL);
        jump_sleep(j_exit, 0.0f);
        return 0.0f;
    }
    fighttest::fight_setup setup_;
};

TEST_F(BossFight, KuvCallRunsTheBossesCallbacksInRange) {
    begin();
    as_boss();
    fighttest::sounds().clear();
    last_chain_sound_idx = 0;
    kuv_call(0, 0);
    ASSERT_EQ(fighttest::sounds().size(), 1u);
    EXPECT_GE(fighttest::sounds()[0], 346u);
    EXPECT_LE(fighttest::sounds()[0], 350u);
    pfx* eyes = zol_find(UZGRATH_EYE_GLOW_ID);
    ASSERT_NE(eyes, nullptr) << "the boss's start runs his eye glow";
    kuv_call(1, 45);
    EXPECT_EQ(user_float<0>(eyes), 45.0f);
    EXPECT_EQ(user_float<1>(eyes), 0.0f);
    EXPECT_EQ(user_int<0>(eyes), 255);
    EXPECT_EQ(user_int<1>(eyes), 0);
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

// Round 1 opens with the taunt while the round loop waits: the opponent hidden above his place,
// the look-at camera on the boss. Player 1's switch 6 (the A button) cuts it short: he is back
// where he stood and visible, the loop's wait returns at once (the round's announcement is heard)
// and the camera goes back to the fight camera five ticks later.
TEST_F(BossFight, RoundOneOpensWithTheTauntAndATapOutEndsTheWait) {
    begin(false);
    ASSERT_TRUE(run_until([] { return p2_pdata->state == ST_TAUNTING; }, 3000));
    EXPECT_EQ(fight_on, 0u);
    passes(2);
    EXPECT_EQ(camera_code(), p_lookat_cam);
    EXPECT_TRUE(hidden(p1_obj));
    EXPECT_EQ(p1_proc->code, hidden_wait);
    ASSERT_EQ(g_camreset_1.saved, 1u);
    const RwV3d before = g_camreset_1.pos;
    EXPECT_GT(p1_obj->pos.y, before.y + 11.0f);
    passes(30);
    EXPECT_EQ(fighttest::count_of(16), 0) << "the round loop still waits";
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
    passes(20, [] { return camera_code() == p_camera_proc; });
    EXPECT_EQ(camera_code(), p_camera_proc);
    EXPECT_NEAR(tick_ - tapped, 6, 2);
    EXPECT_EQ(fighttest::count_of(16), 1) << "the wait returned with the tap";
    ASSERT_TRUE(pad_test_set_script(maintest::kIdlePads));
    EXPECT_TRUE(run_until([] { return fight_on == 1; }, 400));
}

// Left alone, the taunt plays out under the look-at camera's whole hold and the round loop's
// wait returns after its 300 ticks.
TEST_F(BossFight, AnUntappedTauntEndsTheWaitAfterItsTicks) {
    begin(false);
    ASSERT_TRUE(run_until([] { return p2_pdata->state == ST_TAUNTING; }, 3000));
    const s32 began = tick_;
    s32 announced = 0, camera_back = 0;
    passes(150);
    drawn_frame("boss_taunt");
    passes(350, [&] {
        if (!announced && fighttest::count_of(16) > 0) announced = tick_;
        if (!camera_back && camera_code() != p_lookat_cam) camera_back = tick_;
        return announced && camera_back;
    });
    EXPECT_NEAR(announced - began, s32(UZGRATH_INTRO_WAIT), 3);
    EXPECT_GE(camera_back - began, s32(UZGRATH_TAUNT_HOLD) - 3);
    EXPECT_EQ(g_uzgrath_intro_tap_out_f, 0);
    EXPECT_FALSE(hidden(p1_obj));
    EXPECT_EQ(g_camreset_1.saved, 0u);
    EXPECT_GT(fighttest::count_of(353), 0) << "the taunt's roar";
    EXPECT_TRUE(run_until([] { return fight_on == 1; }, 400));
}

// A blow on the boss's guard goes to the boss's own blocked-hit reaction and takes little life.
TEST_F(BossFight, BlockedHitsGoToTheBossesOwnReaction) {
    begin();
    s32 reactions = 0;
    f32 life = p2_life;
    for (s32 round = 0; round < 4 && !reactions; ++round) {
        // The computer's choices after loading follow draws the loading timing moved.
        sgenrand(0x9E3779B9u * u32(round + 1));
        xfer_proc(p2_proc, uzgrath_block);
        passes(15);
        ASSERT_EQ(p2_pdata->state, ST_BLOCK);
        face_to_face(1.0f);
        life = p2_life;
        sgenrand(11 + u32(round));
        xfer_proc(p1_proc, fixture_blow);
        passes(60, [&] {
            reactions += p2_proc->code == uzgrath_block_reaction;
            return false;
        });
    }
    EXPECT_GT(reactions, 0);
    EXPECT_GT(p2_life, life - 0.02f) << "a blocked blow takes a tenth";
}

// A lost round that is not the match's last: the roar (sound 353, the taunt state), then the boss
// gets up for the next round with its life back and fights on.
TEST_F(BossFight, ALostRoundEndsInTheRoarAndTheBossFightsTheNext) {
    begin();
    p2_life = 0.01f;
    ASSERT_LT(strike_until_hit(0.01f), 400);
    fighttest::sounds().clear();
    ASSERT_TRUE(run_until([] { return p2_proc->code == uzgrath_dead_once; }, 600));
    EXPECT_TRUE(run_until([] { return p2_pdata->state == ST_TAUNTING; }, 60));
    EXPECT_GT(fighttest::count_of(353), 0);
    EXPECT_TRUE(run_until([] { return f_galdreth_finished == 1; }, 600));
    ASSERT_TRUE(run_until([] { return round_number == 2 && fight_on == 1; }, 3000));
    EXPECT_EQ(p2_life, 1.0f);
    EXPECT_NE(p2_proc->code, uzgrath_dead_once);
    EXPECT_NE(p2_pdata->state, ST_TAUNTING);
}

// The match lost by the boss: its defeat music, one of the two death sequences under the death
// camera with the opponent hidden, no finishing-move window, and the sequence played to its end.
TEST_F(BossFight, TheBeatenBossDiesInItsSequenceWithNoFinishingWindow) {
    setup_.rounds_to_win = 1;
    begin();
    p2_life = 0.01f;
    ASSERT_LT(strike_until_hit(0.01f), 400);
    fighttest::sounds().clear();
    ASSERT_TRUE(run_until([] { return p2_pdata->state == ST_BOSS_DEFEATED; }, 900));
    EXPECT_EQ(fighttest::count_of(1236), 1);
    passes(2);
    EXPECT_EQ(fighttest::count_of(359) + fighttest::count_of(1006), 1);
    EXPECT_EQ(camera_code(), p_death_cam);
    EXPECT_TRUE(hidden(p1_obj));
    bool prompt = false;
    const s32 began = tick_;
    passes(200);
    drawn_frame("boss_death");
    EXPECT_TRUE(run_until(
        [&] {
            prompt = prompt || find_qxproc_pid(PID_FINISH_PROMPT);
            return p2_proc->code == j_stay_down_dead;
        },
        1200));
    EXPECT_GT(tick_ - began, 300) << "the death animation played through";
    EXPECT_EQ(f_galdreth_finished, 1u);
    EXPECT_FALSE(prompt);
    EXPECT_GT(fighttest::count_of(345), 0);
    EXPECT_GT(fighttest::count_of(355), 0);
    EXPECT_EQ(ck_uzgrath_defeated(), 1);
}

TEST_F(BossFight, TheBreathReachesOnlyBetweenItsTwoCylinders) {
    begin();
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
