/*
 * Drives the audio interface with the real sound kit on top and checks where its mixed frames go.
 * The kit registers a mixing handler when it starts, and the frames are then pulled by a direct
 * capture, by the video retraces when no device is open, or by an SDL device. The tests share one
 * host audio state, so each shuts it down before starting the kit and stops the kit when done. The
 * same tone is played throughout, which makes the levels and frame counts predictable.
 */
#include "platform/audio/AI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/audio/AudioOut.h"
#include "platform/os/InterruptLock.h"
#include "platform/os/OSFiber.h"
#include "platform/vi/VI.h"
#include "platform/vi/ViRetrace.h"
#include "tests/platform/soundkit/KitFixture.h"

namespace {

constexpr u16 kTone = 5;

// A 1 kHz tone that starts at its peak, so its first frame is never silent.
content::sample_group tone_group() {
    // A period of 48 frames at 48000 Hz is 1 kHz, and the phase of a quarter turn starts the sine
    // at its peak.
    content::group_sample tone{kittest::sine(4800, 48, 12000, M_PI / 2), 48000, false, true};
    return content::write_sample_group(1, {tone}, {{kTone, 0}});
}

// The volumes are raised to full so the level measured is that of the sample. An ASSERT here
// leaves only this helper, not the test that called it.
void start_kit(const content::sample_group& g) {
    kittest::start_platform();
    ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 0), 0);
    sndVolume(127, 0, SND_VOLGROUP_EFFECTS);
    sndMasterVolume(127, 0, 1, 1);
    ASSERT_TRUE(
        sndPushGroup(g.project.data(), 1, g.samples.data(), g.directory.data(), g.pool.data()));
}

void stop_kit() {
    sndQuit();
    audio::host_shutdown();
}

// The sound library's side: it wraps the kit's handler and calls it on a stack of its own.
AIDCallback g_kit_handler = nullptr;
// A stack for the handler, entered near its top because stacks grow downwards: 65532 bytes lie
// below the starting point.
std::vector<u8> g_stack(65536);
int g_wrapped = 0;
bool g_locked = true;
void wrapper() {
    // Sticky: a single call without the lock leaves it false for the rest of the run.
    g_locked = g_locked && os::interrupt_lock_held();
    ++g_wrapped;
    OSSwitchFiber(g_kit_handler, g_stack.data() + g_stack.size() - 4, u32(g_stack.size() - 4));
}

TEST(AI, ALaterCallbackGetsTheKitsHandlerToWrap) {
    audio::host_shutdown();
    const content::sample_group g = tone_group();
    start_kit(g);
    // Registering returns the handler it replaces, which is how the wrapper gets the kit's own to
    // call.
    g_kit_handler = AIRegisterDMACallback(wrapper);
    ASSERT_NE(g_kit_handler, nullptr) << "sndInit registered the kit's mixing handler";
    ASSERT_NE(sndFXStartEx(kTone, 127, 0, 0), SND_ID_ERROR);
    std::vector<s16> out(4800 * 2);
    audio::capture_pull(4800, out.data());
    // The handler runs once per block of 240 frames, so 4800 frames take 20 calls.
    EXPECT_EQ(g_wrapped, 4800 / 240);
    EXPECT_TRUE(g_locked) << "the interrupt runs holding the interrupt lock";
    // A sine's RMS is its peak over the square root of two, about 8485 here.
    EXPECT_NEAR(kittest::rms(out, 0), 12000 / M_SQRT2, 100);
    EXPECT_EQ(AIRegisterDMACallback(nullptr), wrapper);
    stop_kit();
}

