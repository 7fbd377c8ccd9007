#pragma once
// A started sound kit on the capture back end, as the game starts it: audio memory with a
// two-block stack, the request queue, the interface, then the kit with 65 voices. Volumes are
// set to full so that levels read directly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/sample_group_writer.h"
#include "platform/audio/AI.h"
#include "platform/audio/AR.h"
#include "platform/audio/ARQ.h"
#include "platform/audio/AudioOut.h"
#include "platform/soundkit/SndFX.h"
#include "platform/soundkit/SndGroup.h"
#include "platform/soundkit/SndStream.h"
#include "platform/soundkit/SoundKit.h"

namespace kittest {

inline void start_platform() {
    static u32 stack[2];
    ARInit(stack, 2);
    ARQInit();
    AIInit(nullptr);
}

class KitFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        audio::host_shutdown();
        audio::host_use_device(false);
        start_platform();
        ASSERT_EQ(sndInit(65, 0, 65, 1, 1, 0), 0);
        sndVolume(127, 0, SND_VOLGROUP_EFFECTS);
        sndVolume(127, 0, SND_VOLGROUP_STREAMS);
        sndMasterVolume(127, 0, 1, 1);
    }
    void TearDown() override {
        sndQuit();
        audio::host_shutdown();
    }

    // Pushes a group and keeps its blocks alive for the test.
    void push(u16 id, const std::vector<content::group_sample>& samples,
              const std::vector<content::group_effect>& effects) {
        groups_.push_back(content::write_sample_group(id, samples, effects));
        const content::sample_group& g = groups_.back();
        ASSERT_TRUE(sndPushGroup(g.project.data(), id, g.samples.data(), g.directory.data(),
                                 g.pool.data()));
    }

    static std::vector<s16> pull(u32 frames) {
        std::vector<s16> out(size_t(frames) * 2);
        audio::capture_pull(frames, out.data());
        return out;
    }

    std::vector<content::sample_group> groups_;
};

inline std::vector<s16> sine(u32 count, double period, double amplitude, double phase = 0.0) {
    std::vector<s16> v(count);
    for (u32 i = 0; i < count; ++i)
        v[i] = static_cast<s16>(std::lround(amplitude * std::sin(2 * M_PI * i / period + phase)));
    return v;
}

// Root mean square of one channel (0 left, 1 right) of interleaved frames.
inline double rms(const std::vector<s16>& frames, int channel, size_t first = 0) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = first * 2 + channel; i < frames.size(); i += 2, ++n)
        sum += double(frames[i]) * frames[i];
    return n ? std::sqrt(sum / double(n)) : 0.0;
}

// Rising zero crossings of one channel per second at `rate`.
inline double frequency(const std::vector<s16>& frames, int channel, u32 rate) {
    int crossings = 0;
    for (size_t i = 2 + channel; i < frames.size(); i += 2)
        crossings += frames[i - 2] < 0 && frames[i] >= 0;
    return crossings * double(rate) / double(frames.size() / 2);
}

} // namespace kittest
