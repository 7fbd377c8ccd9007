// One frame of the sound library: vorqTick with 32 sounds, each running a program with a pair of
// voices and a ramp of its volume, plus one ramp of the system's duck values (goal: under 1% of
// the 16.7 ms frame, within 3x the baseline). The baseline makes the same kit calls for the same
// 64 voices in a plain loop: the check and the volume, pan and pitch controllers of each.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "content/sample_group_writer.h"
#include "kernel/qx_mem.h"
#include "platform/audio/AudioOut.h"
#include "platform/os/OSTime.h"
#include "platform/soundkit/SndFX.h"
#include "platform/soundkit/SndGroup.h"
#include "sound/vorqBank.h"
#include "sound/vorqBankFile.h"
#include "sound/vorqMusyX.h"
#include "support/heaps.h"

namespace {

constexpr u32 kSounds = 32;
constexpr OSTime kField = OS_TIMER_CLOCK / 60;

constexpr vorqEvent event(u16 kind, u16 index, u32 time, u32 param = 0, u32 value2 = 0, u8 vol = 127) {
    return vorqEvent{kind, index, vol, 63, 8192, param, time, 0, value2};
}
// Both voices of the pair, a fade and a wait longer than any run of the benchmark (11 days);
// sound 0 also ramps the duck values.
constexpr vorqEvent kProgram[4] = {event(1, 0, 0), event(2, 0, 0, 0, 1000000000, 0),
                                   event(7, 0, 1000000000), event(7, 0, 0)};
constexpr vorqEvent kDucking[4] = {event(1, 0, 0), event(2, 0, 0, 0, 1000000000, 0),
                                   event(2, 0, 0, VORQ_EV_RAMP_DUCK, 1000000000, 0), event(7, 0, 1000000000)};
const vorqSoundEntry kEntries[2] = {{kProgram, 3, 0}, {kDucking, 4, 0}};
constexpr s16 kMap[2] = {0, 1};
constexpr vorqSample kSample = {VORQ_SAMPLE_PAIR, 10, 11};

struct Library {
    vorqSystem* msi = nullptr;
    vorqBank* bank = nullptr;
    content::sample_group group;
    Library() {
        static bool heaps = benchkit::start_heaps();
        (void)heaps;
        audio::host_use_device(false);
        OSClockSetManual(OSSecondsToTicks(10));
        msi = vorqInit(nullptr, nullptr);
        std::vector<s16> tone(32000);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = s16(9000 * std::sin(2 * M_PI * double(i) / 73));
        group = content::write_sample_group(7, {{tone, 32000, false, true}}, {{10, 0}, {11, 0}});
        sndPushGroup(group.project.data(), 7, group.samples.data(), group.directory.data(),
                     group.pool.data());
        bank = static_cast<vorqBank*>(vorqHeapAlloc(VORQTAZK_HEAP, sizeof(vorqBank), "vorqBank"));
        *bank = vorqBank{};
        bank->system = msi;
        bank->numberCount = 2;
        bank->entryMap = kMap;
        bank->entryCount = 2;
        bank->entries = kEntries;
        bank->samples = &kSample;
        bank->sampleCount = 1;
        msi->banks = bank;
    }
    ~Library() {
        vorqStopAll(msi);
        msi->banks = nullptr;
        quibHeapFree(bank);
        sndPopGroup();
        vorqUnInit(msi);
        audio::host_shutdown();
        OSClockUseReal();
    }
};

void BM_VorqTick32Sounds(benchmark::State& state) {
    Library lib;
    for (u32 i = 0; i < kSounds; ++i)
        vorqBankPlayVol(lib.bank, i == 0 ? 1 : 0, -1, 1, 0, 1.0f);
    for (auto _ : state) {
        OSClockAdvance(kField);
        vorqTick();
    }
    state.counters["voices"] = double(sndFXActiveVoices());
    state.counters["share_of_frame"] = benchmark::Counter(
        double(state.iterations()) / 60.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VorqTick32Sounds);

void BM_Baseline64VoicesPlainLoop(benchmark::State& state) {
    Library lib;
    std::vector<SND_VOICEID> voices;
    for (u32 i = 0; i < 2 * kSounds; ++i)
        voices.push_back(sndFXStartEx(u16(10 + i % 2), 127, 63, 0));
    u8 vol = 127;
    for (auto _ : state) {
        OSClockAdvance(kField);
        vol = vol ? u8(vol - 1) : 127;
        for (SND_VOICEID v : voices)
            if (sndFXCheck(v) != SND_ID_ERROR) {
                sndFXCtrl(v, SND_CTRL_VOLUME, vol);
                sndFXCtrl(v, SND_CTRL_PAN, 63);
                sndFXCtrl14(v, SND_CTRL_PITCHBEND, 8192);
            }
    }
    state.counters["voices"] = double(sndFXActiveVoices());
    state.counters["share_of_frame"] = benchmark::Counter(
        double(state.iterations()) / 60.0,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline64VoicesPlainLoop);

} // namespace
