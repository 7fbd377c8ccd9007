// The sound kit's mixing: 65 voices for one second of 48 kHz stereo, as a share of that second
// (goal: under 5%). The baseline adds the same 65 sounds, already at the output rate, with one
// gain each and nothing else: the least any mixer must do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "content/sample_group_writer.h"
#include "platform/audio/AI.h"
#include "platform/audio/AR.h"
#include "platform/audio/ARQ.h"
#include "platform/audio/AudioOut.h"
#include "platform/soundkit/SndFX.h"
#include "platform/soundkit/SndGroup.h"
#include "platform/soundkit/SoundKit.h"

namespace {

// One second at the 48 kHz output rate, so an iteration's time in seconds is also its share of
// real time.
constexpr u32 kFrames = 48000;
constexpr int kVoices = 65;

// A sine of peak 9000 whose period is counted in samples, so its pitch depends on the playing
// rate: 73 samples at 32000 Hz is about 438 Hz.
std::vector<s16> tone(u32 n, double period) {
    std::vector<s16> v(n);
    for (u32 i = 0; i < n; ++i)
        v[i] = s16(std::lround(9000 * std::sin(2 * M_PI * i / period)));
    return v;
}

void BM_Mix65Voices(benchmark::State& state) {
    static u32 stack[2];
    ARInit(stack, 2);
    ARQInit();
    AIInit(nullptr);
    sndInit(65, 0, 65, 1, 1, 0);
    // Four looping sounds at the rates banks use; half of them DSP-ADPCM on the disc.
    const content::sample_group g =
        content::write_sample_group(1,
                                    {{tone(32000, 73), 32000, true, true},
                                     {tone(22050, 51), 22050, false, true},
                                     {tone(48000, 97), 48000, true, true},
                                     {tone(16000, 31), 16000, false, true}},
                                    {{1, 0}, {2, 1}, {3, 2}, {4, 3}});
    sndPushGroup(g.project.data(), 1, g.samples.data(), g.directory.data(), g.pool.data());
    // The effect ids 1 to 4 of the group are started in turn until all voices are in use.
    for (int i = 0; i < kVoices; ++i) {
        const SND_VOICEID v = sndFXStartEx(u16(1 + i % 4), 100, u8(i * 2 % 128), 0);
        // The bend runs from 6656 for the first voice to 9664 for the last, around the 14-bit
        // centre of 8192, so the voices play at many different rates.
        sndFXCtrl14(v, SND_CTRL_PITCHBEND, u16(8192 - 1536 + (i * 47) % 3072));
        sndFXCtrl(v, SND_CTRL_VOLUME, u8(40 + i));
    }
    std::vector<s16> out(size_t(kFrames) * 2);
    // Each iteration pulls the following second from the same voices; the sounds loop, so they do
    // not run out as the count of iterations grows.
    for (auto _ : state) {
        audio::capture_pull(kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // The inverted rate is seconds per iteration: 30 ms of work for one second of sound shows as
    // 0.03.
    state.counters["share_of_second"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Read before sndQuit, so that the report shows how many voices were still sounding at the
    // end.
    state.counters["voices"] = double(sndFXActiveVoices());
    sndQuit();
    audio::host_shutdown();
}
BENCHMARK(BM_Mix65Voices)->Unit(benchmark::kMillisecond);

void BM_Baseline65Sums(benchmark::State& state) {
    std::vector<std::vector<s16>> sounds;
    for (int i = 0; i < kVoices; ++i)
        sounds.push_back(tone(kFrames, 40 + i));
    std::vector<f32> mix(size_t(kFrames) * 2);
    std::vector<s16> out(size_t(kFrames) * 2);
    for (auto _ : state) {
        // The sums below add to the buffer, so the last iteration's second must be cleared first.
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int v = 0; v < kVoices; ++v) {
            const s16* s = sounds[v].data();
            // The two gains always sum to 1: 0.5 and 0.5 for the first sound, 0.564 and 0.436 for
            // the last.
            const f32 gl = 0.5f + v * 0.001f, gr = 0.5f - v * 0.001f;
            for (u32 f = 0; f < kFrames; ++f) {
                mix[2 * f] += s[f] * gl;
                mix[2 * f + 1] += s[f] * gr;
            }
        }
        for (size_t i = 0; i < mix.size(); ++i) {
            // With these gains the left sum could reach about 311,000, far beyond 16 bits, so it
            // is clamped before the narrowing, which would otherwise wrap.
            const long x = std::lrint(mix[i]);
            out[i] = s16(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["share_of_second"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline65Sums)->Unit(benchmark::kMillisecond);

} // namespace
