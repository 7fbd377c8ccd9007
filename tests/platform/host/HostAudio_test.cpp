/*
 * Opens the headless audio device with a counting callback and checks its format, that it keeps
 * pulling samples, and that it stops on close. The callback can run on another thread, so it
 * reports through atomics that the test polls. The Pull object must outlive the open device.
 */
#include "platform/host/HostAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

struct Pull {
    std::atomic<int> calls{0};
    std::atomic<int> last_frames{0};
};

void fill(void* user, s16* samples, int frames) {
    auto* pull = static_cast<Pull*>(user);
    for (int i = 0; i < 2 * frames; ++i) samples[i] = static_cast<s16>(i); // touches the whole buffer
    // Stored before the call count goes up, so a test that has seen the call also sees its frame
    // count.
    pull->last_frames = frames;
    ++pull->calls;
}

// Polls for up to ten seconds, so a device that never calls back fails the test instead of hanging
// it.
bool wait_for_calls(const Pull& pull, int n) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pull.calls < n && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pull.calls >= n;
}

TEST(HostAudio, HeadlessDevicePullsStereoS16) {
    Pull pull;
    host::AudioFormat format;
    ASSERT_TRUE(host::audio_open(true, fill, &pull, &format));
    EXPECT_TRUE(host::audio_is_open());
    EXPECT_EQ(format.rate, host::kAudioPreferredRate);
    EXPECT_EQ(format.channels, 2);
    EXPECT_GT(format.frames, 0);
    ASSERT_TRUE(wait_for_calls(pull, 2));
    EXPECT_EQ(pull.last_frames, format.frames);
    host::audio_close();
    EXPECT_FALSE(host::audio_is_open());
    const int after_close = pull.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(pull.calls, after_close) << "no callback after close";
}

TEST(HostAudio, ReopensAndPlaysSilenceWithoutCallback) {
    // No callback and no format pointer: both may be left out.
    ASSERT_TRUE(host::audio_open(true, nullptr, nullptr));
    host::audio_close();
    Pull pull;
    ASSERT_TRUE(host::audio_open(true, fill, &pull));
    EXPECT_TRUE(wait_for_calls(pull, 1));
    host::audio_close();
}

} // namespace
