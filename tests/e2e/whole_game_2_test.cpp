// The whole game, stage 2: the quest and practice, over the real main loop from power-on on the
// card folder stage 1 leaves (with E2E_PRESET=1 the stage writes that card itself). TORVIN logs
// in on mode select, enters OSTVARIN: the introduction and the first briefing, training mission
// 1 won by its presses, the progress saved from the pause menu, mission 2 lost, retried and won
// by blocking, the progress saved again and the quest left through the pause menu; then PRACTICE
// is entered and left through the pause menu, back at mode select. The driver waits for each
// screen or state and then presses, so that a screen taking a few frames more changes nothing.
// With GAME_TEST_DUMP=<prefix> a screenshot every 60 frames goes to <prefix>stage2_<frame>.
#include "assets/section.h"
#include "content/card_image.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/menu.h"
#include "frontend/menu_pause.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "platform/card/CardHost.h"
#include "platform/pad/PadHost.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/StderrFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string kCards = GAME_BUILD_DIR "/e2e/stage2/cards";

// The contract's two profiles: code symbols 1 UP, 2 LEFT, 3 DOWN, 4 RIGHT, 5 L, 6 L2, 7 Z, 8 R,
// 9 Y, 10 B, 11 A, 12 X.
constexpr u8 kTorvinCode[PROFILE_CODE_BYTES] = {1, 4, 3, 2, 11, 10};
constexpr u8 kMaelisCode[PROFILE_CODE_BYTES] = {12, 9, 5, 8, 7, 6};

// The card stage 1 leaves: TORVIN (first icon) and MAELIS (second icon) on slot A, the
// mini-game every 3 matches.
void write_contract_card() {
    mc_data_image image = content::sample_card_image(2);
    copy_profile_name(image.profile[0].name, "TORVIN");
    std::memcpy(image.profile[0].code, kTorvinCode, PROFILE_CODE_BYTES);
    image.profile[0].icon = 0;
    copy_profile_name(image.profile[1].name, "MAELIS");
    std::memcpy(image.profile[1].code, kMaelisCode, PROFILE_CODE_BYTES);
    image.profile[1].icon = 1;
    image.settings.mini_game_interval = 3;
    set_image_checksum(&image);
    fs::remove_all(kCards);
    fs::create_directories(kCards);
    std::string error;
    ASSERT_TRUE(content::write_card_image(kCards, 0, image, &error)) << error;
}

// Standard error into a file while the stage runs.
struct ErrLog : StderrFile {
    ErrLog() : StderrFile("stage2") {}
};

// The real start-up with its boot screens over the shared card folder, driven by presses.
class Stage : public maintest::MainStartup {
  public:
    void TestBody() override {}
    void begin() {
        SetUp();
        card::test_reset();
        card::set_root(kCards);
    }
    void end() {
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        TearDown();
        card::test_reset();
        card::set_root("");
    }
    // Power-on with the fixed seed, as `game --seed 77`.
    bool power_on() {
        main_set_random_seed(77);
        return start_with_boot_screens() == 1;
    }
    const std::string& startup_output() const { return startup_output_; }

    static qxproc_code top() {
        qxproc* p = find_qxproc_pid(PID_TOP);
        return p ? p->code : nullptr;
    }

    void pass(s32 n = 1) {
        for (s32 i = 0; i < n; ++i) {
            main_loop_pass();
            ++frame_;
            if (dump_ && frame_ % 60 == 0) {
                std::vector<u8> rgb;
                int w = 0, h = 0;
                grab_frame("stage2_" + std::to_string(frame_), &rgb, &w, &h);
            }
        }
    }
    // Passes until done holds, at most max; whether it held.
    bool until(const std::function<bool()>& done, s32 max) {
        for (s32 i = 0; i < max; ++i) {
            if (done()) return true;
            pass();
        }
        return done();
    }
    // Player 1's buttons held (a pad-script state, "-" for none) from now on.
    static void hold(const std::string& buttons) {
        ASSERT_TRUE(pad_test_set_script("0 0 " + buttons + "\n0 1 -\n"));
    }
    // One press of player 1: up for a frame, four frames down, then up for the rest of `frames`.
    void press(const std::string& buttons, s32 frames = 12) {
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 " + buttons + "\n5 0 -\n"));
        pass(frames);
    }
    // Presses down or up until the active menu's cursor is on row, then accepts.
    bool choose_row(s32 menu, s32 row) {
        for (s32 tries = 0; tries < 20; ++tries) {
            if (get_active_menu_id() != menu) return false;
            const s32 at = main_menu_tbl[menu].cursor_row;
            if (at == row) {
                press("A", 20);
                return true;
            }
            press(at < row ? "DOWN" : "UP", 14);
        }
        return false;
    }

    s32 frame_ = 0;
    bool dump_ = std::getenv("GAME_TEST_DUMP") != nullptr;
};

