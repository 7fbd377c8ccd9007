// A profile made from power-on on an empty card and used again after a restart: the built game,
// headless, driven by the pad files in tests/persist/data. With GAME_TEST_DUMP=<prefix> both runs
// write a screenshot every 30 frames into <prefix>profile_road_<run>/.
#include "content/card_image.h"
#include "persist/memcard.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string data_file(const char* name) {
    return std::string(GAME_SOURCE_DIR) + "/tests/persist/data/" + name;
}

// Keeps the last 3000 characters, where a run's final messages are. The size is tested before the
// subtraction because it is unsigned: for a 10-character string, 10 - 3000 would wrap to a huge
// index and substr would throw.
std::string tail(const std::string& s) { return s.substr(s.size() > 3000 ? s.size() - 3000 : 0); }

// The two runs get separate working directories but share work/cards, which is how the second
// finds what the first stored. The seed and frame count are fixed so that the pad file meets the
// same screens every time.
GameRun run(const fs::path& work, const char* name, const char* pad, const char* frames) {
    const fs::path dir = work / name;
    fs::create_directories(dir);
    std::vector<std::string> args = {"--headless", "--cards", (work / "cards").string(), "--frames",
                                     frames, "--input", data_file(pad), "--seed", "77"};
    if (const char* dump = std::getenv("GAME_TEST_DUMP")) {
        args.push_back("--screenshot-every");
        args.push_back("30");
        args.push_back(std::string(dump) + "profile_road_" + name);
    }
    return run_game(dir, args);
}

TEST(ProfileRoad, AProfileMadeOnAnEmptyCardLogsInAndIsStillThereAfterARestart) {
    // mkdtemp writes the unique name over the six X characters in place, so it needs this writable
    // string, and work must be built from it afterwards.
    std::string templ = (fs::temp_directory_path() / "profile_roadXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const fs::path work = templ;
    fs::create_directories(work / "cards" / "card-a"); // a card with nothing on it

    const GameRun first = run(work, "first", "profile_first_run.pad", "4300");
    ASSERT_EQ(first.status, 0) << tail(first.err);
    EXPECT_NE(first.err.find("profile: player 1 logged in as KAI\n"), std::string::npos)
        << "the pad file no longer lines up with the screens (see its comment): " << tail(first.err);

    // The card is read from disk after the first process has ended, so these checks cover what was
    // really stored, not what the game held in memory.
    mc_data_image image{};
    bool checksum_ok = false;
    std::string error;
    ASSERT_TRUE(content::read_card_image((work / "cards").string(), 0, &image, &checksum_ok, &error))
        << error;
    EXPECT_TRUE(checksum_ok);
    EXPECT_EQ(image.profile[0].valid, 1u);
    EXPECT_STREQ(image.profile[0].name, "KAI");
    EXPECT_EQ(image.profile[0].icon, 5);
    static const u8 code[PROFILE_CODE_BYTES] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(image.profile[0].code, code, sizeof code), 0);
    EXPECT_EQ(image.profile[1].valid, 0u) << "one profile made, one stored";

    // A new process with the same cards folder: the name it logs in with can come only from the
    // card.
    const GameRun again = run(work, "restart", "profile_restart.pad", "1400");
    ASSERT_EQ(again.status, 0) << tail(again.err);
    EXPECT_NE(again.err.find("profile: player 1 logged in as KAI\n"), std::string::npos) << tail(again.err);
    fs::remove_all(work);
}

} // namespace
