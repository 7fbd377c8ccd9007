// Controller reads: one PADRead per frame from an input script, and loading a long script.
#include "platform/pad/InputScript.h"
#include "platform/pad/PAD.h"
#include "platform/pad/PadHost.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// An hour of two busy players: both ports change every frame.
std::string busy_script(int frames) {
    static const char* kButtons[] = {"-", "A", "B+LEFT", "X+UP", "START", "L+R", "Y+DOWN"};
    std::string text;
    for (int f = 0; f < frames; ++f) {
        for (int port = 0; port < 2; ++port) {
            // Each frame gives one line per port, and port 1 holds the buttons port 0 will hold a
            // frame later. Frame 0 gives "0 0 - -100 0 0 0" and "0 1 A -100 0 0 0"; the first
            // number after the buttons climbs from -100 to 99, then starts over.
            text += std::to_string(f) + " " + std::to_string(port) + " " +
                    kButtons[(f + port) % 7] + " " + std::to_string(f % 200 - 100) + " 0 0 0\n";
        }
    }
    return text;
}

void BM_ParseScript(benchmark::State& state) {
    const std::string text = busy_script(int(state.range(0)));
    std::vector<pad::ScriptLine> lines;
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(pad::parse_input_script(text, "bench", &lines, &error));
    }
    // An item is a script line, two per frame: 216,000 frames count as 432,000 items a pass.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_ParseScript)->Arg(216000);

void BM_ReadScripted(benchmark::State& state) {
    pad_test_reset();
    const int frames = 216000;
    const std::string text = busy_script(frames);
    pad_test_set_script(text);
    PADInit();
    PADStatus s[PAD_MAX_CONTROLLERS];
    int n = 0;
    for (auto _ : state) {
        // On every 216,000th iteration the script is set again before the read, with the clock
        // stopped so that loading it does not count as read time.
        if (++n == frames) {
            state.PauseTiming();
            pad_test_set_script(text);
            n = 0;
            state.ResumeTiming();
        }
        PADRead(s);
        benchmark::DoNotOptimize(s);
    }
    pad_test_reset();
}
BENCHMARK(BM_ReadScripted);

} // namespace
