// Whole fights through the real start-up and main loop on the built-in disc: the loading screen,
// the rounds, the clock, the life bars and the ways out of a match.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"
#include "fight/game.h"
#include "fight/pwrbar.h"
#include "frontend/attract.h"
#include "render/fonts.h"
#include "render/image.h"
#include "stage/bgnd.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using fighttest::fight_setup;

class FightFlow : public fighttest::FightFixture {
  protected:
    static screen_obj* meter() {
        return reinterpret_cast<screen_obj*>(qxitem_get(&load_meter_item));
    }
    static string_obj* clock_text() {
        return reinterpret_cast<string_obj*>(qxitem_get(&game_timer_item));
    }
    // A one-round ladder match the computer wins: the continue screen.
    void lose_a_ladder_match() {
        fight_setup s;
        s.mode = MODE_ARCADE;
        s.humans = 1;
        s.rounds_to_win = 1;
        start_fight(s);
        ASSERT_TRUE(run_until_fighting());
        adjust_p1_life(-1.0f);
        // Generous bounds: the screens' loads take as many passes as the host's reads take.
        ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_CONTINUE; }, 6000));
    }
    // Fraction of the frame's pixels in the given box (x, y from the top) that differ from
    // the box's first pixel: something is drawn there.
    static f32 busy(const std::vector<u8>& rgb, int w, int x0, int y0, int x1, int y1) {
        s32 n = 0, differ = 0;
        const u8* ref = &rgb[(size_t(y0) * w + x0) * 3];
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                const u8* p = &rgb[(size_t(y) * w + x) * 3];
                differ += std::abs(p[0] - ref[0]) + std::abs(p[1] - ref[1]) + std::abs(p[2] - ref[2]) > 24;
            }
        return n ? f32(differ) / f32(n) : 0.0f;
    }
};

