// The gallery from power-on, the built game headless and driven by tests/frontend/data/
// gallery_road.pad: a card profile holding two endings logs in, opens the content menu's
// ENDINGS page, replays the first ending, skips it back into the gallery and leaves it to mode
// select. With GAME_TEST_DUMP=<prefix> the run writes a screenshot every 20 frames into
// <prefix>gallery_road/.
#include "content/card_image.h"
#include "persist/memcard.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

TEST(GalleryRoad, AProfilesEndingIsReplayedFromTheGalleryAndSkippedBackIntoIt) {
    std::string templ = (fs::temp_directory_path() / "gallery_roadXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path work = templ;
    mc_data_image image = content::sample_card_image(1);
    image.profile[0].unlocked_endings = 1u << 0 | 1u << 3;
    set_image_checksum(&image);
    std::string error;
    ASSERT_TRUE(content::write_card_image((work / "cards").string(), 0, image, &error)) << error;

    std::vector<std::string> args = {"--headless", "--cards", (work / "cards").string(), "--frames", "2700",
                                     "--input", std::string(GAME_SOURCE_DIR) + "/tests/frontend/data/gallery_road.pad",
                                     "--seed", "77"};
    if (const char* dump = std::getenv("GAME_TEST_DUMP")) {
        args.push_back("--screenshot-every");
        args.push_back("20");
        args.push_back(std::string(dump) + "gallery_road");
    }
    const GameRun run = run_game(work, args);
    ASSERT_EQ(run.status, 0) << tail(run.err);
    const std::size_t login = run.err.find("profile: player 1 logged in as ASHVANE\n");
    const std::size_t page = run.err.find("gallery: page 0 of the endings lists 2\n");
    const std::size_t replay = run.err.find("gallery: the ending of fighter 0\n");
    const std::size_t ending = run.err.find("ending: fighter 0\n");
    const std::size_t back = run.err.find("gallery: page 0 of the endings lists 2\n", ending);
    ASSERT_NE(login, std::string::npos) << "the pad file no longer lines up with the screens: " << tail(run.err);
    ASSERT_NE(page, std::string::npos) << tail(run.err);
    ASSERT_NE(replay, std::string::npos) << tail(run.err);
    ASSERT_NE(ending, std::string::npos) << tail(run.err);
    ASSERT_NE(back, std::string::npos) << "the skip no longer returns to the gallery: " << tail(run.err);
    EXPECT_LT(login, page);
    EXPECT_LT(page, replay);
    EXPECT_LT(replay, ending);
    EXPECT_EQ(run.err.find("credits: rolling"), std::string::npos) << "a replay ends in the gallery";
    EXPECT_NE(run.err.find("gallery: back to mode select\n", back), std::string::npos) << tail(run.err);
    fs::remove_all(work);
}

} // namespace
