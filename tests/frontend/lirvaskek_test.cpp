// The shell game: its rules on their own (row places, buttons, levels, draws, the swap's path),
// and whole games on the built-in disc with picks made by scripted pads.
#include "frontend/lirvaskek.h"

#include "frontend/journey_mode.h"

#include "content/fighter_anims.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_sobj.h"
#include "kernel/switch.h"
#include "rig/qx_anim.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// ---- rules ----

TEST(LirvaskRules, RowsAreCentredForEachCount) {
    const struct {
        s32 n;
        std::vector<f32> x;
    } cases[] = {{3, {-0.3f, 0.0f, 0.3f}},
                 {4, {-0.45f, -0.15f, 0.15f, 0.45f}},
                 {5, {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f}},
                 {6, {-0.75f, -0.45f, -0.15f, 0.15f, 0.45f, 0.75f}}};
    for (const auto& c : cases)
        for (s32 i = 0; i < c.n; ++i) {
            const RwV3d p = lvk_row_position(i, c.n);
            EXPECT_NEAR(p.x, c.x[size_t(i)], 1e-6f) << c.n << " " << i;
            EXPECT_FLOAT_EQ(p.y, 1.03f);
            EXPECT_FLOAT_EQ(p.z, 1.25f);
        }
    // Every level's count builds a row; its table names the camera of its swaps.
    for (const lvk_level_row& r : lvk_shell_game_data) {
        EXPECT_GE(r.shells, 3);
        EXPECT_LE(r.shells, LVK_MAX_SHELLS);
        EXPECT_NE(r.camera, nullptr);
    }
}

// Button b (lirvask_button_b) to shell, per count; -1 none.
TEST(LirvaskRules, ButtonsPickTheirShellsAndTheOthersAreSilent) {
    const struct {
        s32 level, n;
        s32 shell[6]; // buttons 1 to 6
    } cases[] = {
        {0, 3, {0, 1, 2, -1, -1, -1}},
        {1, 4, {0, 1, 2, 3, -1, -1}},
        {4, 5, {1, 2, 3, 4, 0, -1}},
        {6, 6, {1, 2, 3, 4, 0, 5}},
    };
    f32 (*const handler[6])() = {lirvask_button_1, lirvask_button_2, lirvask_button_3,
                                 lirvask_button_4, lirvask_button_5, lirvask_button_6};
    static std::vector<u32> heard;
    snd_req_set_test_hook([](u32 s) { heard.push_back(s); });
    qxpdata_switch press{};
    press.player = 1;
    qxhdr* const saved = switch_pdata;
    switch_pdata = &press.header;
    for (const auto& c : cases) {
        ASSERT_EQ(lvk_shell_game_data[c.level].shells, c.n);
        lvk_shell_game = c.level;
        for (s32 b = 0; b < 6; ++b) {
            EXPECT_EQ(lvk_button_shell(b + 1, c.n), c.shell[b]) << c.n << " " << b + 1;
            lvk.p[1] = {};
            lvk.p[1].choice = LVK_NO_CHOICE;
            lvk.p[1].input_on = 1;
            heard.clear();
            EXPECT_EQ(handler[b](), -1.0f);
            const bool picks = c.shell[b] >= 0;
            EXPECT_EQ(lvk.p[1].choice, picks ? c.shell[b] : LVK_NO_CHOICE) << c.n << " " << b + 1;
            EXPECT_EQ(lvk.p[1].input_on, picks ? 0 : 1);
            EXPECT_EQ(heard, picks ? std::vector<u32>{LVK_SND_PICK} : std::vector<u32>{});
        }
    }
    // With input off a press does nothing at all.
    lvk.p[1] = {};
    lvk.p[1].choice = LVK_NO_CHOICE;
    heard.clear();
    lirvask_button_2();
    EXPECT_EQ(lvk.p[1].choice, LVK_NO_CHOICE);
    EXPECT_TRUE(heard.empty());
    switch_pdata = saved;
    snd_req_set_test_hook(nullptr);
    lvk = {};
    lvk_shell_game = 0;
}

TEST(LirvaskRules, LevelsAreSharedCappedAndMovedByTheResult) {
    EXPECT_EQ(lvk_shared_level(2, 5), 5);
    EXPECT_EQ(lvk_shared_level(5, 2), 5);
    // A damaged byte reads the last row, never past the table.
    for (s32 stored : {7, 8, 9, 200, 255}) EXPECT_EQ(lvk_table_level(stored), 7) << stored;
    EXPECT_EQ(lvk_table_level(-3), 0);
    const struct {
        s32 stored, won, next;
    } cases[] = {{5, 1, 6}, {6, 1, 7}, {7, 1, 0}, {9, 1, 0}, {255, 1, 0}, {9, 0, 8},
                 {3, 0, 2}, {0, 0, 0}, {0, 1, 1}};
    for (const auto& c : cases) EXPECT_EQ(lvk_next_level(c.stored, c.won), c.next) << c.stored << " " << c.won;
}