TEST_F(FightFlow, KnockOutsDecideAVersusMatchAndPlayerSelectFollows) {
    fight_setup s;
    s.round_time = 60;
    s.rounds_to_win = 2;
    start_fight(s);

    // The loading screen: its meter grows while files load, then it leaves.
    f32 first_scale = -1.0f, last_scale = -1.0f;
    bool dumped_loading = false;
    ASSERT_TRUE(run_until([&] {
        if (screen_obj* m = meter()) {
            if (first_scale < 0.0f) first_scale = m->scale_x;
            last_scale = m->scale_x;
            if (!dumped_loading && f_load_finished) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                dumped_loading = grab_frame("fight_loading", &rgb, &w, &h);
                // The picture spans the screen's middle band.
                if (dumped_loading) {
                    EXPECT_GT(busy(rgb, w, 0, 480 - 368, 640, 480 - 112), 0.3f);
                }
            }
        }
        return f_load_meter_active == 0 && first_scale >= 0.0f;
    }));
    EXPECT_LT(first_scale, last_scale);
    EXPECT_FLOAT_EQ(last_scale, 91.0f);
    EXPECT_EQ(section_slots[SLOT_LOADING_PICTURE].file, nullptr) << "the picture's slot is freed";
    EXPECT_EQ(game_settings.next_loading_picture, 1);

    ASSERT_TRUE(run_until_fighting());
    ASSERT_NE(p1_obj, nullptr);
    ASSERT_NE(p2_obj, nullptr);
    EXPECT_FLOAT_EQ(p1_obj->pos.x, -1.2f);
    EXPECT_FLOAT_EQ(p2_obj->pos.x, 1.2f);
    EXPECT_EQ(game_state, GAME_STATE_FIGHT);
    ASSERT_NE(clock_text(), nullptr);
    EXPECT_STREQ(clock_text()->string.text, "60");

    // The clock falls one second per 61 ticks.
    run(61);
    EXPECT_EQ(game_time_sec, 59);
    EXPECT_STREQ(clock_text()->string.text, "59");
    {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(grab_frame("fight_round1", &rgb, &w, &h));
        // Both life bars (y 417..433 up) and the centre piece are drawn.
        EXPECT_GT(busy(rgb, w, 40, 480 - 433, 290, 480 - 417), 0.2f);
        EXPECT_GT(busy(rgb, w, 350, 480 - 433, 600, 480 - 417), 0.2f);
    }

    // A quarter of player 2's life each second: the bar drains behind it, the fourth blow ends
    // the round.
    s32 ko_tick = -1, next_round_tick = -1;
    f32 shown_after_hit = 0.0f;
    run(4 * 60 + 900, [&](s32 t) {
        if (ko_tick < 0 && t % 60 == 1) adjust_p2_life(-0.25f);
        if (t == 61 + 10) shown_after_hit = p2_disp_life;
        if (t == 61 + 30) {
            std::vector<u8> rgb;
            int w = 0, h = 0;
            grab_frame("fight_hit", &rgb, &w, &h);
        }
        if (ko_tick < 0 && fight_on == 0) ko_tick = t;
        if (ko_tick >= 0 && next_round_tick < 0 && fight_on == 1) next_round_tick = t;
        return next_round_tick < 0;
    });
    EXPECT_NEAR(shown_after_hit, 0.65f, 0.011f) << "the shown life follows 0.01 a tick";
    ASSERT_GE(ko_tick, 0) << "the round did not end";
    ASSERT_GE(next_round_tick, 0) << "the next round did not start";
    // The win presentation with the flawless text of a winner at full life (30 + 180 + 90 + 64),
    // the 4 + 90 ticks before the next round and its 190-tick announcement.
    EXPECT_GE(next_round_tick - ko_tick, 640);
    EXPECT_LE(next_round_tick - ko_tick, 660);
    EXPECT_EQ(p1_wins, 1);
    EXPECT_EQ(round_number, 2);
    EXPECT_FLOAT_EQ(p2_life, 1.0f) << "the next round starts at the handicap";
    EXPECT_EQ(game_time_sec, 60);
    {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(grab_frame("fight_round2", &rgb, &w, &h));
    }

    // The second knock-out decides the match: player select.
    adjust_p2_life(-1.0f);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_PSELECT; }, 6000));
    EXPECT_EQ(top_routine(), p_pselect);
    EXPECT_EQ(p1_wins_in_a_row, 1);
    EXPECT_EQ(p2_wins_in_a_row, 0);
    EXPECT_EQ(mode_loop_count, 1) << "versus matches count toward the mini-game";
    EXPECT_EQ(game_loop_count, 1);
    EXPECT_EQ(p1_char, PLYR_NO_FIGHTER) << "two humans choose again";
}

// Untouched lives at the time-out: the draw leaves for the attract mode before any win
// presentation, on page 2.
TEST_F(FightFlow, AnIdleTimeOutGoesToTheAttractMode) {
    fight_setup s;
    s.round_time = 20;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    ASSERT_TRUE(run_until([] { return top_routine() == p_attract_mode; }, 20 * 61 + 200));
    EXPECT_EQ(round_winner, 3);
    EXPECT_EQ(p1_wins + p2_wins, 0);
    EXPECT_EQ(atm_current_page, 2u);
    EXPECT_EQ(fighttest::count_of(9), 1);
    // The clock ticked audibly from 10 down to 0.
    EXPECT_EQ(fighttest::count_of(462), 11);
}

// The idle rule compares each life with its own handicap: a gain above a handicap followed by a
// knock-out is a real win, though the two sums match.
TEST_F(FightFlow, AGainAboveTheHandicapThenAKnockOutIsAWin) {
    fight_setup s;
    s.p1_handicap = 0.5f;
    s.p2_handicap = 0.5f;
    s.rounds_to_win = 1;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    adjust_p1_life(0.5f);
    EXPECT_FLOAT_EQ(p1_life, 1.0f);
    adjust_p2_life(-0.5f);
    ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 6000));
    EXPECT_EQ(winner, 0);
    EXPECT_EQ(p1_wins, 1);
}

