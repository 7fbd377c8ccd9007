// The quest from power-on, the built game headless and driven by tests/frontend/data/
// journey_road.pad: a card holding a new profile logs in, enters the quest at trial 1, answers
// the first training mission's briefing and wins the mission with its presses; the quest then
// loads mission 2. With GAME_TEST_DUMP=<prefix> the run writes a screenshot every 20 frames into
// <prefix>journey_road/. (The road goes on - mission 1 on the card, mission 2 lost and retried -
// in tests/e2e/whole_game_2_test.cpp.)
//
// The end of the training, over the real main loop from power-on: a card whose profile has done
// seven missions logs in, the eighth (the first fight) is won (on time, the opponent's life
// lowered: the one seam), the profile is saved and the quest goes on to player select.
#include "content/card_image.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "frontend/textwindow.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "persist/memcard.h"
#include "platform/card/CardHost.h"
#include "platform/pad/PadHost.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/MainPasses.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

TEST(QuestRoad, ANewProfileWinsItsFirstMissionFromPowerOnAndGoesOnToTheNext) {
    std::string templ = (fs::temp_directory_path() / "journey_roadXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path work = templ;
    std::string error;
    ASSERT_TRUE(content::write_card_image((work / "cards").string(), 0, content::sample_card_image(1), &error))
        << error;

    std::vector<std::string> args = {"--headless", "--cards", (work / "cards").string(), "--frames", "4400",
                                     "--input", std::string(GAME_SOURCE_DIR) + "/tests/frontend/data/journey_road.pad",
                                     "--seed", "77"};
    if (const char* dump = std::getenv("GAME_TEST_DUMP")) {
        args.push_back("--screenshot-every");
        args.push_back("20");
        args.push_back(std::string(dump) + "journey_road");
    }
    const GameRun run = run_game(work, args);
    ASSERT_EQ(run.status, 0) << tail(run.err);
    const std::size_t login = run.err.find("profile: player 1 logged in as ASHVANE\n");
    const std::size_t enter = run.err.find("quest: player 1 enters at trial 1\n");
    const std::size_t won = run.err.find("quest: trial 1 won\n");
    const std::size_t next = run.err.find("quest: player 1 enters at trial 2\n");
    ASSERT_NE(login, std::string::npos) << "the pad file no longer lines up with the screens: " << tail(run.err);
    ASSERT_NE(enter, std::string::npos) << tail(run.err);
    ASSERT_NE(won, std::string::npos) << "the mission's presses no longer win it: " << tail(run.err);
    ASSERT_NE(next, std::string::npos) << tail(run.err);
    EXPECT_LT(login, enter);
    EXPECT_LT(enter, won);
    EXPECT_LT(won, next);
    EXPECT_EQ(run.err.find("has no script on the disc"), std::string::npos);
    fs::remove_all(work);
}

class QuestRoadOverTheLoop : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        std::string templ = (fs::temp_directory_path() / "quest_eighthXXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = templ;
        card::test_reset();
        card::set_root(root_.string());
    }
    void TearDown() override {
        get_clean_system();
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot) unload_section(slot);
        MainStartup::TearDown();
        card::test_reset();
        card::set_root("");
        fs::remove_all(root_);
    }
    // One press of player 1 (up a frame, down four), then `frames` passes in all.
    static void press(const std::string& button, s32 frames = 12) {
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 " + button + "\n5 0 -\n"));
        maintest::run(frames);
    }
    fs::path root_;
};

TEST_F(QuestRoadOverTheLoop, TheEighthMissionWonSavesTheProfileAndGoesToPlayerSelect) {
    mc_data_image image = content::sample_card_image(1);
    image.profile[0].quest_training = 7;
    set_image_checksum(&image);
    std::string error;
    ASSERT_TRUE(content::write_card_image(root_.string(), 0, image, &error)) << error;
    // The card goes in as at power-on.
    card::test_reset();
    card::set_root(root_.string());
    main_set_random_seed(77);
    ASSERT_EQ(start_with_boot_screens(), 1) << startup_output_;
    using maintest::run_until;
    using maintest::top_routine;
    s32 frame = 0;
    ASSERT_TRUE(run_until([&] {
        if (top_routine() == p_mode_select && get_active_menu_id() == MENU_MODE_SELECT) return true;
        if (++frame % 20 == 0) press("START", 8);
        return false;
    }, 3000)) << "power-on no longer reaches mode select";
    maintest::run(60);
    press("L", 60);
    for (const char* b : {"UP", "LEFT", "DOWN", "RIGHT", "L", "L2"}) press(b);
    ASSERT_TRUE(run_until([] { return p1_profile_status == 1; }, 300))
        << "ASHVANE's code no longer logs in (on mode select: "
        << (top_routine() == p_mode_select) << ", menu " << get_active_menu_id() << ", mode " << mode_of_play << ")";
    maintest::run(40);
    for (s32 i = 0; i < 3; ++i) press("DOWN", 14);
    ASSERT_EQ(main_menu_tbl[MENU_MODE_SELECT].cursor_row, 3);
    press("A", 20);
    ASSERT_TRUE(run_until([] { return journey_data.current_trial == 8; }, 900)) << "the quest no longer enters at mission 8";
    ASSERT_TRUE(run_until([] { return find_qxproc_pid(PID_TEXT_WINDOW) != nullptr; }, 3000)) << "no briefing";
    maintest::run(30);
    press("A", 30);
    ASSERT_TRUE(run_until([] { return fight_on == 1; }, 1500)) << "mission 8's fight no longer starts";
    // The first fight is not played out here: as the road tests' one seam, the opponent has
    // lost half its life and the clock stands at 3 seconds, so the round ends won on time.
    p2_life = 0.5f;
    game_time_sec = 3;
    ASSERT_TRUE(run_until([] { return p1_profile.quest_training == 8; }, 900))
        << "the eighth mission is no longer won on time (p1 " << p1_life << ", p2 " << p2_life << ")";
    ASSERT_TRUE(pad_test_set_script(maintest::kIdlePads));
    ASSERT_TRUE(run_until([] { return top_routine() == p_pselect; }, 1500)) << "the end of the training no longer goes to player select";
    EXPECT_EQ(mode_of_play, MODE_QUEST);
    mc_data_image saved{};
    bool sum_ok = false;
    ASSERT_TRUE(content::read_card_image(root_.string(), 0, &saved, &sum_ok, &error)) << error;
    EXPECT_TRUE(sum_ok);
    EXPECT_EQ(saved.profile[0].quest_training, 8) << "the training's end is saved";
}

} // namespace