TEST(LirvaskRules, ADrawNeverRepeatsTheLastDraw) {
    for (s32 range : {2, 4, 5}) {
        s32 last = LVK_NO_DRAW;
        std::set<s32> seen;
        sgenrand(u32(range));
        for (s32 i = 0; i < 200; ++i) {
            const s32 before = last;
            const s32 d = lvk_draw_other(range, &last);
            EXPECT_NE(d, before);
            EXPECT_EQ(d, last);
            EXPECT_GE(d, 0);
            EXPECT_LT(d, range);
            seen.insert(d);
        }
        EXPECT_EQ(s32(seen.size()), range);
    }
}

// The two shells travel half a circle around their midpoint and end in each other's places.
TEST(LirvaskRules, ASwapsPathEndsExchangedInTPlusOneSteps) {
    const RwV3d a = lvk_row_position(1, 4), b = lvk_row_position(2, 4);
    const RwV3d c = {(a.x + b.x) / 2, a.y, a.z};
    const f32 r = (b.x - a.x) / 2;
    for (s32 s : {1, -1})
        for (s32 T : {25, 19, 10}) {
            RwV3d l{}, rt{};
            lvk_swap_step(c, r, s, 0, T, &l, &rt);
            EXPECT_NEAR(l.x, a.x, 1e-5f);
            EXPECT_NEAR(rt.x, b.x, 1e-5f);
            for (s32 t = 1; t < T; ++t) {
                lvk_swap_step(c, r, s, t, T, &l, &rt);
                EXPECT_NEAR(std::hypot(l.x - c.x, l.z - c.z), r, 1e-5f);
                EXPECT_NE(l.z, c.z); // off the row: the shells pass each other
                EXPECT_FLOAT_EQ(l.y, c.y);
            }
            lvk_swap_step(c, r, s, T, T, &l, &rt);
            EXPECT_NEAR(l.x, b.x, 1e-5f) << s << " " << T;
            EXPECT_NEAR(rt.x, a.x, 1e-5f);
            EXPECT_NEAR(l.z, a.z, 1e-5f);
        }
}

TEST(LirvaskRules, TheDiscsShellAnimationsAreRealMotions) {
    for (u32 i = content::kShellGameFirstAnim; i < content::kShellGameAnims; ++i) {
        const content::anim_desc a = content::shell_game_anim(i);
        EXPECT_GE(a.frame_count, 40u) << i;
        EXPECT_GE(a.channels.size(), 3u) << i;
    }
    // The point at the loser reaches frame 30.
    EXPECT_GT(content::shell_game_anim(19).frame_count, 40u);
}

// ---- whole games ----

class LirvaskGame : public fighttest::FightFixture {
  protected:
    bool grab_when(const char* name, const std::function<bool()>& pred, s32 max, s32 after = 0) {
        if (!run_until(pred, max)) return false;
        run(after);
        std::vector<u8> rgb;
        int w = 0, h = 0;
        grab_frame(name, &rgb, &w, &h);
        return true;
    }
    void log_in(plyr_profile* p, s32* status, const char* name) {
        *p = p_default_profile;
        std::snprintf(p->name, sizeof p->name, "%s", name);
        p->valid = 1;
        *status = 1;
    }
    // The pad that presses the button picking shell s of n.
    static const char* pad_for(s32 s, s32 n) {
        static const char* const names[6] = {"B", "A", "X", "Y", "L", "R"};
        for (s32 b = 1; b <= 6; ++b)
            if (lvk_button_shell(b, n) == s) return names[b - 1];
        return "-";
    }
    static u32 coins(const plyr_profile& p) {
        u32 sum = 0;
        for (u32 c : p.coins) sum += c;
        return sum;
    }
    static bool picking() {
        return lvk.timer_running && (lvk.p[0].input_on || lvk.p[1].input_on);
    }
};

