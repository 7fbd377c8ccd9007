// The game executable's start-up, headless: the boot display, the 50/60 Hz question from the
// command line's television system and scripted controllers, and the loading picture on screen.
#include "render/image.h"
#include "render/tga.h"

#include "platform/gx/GXFrame.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>


namespace {
namespace fs = std::filesystem;


// Gives each test a working directory of its own, named after the test and the process so that
// test processes running side by side don't share files. It is emptied before use as well as
// after, since a run that was cut short could have left one under the same process number.
class BootEntry : public testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(testing::TempDir()) /
                ("boot_entry_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(getpid()));
        fs::remove_all(work_);
        // A parameterised test's name holds a slash, as in a name ending in /PalBThenYes, so the
        // path can have two new levels and both must be made.
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(work_); }
    std::string input(const char* text) {
        const fs::path p = work_ / "input.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before its path is handed out. A second call in the same test overwrites the first
        // script.
        std::ofstream(p) << text;
        return p.string();
    }
    fs::path work_;
};

// One row of the question's table: the television format and the controller script go in, and the
// last two fields are looked for in the program's error output.
struct StartCase {
    const char* name;
    const char* tv_format;
    const char* input;  // PADRead 0 is the start's look for B
    bool asked;
    const char* outcome;
};

// Found by googletest when it prints a parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class BootQuestion : public BootEntry, public testing::WithParamInterface<StartCase> {};

TEST_P(BootQuestion, TelevisionAndControllersDecideTheQuestionAndTheGameSpeed) {
    const StartCase& c = GetParam();
    const GameRun run =
        run_game(work_, {"--headless", "--frames", "2", "--tv-format", c.tv_format, "--input", input(c.input)});
    ASSERT_EQ(run.status, 0) << run.err;
    // Compares both ways: the message must appear when asked is true and must be absent when it is
    // false.
    EXPECT_EQ(run.err.find("gcdisplay: asking whether to display in 60 Hz") != std::string::npos, c.asked) << run.err;
    EXPECT_NE(run.err.find(c.outcome), std::string::npos) << run.err;
}

// On PAL, holding B brings the question up; A then takes 60 Hz, while RIGHT before A takes 50 Hz.
// The 50 Hz game speed makes up for the slower display: 60 / 50 = 1.2. MPAL ignores B, and EURGB60
// asks without it.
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

// The first frame the real start-up shows: the loading picture, centred on black, texel for
// texel in its palette's colours (green keeps 5 bits in the 6-bit field).
std::vector<u8> g_first_shown;
int g_first_w = 0, g_first_h = 0;
// Black frames are passed over, and once pixels are held later frames are ignored. The empty
// vector is the flag for this, so a test must clear it before installing the hook.
void keep_first_frame(const void* xfb, BOOL black) {
    if (black || !g_first_shown.empty()) return;
    gx_read_xfb_rgba(xfb, &g_first_shown, &g_first_w, &g_first_h);
}

// Keeps copies of the global picture and palette from before the start-up. The test compares the
// screen with these copies, and TearDown writes them back so that later tests find the originals
// whatever the start-up did to them.
class StartUpPicture : public maintest::MainStartup {
protected:
    void SetUp() override {
        MainStartup::SetUp();
        std::memcpy(image_, loading_image, sizeof image_);
        std::memcpy(palette_, loading_palette, sizeof palette_);
    }
    void TearDown() override {
        MainStartup::TearDown();
        std::memcpy(loading_image, image_, sizeof image_);
        std::memcpy(loading_palette, palette_, sizeof palette_);
    }
    u8 image_[LOADING_IMAGE_SIZE];
    u16 palette_[LOADING_PALETTE_ENTRIES];
};

TEST_F(StartUpPicture, TheFirstFrameShownIsTheLoadingPicture) {
    g_first_shown.clear();
    vi_set_present_hook(keep_first_frame);
    ASSERT_EQ(start(), 1) << startup_output_;
    ASSERT_EQ(g_first_w, 640);
    ASSERT_EQ(g_first_h, 480);
    auto at = [](int x, int y) { return &g_first_shown[(size_t(y) * g_first_w + x) * 4]; };
    // A 256 x 256 picture centred on 640 x 480 covers x 192 to 447 and y 112 to 367. The last four
    // points lie one pixel outside its left, right, top and bottom edges.
    for (const auto& [x, y] : {std::pair{5, 5}, {191, 240}, {448, 240}, {320, 111}, {320, 368}})
        EXPECT_LT(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 24) << x << ", " << y << " is black";
    // No packed 24-bit colour equals this first value of last, so the first sample counts as a
    // change.
    u32 distinct = 0, last = 0xFFFFFFFF;
    for (int y = 0; y < 256; y += 5) {
        for (int x = 0; x < 256; x += 3) {
            const u16 c = palette_[image_[y * 256 + x]];
            const int r5 = c & 31, g5 = c >> 5 & 31, b5 = c >> 10 & 31;
            // Full green is 31, which becomes 62 and then 248 | 3 = 251, while full red or blue
            // gives 248 | 7 = 255.
            const int g6 = g5 << 1;
            const int want[3] = {r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2};
            const u8* got = at(192 + x, 112 + y);
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(got[k], want[k], 8) << "texel " << x << ", " << y << " channel " << k;
            const u32 packed = u32(got[0]) << 16 | got[1] << 8 | got[2];
            if (packed != last) ++distinct;
            last = packed;
        }
    }
    EXPECT_GT(distinct, 100u) << "a picture, not a flat colour";
}

// The start-up draws the loading picture through the boot display before the main loop runs;
// the first pass shows the game.
TEST_F(BootEntry, StartUpShowsTheLoadingPictureBeforeTheGame) {
    const fs::path shots = work_ / "shots";
    const GameRun run = run_game(
        work_, {"--headless", "--frames", "1", "--trace", "startup", "--screenshot-every", "1", shots.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const size_t picture = run.err.find("start-up: gc_native_display_render_image");
    const size_t shutdown = run.err.find("start-up: gc_native_display_shutdown");
    ASSERT_NE(picture, std::string::npos) << run.err;
    ASSERT_NE(shutdown, std::string::npos) << run.err;
    // The order means something only after both were found: npos is the largest size_t, so a
    // missing shutdown line would pass this comparison.
    EXPECT_LT(picture, shutdown);
    testing::internal::CaptureStderr();
    TgaImage* shot = tga_read_file((shots / "frame_000001.tga").string().c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width, 640);
    EXPECT_EQ(shot->height, 480);
    // The checks above are EXPECTs, which don't return, so the image is freed even when its size
    // is wrong.
    tga_image_destroy(shot);
}

} // namespace