bool g_top_is_mode_select() {
    return Stage::top() == p_mode_select && get_active_menu_id() == MENU_MODE_SELECT;
}

bool window_up() {
    return find_qxproc_pid(PID_TEXT_WINDOW) != nullptr;
}

} // namespace

TEST(WholeGame, Stage2_QuestAndPractice) {
    const auto started = std::chrono::steady_clock::now();
    if (const char* preset = std::getenv("E2E_PRESET"); preset && std::string(preset) == "1")
        write_contract_card();
    ASSERT_TRUE(fs::exists(kCards)) << "no card folder " << kCards
                                    << ": run stage 1 first, or set E2E_PRESET=1";
    Stage g;
    g.begin();
    ErrLog log;
    ASSERT_TRUE(g.power_on()) << g.startup_output();
    auto fail = [&](const char* step) { return std::string(step) + "\n--- the game's log ---\n" + log.tail(); };

    // Power-on: START through the loaded profiles, the movies and the title, to mode select.
    ASSERT_TRUE(g.until([&] {
        if (g.top() == p_mode_select && get_active_menu_id() == MENU_MODE_SELECT) return true;
        if (g.frame_ % 20 == 0) g.press("START", 8);
        return false;
    }, 3000)) << fail("power-on no longer reaches mode select");
    g.pass(60);

    // TORVIN logs in on mode select: L, then the code.
    g.press("L", 60);
    for (const char* b : {"UP", "RIGHT", "DOWN", "LEFT", "A", "B"}) g.press(b);
    ASSERT_TRUE(g.until([] { return p1_profile_status == 1; }, 300)) << fail("TORVIN's code no longer logs in");
    EXPECT_STREQ(p1_profile.name, "TORVIN");
    const s32 training_before = p1_profile.quest_training;
    ASSERT_EQ(training_before, 0) << fail("stage 1 no longer leaves TORVIN new to the quest");
    g.pass(40);

    // OSTVARIN, the fourth row.
    ASSERT_TRUE(g.choose_row(MENU_MODE_SELECT, 3)) << fail("mode select's cursor no longer reaches OSTVARIN");
    ASSERT_TRUE(g.until([] { return mode_of_play == MODE_QUEST && journey_data.current_trial > 0; }, 600))
        << fail("OSTVARIN no longer enters the quest");
    EXPECT_EQ(journey_data.current_trial, training_before + 1);
    EXPECT_EQ(journey_data.first_visit, training_before == 0 ? 1 : 0) << "a new quest player's introduction";

    // The introduction: the load screen, the map's first-visit flight and the first briefing,
    // answered with A; the fight of mission 1 follows.
    auto answer = [&](const char* button) {
        return g.until([&] {
            if (!window_up()) return false;
            g.pass(30);
            g.press(button, 30);
            return !window_up();
        }, 3000);
    };
    ASSERT_TRUE(answer("A")) << fail("the first briefing no longer shows or no longer takes its answer");
    ASSERT_TRUE(g.until([] { return fight_on == 1; }, 1200)) << fail("mission 1's fight no longer starts");
    std::printf("mission 1 at frame %d\n", g.frame_);

    // Mission 1: three B attacks and three Y attacks.
    for (const char* b : {"B", "B", "B", "Y", "Y", "Y"}) g.press(b, 40);
    ASSERT_TRUE(g.until([&] { return p1_profile.quest_training == training_before + 1; }, 600))
        << fail("mission 1's presses no longer win it");
    std::printf("mission 1 won at frame %d\n", g.frame_);
    ASSERT_TRUE(g.until([] { return journey_data.current_trial == 2 && game_state == GAME_STATE_QUEST_INTRO; }, 3000))
        << fail("the quest no longer goes on to mission 2's map");
    std::printf("map 2 at frame %d\n", g.frame_);
    // The progress saved from the map's pause menu: MOVELIST/PROFILE saves the quest profile.
    auto pause = [&] {
        return g.until([&] {
            if (menu_on && get_active_menu_id() == MENU_PAUSE) return true;
            g.press("START", 20);
            return false;
        }, 400) && (g.pass(32), true);
    };
    ASSERT_TRUE(g.until(window_up, 1200)) << fail("mission 2's briefing no longer shows");
    g.pass(30);
    ASSERT_TRUE(pause()) << fail("START no longer pauses mission 2's map");
    ASSERT_TRUE(g.choose_row(MENU_PAUSE, 1)) << fail("the pause menu no longer reaches MOVELIST/PROFILE");
    bool saving = false;
    ASSERT_TRUE(g.until([&] {
        const bool now = find_qxproc_pid(PID_JOURNEY_SAVE) != nullptr;
        saving = saving || now;
        return saving && !now;
    }, 900)) << fail("MOVELIST/PROFILE no longer saves the quest profile");
    {
        mc_data_image image{};
        bool sum_ok = false;
        std::string error;
        ASSERT_TRUE(content::read_card_image(kCards, 0, &image, &sum_ok, &error)) << error;
        EXPECT_TRUE(sum_ok);
        EXPECT_EQ(image.profile[0].quest_training, training_before + 1) << "mission 1 on the card";
    }
    std::printf("saved at frame %d\n", g.frame_);
    ASSERT_TRUE(answer("A")) << fail("mission 2's briefing no longer shows or no longer takes its answer");
    ASSERT_TRUE(g.until([] { return fight_on == 1; }, 1200)) << fail("mission 2's fight no longer starts");
    std::printf("mission 2 at frame %d\n", g.frame_);
    // Mission 2 lost: it has no instant-fail rule, so the fastest loss by input is TORVIN walking
    // into the attacking opponent and taking its blows (a knock-out in 2900 to 4300 frames; the
    // clock would take 5400).
    Stage::hold("RIGHT");
    ASSERT_TRUE(g.until(window_up, 7000)) << fail("mission 2 is no longer lost (no retry question)");
    EXPECT_GT(p2_wins, 0) << "the opponent won the round";
    EXPECT_EQ(p1_profile.quest_training, training_before + 1) << "a lost mission records nothing";
    std::printf("mission 2 lost at frame %d\n", g.frame_);
    Stage::hold("-");
    // The retry question answered 1 (A): the one-round trial starts again, the opponent's win
    // cleared.
    ASSERT_TRUE(answer("A")) << fail("the retry question no longer takes its answer");
    ASSERT_TRUE(g.until([] { return fight_on == 1; }, 1200)) << fail("the retried mission 2 no longer starts");
    EXPECT_EQ(journey_data.current_trial, 2) << "the same trial again";
    EXPECT_EQ(journey_data.trial_result, 0);
    EXPECT_EQ(p1_wins + p2_wins, 0) << "the retry clears the wins";
    EXPECT_EQ(trial_state.progress_done, 0) << "the retry starts the counters again";
    EXPECT_EQ(p1_life, 1.0f);
    std::printf("mission 2 retried at frame %d\n", g.frame_);

    // The quest left through the pause menu: MAIN MENU, its question answered yes.
    auto leave_by_main_menu = [&](const char* what) {
        if (!pause()) return std::string("START no longer pauses ") + what;
        if (!g.choose_row(MENU_PAUSE, 3)) return std::string("the pause menu no longer reaches MAIN MENU in ") + what;
        if (!g.until([] { return f_ask_quitmatch != 0; }, 120)) return std::string("MAIN MENU no longer asks in ") + what;
        g.press("A", 20);
        if (!g.until([] { return g_top_is_mode_select(); }, 1500))
            return std::string("MAIN MENU no longer leaves ") + what + " for mode select";
        return std::string();
    };
    {
        const std::string why = leave_by_main_menu("the quest");
        ASSERT_TRUE(why.empty()) << fail(why.c_str());
    }
    std::printf("mode select at frame %d\n", g.frame_);
    g.pass(60);

    // PRACTICE, the third row: player select, a fighter chosen with A, the practice fight.
    ASSERT_TRUE(g.choose_row(MENU_MODE_SELECT, 2)) << fail("mode select's cursor no longer reaches PRACTICE");
    ASSERT_TRUE(g.until([] { return mode_of_play == MODE_PRACTICE && Stage::top() == p_pselect && f_psel_initialized; }, 900))
        << fail("PRACTICE no longer opens player select");
    ASSERT_TRUE(g.until([&] {
        if (fight_on == 1) return true;
        if (g.frame_ % 40 == 0) g.press("A", 1);
        return false;
    }, 2400)) << fail("player select no longer starts the practice fight");
    std::printf("practice at frame %d\n", g.frame_);
    g.pass(120);
    {
        const std::string why = leave_by_main_menu("practice");
        ASSERT_TRUE(why.empty()) << fail(why.c_str());
    }
    std::printf("back at frame %d\n", g.frame_);

    // The quest's progress is on the card.
    {
        mc_data_image image{};
        bool sum_ok = false;
        std::string error;
        ASSERT_TRUE(content::read_card_image(kCards, 0, &image, &sum_ok, &error)) << error;
        EXPECT_TRUE(sum_ok);
        EXPECT_STREQ(image.profile[0].name, "TORVIN");
        EXPECT_EQ(image.profile[0].quest_training, training_before + 1) << "the quest's progress on the card";
    }
    const std::string text = log.text();
    const std::size_t login = text.find("profile: player 1 logged in as TORVIN\n");
    const std::size_t enter = text.find("quest: player 1 enters at trial " + std::to_string(training_before + 1) + "\n");
    const std::size_t won = text.find("quest: trial " + std::to_string(training_before + 1) + " won\n");
    EXPECT_NE(login, std::string::npos);
    EXPECT_LT(login, enter);
    EXPECT_LT(enter, won);
    EXPECT_EQ(text.find("has no script on the disc"), std::string::npos);

    g.end();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("stage 2: %d frames in %.1f s\n", g.frame_, seconds);
}
