// The game sees the cards folder it is given.
#include "tests/support/RunGame.h"

#include "platform/card/CardHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
namespace fs = std::filesystem;

// Two separate runs read the same cards folder, first empty and then with card-a formatted, so
// only the report on slot A may change. The process id in the folder name keeps test processes
// running side by side apart.
TEST(CardEntry, TheGameReportsWhatTheSlotsHold) {
    const fs::path work = fs::path(testing::TempDir()) / ("card_entry_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "cards");
    const std::string cards = (work / "cards").string();

    GameRun run = run_game(work, {"--headless", "--frames", "2", "--cards", cards});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        run.err.find("game: memory cards in " + cards + ": slot A: no card; slot B: no card\n"),
        std::string::npos)
        << run.err;

    // With no size given this makes the 4 Mbit card: 524288 bytes, or 64 sectors of 8192, of which
    // 59 are reported free.
    ASSERT_TRUE(card::format_folder((work / "cards" / "card-a").string()));
    run = run_game(work, {"--headless", "--frames", "2", "--cards", cards});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("slot A: a card of 4 Mbit, 8192-byte sectors, 59 of 59 blocks free; "
                           "slot B: no card\n"),
              std::string::npos)
        << run.err;
    fs::remove_all(work);
}

} // namespace