// A lost one-player match shows the continue countdown: 10 for two periods, 0 only for the last
// tick, then the attract mode.
TEST_F(FightFlow, TheContinueCounterRunsDownToTheAttractMode) {
    ASSERT_NO_FATAL_FAILURE(lose_a_ladder_match());
    EXPECT_EQ(top_routine(), do_continue);
    run(100);
    {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(grab_frame("fight_continue", &rgb, &w, &h));
        // The panel at (192, 20) to (448, 148) is drawn.
        EXPECT_GT(busy(rgb, w, 200, 480 - 140, 440, 480 - 30), 0.2f);
    }
    std::vector<s32> shown;
    ASSERT_TRUE(run_until(
        [&] {
            if (top_routine() == do_continue && !qxitem_get(&fade_box_item)) {
                s32 v = -99;
                std::sscanf(continue_string, "%d", &v);
                shown.push_back(v);
            }
            return top_routine() == p_attract_mode;
        },
        12 * 61 + 200));
    ASSERT_FALSE(shown.empty());
    // Each value's run of ticks.
    std::vector<std::pair<s32, s32>> runs;
    for (s32 v : shown)
        if (runs.empty() || runs.back().first != v)
            runs.push_back({v, 1});
        else
            ++runs.back().second;
    ASSERT_GE(runs.size(), 11u);
    EXPECT_EQ(runs.front().first, 10);
    EXPECT_GE(runs.front().second, 2 * 61 - 1 - 100) << "10 shows for two periods";
    EXPECT_EQ(runs.back().first, 0);
    EXPECT_LE(runs.back().second, 2) << "0 shows only for the last tick";
    EXPECT_EQ(fighttest::count_of(466), 1);
    EXPECT_EQ(g_GameLossesInARow, 0);
}

// Pressing START on the loser's pad takes the continue: player select with the loser choosing.
TEST_F(FightFlow, StartTakesTheContinue) {
    ASSERT_NO_FATAL_FAILURE(lose_a_ladder_match());
    run(30);
    // Pressed again every 60 passes: the continue screen reads the pads once its art has loaded,
    // and the load's length follows the host's reads.
    ASSERT_TRUE(pad_test_set_script("0 0 START\n0 1 -\n2 0 -\n60 0 START\n62 0 -\n"
                                    "120 0 START\n122 0 -\n"));
    ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 200));
    EXPECT_EQ(g_GameLossesInARow, 1);
    EXPECT_EQ(p1_state, 2u);
    EXPECT_EQ(fighttest::count_of(464), 1);
}

// The attract mode's demo fight: one round without a clock text, ended by its 2100-tick timer,
// then back to the attract mode with the lives untouched.
TEST_F(FightFlow, ADemoFightRunsOneTimedRound) {
    fight_setup s;
    s.mode = MODE_ATTRACT;
    s.humans = 2;
    s.demo = 1;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    EXPECT_EQ(game_state, GAME_STATE_DEMO_FIGHT);
    EXPECT_EQ(clock_text(), nullptr);
    ASSERT_NE(find_qxproc_pid(PID_DEMO_FIGHT_TIMER), nullptr);
    const s32 start = tick_;
    ASSERT_TRUE(run_until([] { return fight_on == 0; }, DEMO_FIGHT_TICKS + 200));
    // At the first clock reload after the timer is gone.
    EXPECT_LE(tick_ - start, DEMO_FIGHT_TICKS + CLOCK_TICKS + 1);
    // The round announcement's 190 ticks run on the timer before the fight starts.
    EXPECT_GE(tick_ - start, DEMO_FIGHT_TICKS - 10 - 190);
    ASSERT_TRUE(run_until([] { return top_routine() == p_attract_mode; }, 200));
    EXPECT_FLOAT_EQ(p1_life + p2_life, 2.0f);
}