TEST(AI, WithoutADeviceTheRetracesDriveTheMixing) {
    audio::host_shutdown();
    vi_test_reset();
    const content::sample_group g = tone_group();
    start_kit(g);
    EXPECT_FALSE(audio::device_open());
    EXPECT_EQ(AIGetDSPSampleRate(), audio::kCaptureRate);
    ASSERT_NE(sndFXStartEx(kTone, 127, 63, 0), SND_ID_ERROR);
    audio::capture_record(true);
    for (int i = 0; i < 3; ++i)
        VIWaitForRetrace();
    std::vector<s16> heard = audio::capture_take();
    // Three fields of 48000 / 60 = 800 frames, two samples to a frame. At PAL's 50 fields a second
    // it is 960.
    EXPECT_EQ(heard.size(), 3u * 800 * 2) << "one NTSC field is 800 frames at 48 kHz";
    EXPECT_GT(kittest::rms(heard, 0), 5000);
    GXRenderModeObj pal{};
    // The television format sits above the two low bits, which hold the scan mode.
    pal.viTVmode = VI_PAL << 2;
    VIConfigure(&pal);
    for (int i = 0; i < 5; ++i)
        VIWaitForRetrace();
    EXPECT_EQ(audio::capture_take().size(), 5u * 960 * 2) << "a PAL field is 960 frames";
    stop_kit();
    VIWaitForRetrace();
    EXPECT_TRUE(audio::capture_take().empty()) << "the retraces stop feeding a closed interface";
    vi_test_reset();
}

// The real device path, through SDL's disk driver: the file it writes holds what the capture
// mixes, frame for frame, from the first frame of the tone on.
TEST(AI, TheDevicePathMixesWhatTheCaptureMixes) {
    // The process id in the name keeps test runs side by side from writing the same file.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("audio_disk_" + std::to_string(getpid()) + ".raw");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied now, because the setenv below can invalidate the pointer getenv returned.
    const std::string old_driver = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    audio::host_shutdown();
    audio::host_use_device(true);
    const content::sample_group g = tone_group();
    start_kit(g);
    // Kept for later: the asserts wait until the kit is stopped and the environment restored, so a
    // failure cannot leak the disk driver into other tests.
    const bool opened = audio::device_open();
    const u32 rate = AIGetDSPSampleRate();
    if (opened) {
        EXPECT_NE(sndFXStartEx(kTone, 127, 20, 0), SND_ID_ERROR);
        // The device pulls in real time, and 400 ms leaves ample room for the 100 ms compared
        // below.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    stop_kit();
    audio::host_use_device(false);
    if (old_driver.empty())
        unsetenv("SDL_AUDIODRIVER");
    else
        setenv("SDL_AUDIODRIVER", old_driver.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(opened) << "SDL's disk audio driver did not open";
    ASSERT_EQ(rate, 48000u);

    std::vector<s16> disk(std::filesystem::file_size(file) / sizeof(s16));
    {
        std::ifstream again(file, std::ios::binary);
        again.read(reinterpret_cast<char*>(disk.data()), std::streamsize(disk.size() * 2));
    }
    std::filesystem::remove(file);
    size_t onset = 0;
    // Steps by whole stereo frames over the silence before the tone, so left and right stay lined
    // up.
    while (onset + 1 < disk.size() && disk[onset] == 0 && disk[onset + 1] == 0)
        onset += 2;
    // Makes sure 9600 samples follow the onset, which keeps the comparison inside the file.
    ASSERT_LT(onset + 2 * 4800, disk.size()) << "the tone is in the file";

    start_kit(g);
    ASSERT_NE(sndFXStartEx(kTone, 127, 20, 0), SND_ID_ERROR);
    std::vector<s16> captured(4800 * 2);
    audio::capture_pull(4800, captured.data());
    stop_kit();
    for (size_t i = 0; i < captured.size(); ++i)
        ASSERT_EQ(disk[onset + i], captured[i]) << "sample " << i;
    EXPECT_NEAR(kittest::frequency(captured, 0, 48000), 1000, 3);
    EXPECT_GT(kittest::rms(captured, 0), kittest::rms(captured, 1)) << "panned left";
}

} // namespace