// The versus flow's turn after the strength test leads into the shell game at the higher of
// the two levels; player 1 picks the coin's shell, player 2 another: only player 1 is paid,
// both profiles hold the next level and the flow goes back to the fight.
TEST_F(LirvaskGame, TwoPlayersPickAndTheOneOnTheCoinIsPaid) {
    log_in(&p1_profile, &p1_profile_status, "ANNA");
    log_in(&p2_profile, &p2_profile_status, "BORIS");
    p1_profile.shell_level = 2;
    p2_profile.shell_level = 5;
    const u32 before[2] = {coins(p1_profile), coins(p2_profile)};
    fighttest::fight_setup s;
    game_settings.mini_game_interval = 3;
    mode_loop_count = 3;
    hgv_lvk_toggle = 0; // the strength test had the last turn
    const s32 saves = game_save_loop_count;
    start_fight(s);
    ASSERT_TRUE(run_until([] { return lirvask_game == 1u; }, 50));
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_LIRVASK; }, 1500));
    EXPECT_EQ(lvk_loop_count, 5);
    EXPECT_EQ(lvk_shell_game, 5);
    const s32 n = lvk_shell_game_data[5].shells;
    ASSERT_EQ(lvk_coin_shell() >= 0, true);
    // The reveal: the coin over its shell, the empty markers over the others.
    EXPECT_TRUE(grab_when("lvk_reveal", [] { return fighttest::count_of(LVK_SND_COIN) >= 1; }, 1500, 15 * n));
    // The shuffle under the level's camera.
    ASSERT_TRUE(run_until([] { return lirvask_intro_finished == 0u; }, 1500));
    EXPECT_TRUE(grab_when("lvk_shuffle", [] { return true; }, 1, 150));
    ASSERT_TRUE(run_until(picking, 3000));
    // After the swaps exactly one shell holds the coin: the one whose coin was remembered.
    const s32 c = lvk_coin_shell();
    ASSERT_GE(c, 0);
    qxobj* coin_shell = reinterpret_cast<qxobj*>(qxitem_get(&shell_obj[c]));
    ASSERT_NE(coin_shell, nullptr);
    EXPECT_EQ(obj_find_sobj_by_id(coin_shell, LVK_SOBJ_COIN),
              reinterpret_cast<qxsobj*>(qxitem_get(&lvk.coin_sobj)));
    EXPECT_TRUE(grab_when("lvk_buttons", [] { return true; }, 1, 31));
    const s32 other = (c + 1) % n;
    const std::string pads = std::string("0 0 ") + pad_for(c, n) + "\n0 1 " + pad_for(other, n) +
                             "\n3 0 -\n3 1 -\n";
    ASSERT_TRUE(pad_test_set_script(pads));
    ASSERT_TRUE(run_until([] { return lvk.p[0].choice >= 0 && lvk.p[1].choice >= 0; }, 60));
    EXPECT_EQ(lvk.p[0].choice, c);
    EXPECT_EQ(lvk.p[1].choice, other);
    EXPECT_TRUE(grab_when("lvk_award", [] { return find_qxproc_pid(PID_HGV_AWARD) != nullptr; }, 1500, 60));
    ASSERT_TRUE(run_until([] { return lirvask_game == 0u; }, 3000));
    EXPECT_EQ(lvk.winner, 1);
    EXPECT_EQ(p1_profile.shell_level, 6);
    EXPECT_EQ(p2_profile.shell_level, 6);
    EXPECT_EQ(coins(p1_profile), before[0] + 350u);
    EXPECT_EQ(coins(p2_profile), before[1]);
    EXPECT_GE(game_save_loop_count, saves + 1);
    EXPECT_GE(fighttest::count_of(LVK_MUSIC_WON), 1);
    EXPECT_GE(fighttest::count_of(LVK_SND_WON), 1);
    EXPECT_GE(fighttest::count_of(LVK_SND_PICK), 2);
    EXPECT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 100));
}

// One arcade player not logged in, whose stored level is a damaged 9: he plays the last row,
// picks the coin's shell, is not paid, and the level wraps to 0.
TEST_F(LirvaskGame, OnePlayerWithoutAProfileWinsUnpaidAndTheLevelWraps) {
    p1_profile_status = p2_profile_status = 0;
    p1_profile.shell_level = 9;
    p2_profile.shell_level = 0;
    const u32 before = coins(p1_profile);
    fighttest::fight_setup s;
    s.humans = 1;
    p1_char = s.p1_fighter;
    p2_char = s.p2_fighter;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
    set_mode_of_play(MODE_ARCADE);
    num_plyrs = 1;
    p1_state = 3;
    p2_state = 0;
    gamelogic_jump(0, p_lirvask_gamelogic);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_LIRVASK; }, 1500));
    EXPECT_EQ(lvk_shell_game, 7);
    ASSERT_TRUE(run_until(picking, 4000));
    EXPECT_EQ(lvk.p[1].choice, LVK_NOT_PLAYING);
    const s32 c = lvk_coin_shell();
    ASSERT_GE(c, 0);
    ASSERT_TRUE(pad_test_set_script(std::string("0 0 ") + pad_for(c, 6) + "\n3 0 -\n"));
    ASSERT_TRUE(run_until([] { return lirvask_game == 0u; }, 3000));
    EXPECT_EQ(lvk.p[0].choice, c);
    EXPECT_EQ(p1_profile.shell_level, 0);
    EXPECT_EQ(coins(p1_profile), before);
    EXPECT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 100));
}