// A stored loading-picture index outside the table is reset to 0; a loading picture that cannot
// be read is left out and the fight starts all the same.
TEST_F(FightFlow, BadLoadingPicturesTakeTheirFailurePaths) {
    fight_setup s;
    s.loading_pic = 77;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    EXPECT_EQ(game_settings.next_loading_picture, 1) << "index 0 was used";
    EXPECT_EQ(f_load_meter_active, 0);
}

// A copy of the built disc (hard links) in which the named containers' sections are damaged:
// their magic words are cleared, so every section in them is refused when it is read.
std::string damaged_disc(const std::string& name, std::initializer_list<const char*> containers) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(GAME_BUILD_DIR) / "disc";
    const fs::path to = fs::path(GAME_BUILD_DIR) / "test_discs" / name;
    fs::remove_all(to);
    fs::create_directories(to / "artgc");
    for (const auto& e : fs::directory_iterator(from / "artgc"))
        fs::create_hard_link(e.path(), to / "artgc" / e.path().filename());
    for (const char* c : containers) {
        const fs::path f = to / "artgc" / c;
        std::ifstream in(f, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        in.close();
        fs::remove(f);
        for (size_t at = 0; at + 4 <= bytes.size(); at += 2048)
            if (std::memcmp(&bytes[at], "SEC ", 4) == 0) std::memset(&bytes[at], 0, 4);
        std::ofstream(f, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return to.string();
}

TEST_F(FightFlow, AMissingLoadingPictureIsLeftOut) {
    dvd::disc_set_root(damaged_disc("no_loading_pictures", {"loading_images.ssf"}));
    fight_setup s;
    start_fight(s);
    // The rest of the screen is made.
    ASSERT_TRUE(run_until([] { return qxitem_get(&load_meter_bkdrop_item) != nullptr; }, 300));
    EXPECT_NE(qxitem_get(&load_meter_item), nullptr);
    EXPECT_EQ(qxitem_get(&load_meter_photo_a_item), nullptr);
    ASSERT_TRUE(run_until_fighting());
    EXPECT_EQ(f_load_meter_active, 0);
}

// Without the third continue picture the countdown ends at once.
TEST_F(FightFlow, AMissingContinuePictureEndsTheCountdownAtOnce) {
    dvd::disc_set_root(damaged_disc("no_continue_art", {"continue_art.ssf"}));
    ASSERT_NO_FATAL_FAILURE(lose_a_ladder_match());
    ASSERT_TRUE(run_until([] { return top_routine() == p_attract_mode; }, 40));
    EXPECT_EQ(fighttest::count_of(466), 1);
}

// Without its meter bar the loading screen does not appear, and it does not hold the 3D display
// off either: the meter's flag goes down with the process.
TEST_F(FightFlow, NoMeterBarNoLoadingScreen) {
    fight_setup s;
    start_fight(s);
    std::vector<pfx2d_obj*> taken;
    while (pfx2d_obj* q = pfx2d_alloc_obj()) taken.push_back(q);
    ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_LOAD_SCREEN) != nullptr; }, 300));
    run(2);
    EXPECT_EQ(find_qxproc_pid(PID_LOAD_SCREEN), nullptr);
    EXPECT_EQ(f_load_finished, 0) << "still loading";
    EXPECT_EQ(f_load_meter_active, 0);
    for (pfx2d_obj* q : taken) pfx2d_free_obj(q);
    ASSERT_TRUE(run_until_fighting());
}

// A fighter that cannot be made ends the set-up in the attract mode instead of a loading screen
// that waits for it for ever.
TEST_F(FightFlow, AFighterThatCannotBeMadeLeavesForTheAttractMode) {
    dvd::disc_set_root(damaged_disc("no_first_fighter", {"vezhrak.ssf"}));
    fight_setup s;
    testing::internal::CaptureStderr();
    start_fight(s);
    const bool left = run_until([] { return top_routine() == p_attract_mode; }, 600);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(left);
    EXPECT_NE(out.find("the fighters could not be made"), std::string::npos) << out;
}

} // namespace
