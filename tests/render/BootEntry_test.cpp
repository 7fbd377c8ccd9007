// The game executable's start-up, headless: the boot display, the 50/60 Hz question from the
// command line's television system and scripted controllers, and the loading picture on screen.
#include "render/tga.h"

#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>


namespace {
namespace fs = std::filesystem;


class BootEntry : public testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(testing::TempDir()) /
                ("boot_entry_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(work_); }
    std::string input(const char* text) {
        const fs::path p = work_ / "input.txt";
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path work_;
};

struct StartCase {
    const char* name;
    const char* tv_format;
    const char* input;  // PADRead 0 is the start's look for B
    bool asked;
    const char* outcome;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class BootQuestion : public BootEntry, public testing::WithParamInterface<StartCase> {};

TEST_P(BootQuestion, TelevisionAndControllersDecideTheQuestionAndTheGameSpeed) {
    const StartCase& c = GetParam();
    const GameRun run =
        run_game(work_, {"--headless", "--frames", "2", "--tv-format", c.tv_format, "--input", input(c.input)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("gcdisplay: asking whether to display in 60 Hz") != std::string::npos, c.asked) << run.err;
    EXPECT_NE(run.err.find(c.outcome), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Game, BootQuestion,
    testing::Values(StartCase{"PalBThenYes", "pal", "0 0 B\n1 0 -\n4 0 A\n", true, "display at 60 Hz, game speed 1.0"},
                    StartCase{"PalBThenNo", "pal", "0 0 B\n1 0 RIGHT\n3 0 A\n", true,
                              "display at 50 Hz, game speed 1.2"},
                    StartCase{"PalWithoutB", "pal", "0 0 -\n", false, "display at 50 Hz, game speed 1.2"},
                    StartCase{"MpalNeverAsks", "mpal", "0 0 B\n2 0 A\n", false, "display at 60 Hz, game speed 1.0"},
                    StartCase{"Eurgb60AsksWithoutB", "eurgb60", "0 0 -\n2 0 A\n", true,
                              "display at 60 Hz, game speed 1.0"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// The start-up draws the loading picture through the boot display before the main loop runs
// (its pixels are checked by the boot display's own tests); the first pass shows the game.
TEST_F(BootEntry, StartUpShowsTheLoadingPictureBeforeTheGame) {
    const fs::path shots = work_ / "shots";
    const GameRun run = run_game(
        work_, {"--headless", "--frames", "1", "--trace", "startup", "--screenshot-every", "1", shots.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t picture = run.err.find("start-up: gc_native_display_render_image");
    const size_t shutdown = run.err.find("start-up: gc_native_display_shutdown");
    ASSERT_NE(picture, std::string::npos) << run.err;
    ASSERT_NE(shutdown, std::string::npos) << run.err;
    EXPECT_LT(picture, shutdown);
    testing::internal::CaptureStderr();
    TgaImage* shot = tga_read_file((shots / "frame_000001.tga").string().c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
    tga_image_destroy(shot);
}

} // namespace