// Nobody presses: after five seconds the pick is over, the player loses (choice -1) and a
// stored 9 falls to 8.
TEST_F(LirvaskGame, NoPickInFiveSecondsLoses) {
    log_in(&p1_profile, &p1_profile_status, "ANNA");
    p1_profile.shell_level = 9;
    p2_profile.shell_level = 0;
    const u32 before = coins(p1_profile);
    fighttest::fight_setup s;
    p1_char = s.p1_fighter;
    p2_char = s.p2_fighter;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
    set_mode_of_play(MODE_ARCADE);
    num_plyrs = 1;
    p1_state = 3;
    p2_state = 0;
    gamelogic_jump(0, p_lirvask_gamelogic);
    ASSERT_TRUE(run_until(picking, 6000));
    s32 ticks = 0;
    while (picking() && ticks < 400) {
        run(1);
        ++ticks;
    }
    // The shared timer's five seconds: 61 ticks each, then its last 60.
    EXPECT_NEAR(ticks, 5 * 61 + 60, 2);
    EXPECT_EQ(lvk.p[0].choice, LVK_NO_CHOICE);
    ASSERT_TRUE(run_until([] { return lirvask_game == 0u; }, 3000));
    EXPECT_EQ(lvk.winner, 0);
    EXPECT_EQ(p1_profile.shell_level, 8);
    EXPECT_EQ(coins(p1_profile), before);
    EXPECT_GE(fighttest::count_of(LVK_MUSIC_LOST), 1);
}

// One player with no fighter in play: no game, back to the fight flow rather than a dead screen.
TEST_F(LirvaskGame, OnePlayerWithoutAFighterInPlayGoesBackToTheFight) {
    num_plyrs = 1;
    p1_state = p2_state = 0;
    set_mode_of_play(MODE_ARCADE);
    gamelogic_jump(0, p_lirvask_gamelogic);
    ASSERT_TRUE(run_until([] { return top_routine() == p_gamelogic; }, 400));
    EXPECT_EQ(lirvask_game, 0u);
}

// A quest trial flagged as the shell game goes straight in from the fight flow; nobody picks
// in time, so the loss puts the trial's failure function in place of its success function before the
// end is reported, and the flow goes on to the quest's fight-over routine.
TEST_F(LirvaskGame, AQuestShellTrialReportsItsFailureAndReturnsToTheQuest) {
    log_in(&p1_profile, &p1_profile_status, "QUESTER");
    p1_profile.shell_level = 0;
    journey_data.quest_profile = &p1_profile;
    journey_data.quest_side = journey_data.quest_port = 0;
    journey_data.quest_fighter = 0;
    journey_data.trial_flags = JOURNEY_SHELL_GAME;
    fighttest::fight_setup s;
    s.humans = 1;
    s.mode = MODE_QUEST;
    start_fight(s);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_LIRVASK; }, 1500));
    EXPECT_EQ(lvk_shell_game, 0);
    ASSERT_TRUE(run_until(picking, 4000));
    ASSERT_TRUE(run_until([] { return !picking(); }, 400));
    // The quest's report waits for its answer: A from here on.
    std::string pads;
    for (u32 f = 0; f < 4000; f += 2) pads += std::to_string(f) + " 0 A\n" + std::to_string(f + 1) + " 0 -\n";
    ASSERT_TRUE(pad_test_set_script(pads));
    // The loser's ending puts the failure function in the success function's place.
    ASSERT_TRUE(run_until([] { return lvk.p[0].finished != 0; }, 400));
    EXPECT_EQ(lvk.p[0].choice, LVK_NO_CHOICE);
    EXPECT_EQ(journey_data.success_function, journey_data.failure_function);
    ASSERT_TRUE(run_until([] { return lirvask_game == 0u; }, 4000));
    EXPECT_EQ(p1_profile.shell_level, 0);
    EXPECT_TRUE(run_until([] { return top_routine() != p_lirvask_sequence && top_routine() != p_gamelogic; }, 100));
    EXPECT_NE(top_routine(), p_gamelogic);
}

} // namespace
