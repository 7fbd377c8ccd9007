// The quest from power-on, the built game headless and driven by tests/frontend/data/
// journey_road.pad: a card holding a new profile logs in, enters the quest at trial 1, answers
// the first training mission's briefing and wins the mission with its presses; the quest then
// loads mission 2. With GAME_TEST_DUMP=<prefix> the run writes a screenshot every 20 frames into
// <prefix>journey_road/.
#include "content/card_image.h"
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

} // namespace
