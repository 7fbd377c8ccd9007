// The game executable end to end, headless.
#include "tests/support/RunGame.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>


namespace {
namespace fs = std::filesystem;


// Gives each test an empty folder of its own and removes it afterwards. The test name and process
// id in the path keep tests that run in parallel apart.
class HostEntry : public testing::Test {
protected:
    void SetUp() override {
        work_ = fs::path(testing::TempDir()) /
                ("host_entry_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override { fs::remove_all(work_); }
    fs::path work_;
};

TEST_F(HostEntry, HeadlessRunWritesAScreenshotEveryNFrames) {
    const fs::path shots = work_ / "shots"; // made by the game
    const GameRun run = run_game(work_, {"--headless", "--frames", "120", "--screenshot-every", "60",
                                     shots.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(shots)) {
        names.push_back(entry.path().filename().string());
        // An 18-byte TGA header and three bytes per pixel: 921618 bytes, with no compression.
        EXPECT_EQ(fs::file_size(entry.path()), 18u + 640u * 480u * 3u) << entry.path();
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"frame_000060.tga", "frame_000120.tga"}));
    // The run's speed, one line at exit.
    const size_t at = run.err.find("game: 120 frames in ");
    ASSERT_NE(at, std::string::npos) << run.err;
    const std::string line = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_NE(line.find(" s, "), std::string::npos) << line;
    // " frames per second" is 18 characters long, so the line must end with it.
    EXPECT_EQ(line.substr(line.size() - 18), " frames per second") << line;
}

// Counts occurrences by searching again one character past each match, so overlapping matches
// would count too.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Presses reset after frame 120 of a 600-frame run; --end-on-reset makes the reset end the program
// with status 0 instead of starting it again.
TEST_F(HostEntry, ScriptedResetLeavesThroughTheResetPath) {
    const GameRun run = run_game(work_, {"--headless", "--frames", "600", "--reset-at", "120",
                                         "--end-on-reset"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Headless time follows the frames, so the watch sees the press and the release at the
    // retraces after frame 120 (its 16 ms alarm drifts against the fields) and the frame loop
    // leaves at the start of a following frame.
    const auto leaves_at = [&](int frame) {
        // One search for three joined lines proves both their order and that nothing is printed
        // between them.
        return run.err.find("game: frame 120: reset button pressed\n"
                            "game: frame " + std::to_string(frame) +
                            ": reset requested, leaving through the reset path\n"
                            "OS: reset (restart): ending the program\n") != std::string::npos;
    };
    EXPECT_TRUE(leaves_at(121) || leaves_at(122)) << run.err;
}

// The press at frame 10 cuts the first run short of frame 30, so the screenshot of frame 30 has to
// come from the restarted one. A press repeated after the restart would show up as a count above
// 1.
TEST_F(HostEntry, ResetStartsTheProgramAgainWithoutTheScriptedPress) {
    const fs::path shots = work_ / "shots";
    const GameRun run = run_game(work_, {"--headless", "--frames", "30", "--reset-at", "10",
                                         "--screenshot-every", "30", shots.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(count(run.err, "OS: reset (restart): starting the program again"), 1) << run.err;
    EXPECT_EQ(count(run.err, "reset button pressed"), 1) << run.err;
    EXPECT_TRUE(fs::exists(shots / "frame_000030.tga")) << "the second run went its 30 frames";
}

TEST_F(HostEntry, BadOptionValueExitsWithStatus2) {
    const GameRun run = run_game(work_, {"--tv-format", "bogus"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--tv-format"), std::string::npos) << run.err;
    // The first line break must also be the last character, which makes the output exactly one
    // line.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

TEST_F(HostEntry, HelpExitsWithStatus0) { EXPECT_EQ(run_game(work_, {"--help"}).status, 0); }

// Starts the game without --frames, so it does not stop by itself, and interrupts it. It is
// spawned here directly because the test needs the process id while the game is still running.
TEST_F(HostEntry, InterruptEndsAnEndlessRunCleanly) {
    const std::string game = GAME_BUILD_DIR "/game";
    const fs::path shots = work_ / "shots";
    std::vector<std::string> args = {game, "--headless", "--screenshot-every", "1", shots.string()};
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must not change until the spawn; the list
    // has to end with a null pointer.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, game.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // A first screenshot means the frame loop runs, so the handler is in place.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(shots / "frame_000001.tga") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Sent even if the wait above timed out, so that waitpid is not left waiting on an endless
    // run.
    kill(pid, SIGINT);
    int wstatus = 0;
    ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
    // A process killed by SIGINT's default action would not count as exited, so this tells a
    // handled signal from an unhandled one.
    ASSERT_TRUE(WIFEXITED(wstatus)) << "ended by the signal instead of by itself";
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
}

// A regular file stands where the screenshot folder should go, so the folder cannot be created.
// The failure gives status 1, unlike the 2 of a bad option.
TEST_F(HostEntry, UnwritableScreenshotFolderFailsClearly) {
    const fs::path blocker = work_ / "file";
    std::ofstream(blocker) << "x";
    const GameRun run = run_game(work_, {"--headless", "--frames", "2", "--screenshot-every", "1",
                                     blocker.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("error:"), std::string::npos) << run.err;
}

} // namespace
