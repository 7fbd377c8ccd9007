// One frame of controller input with two busy players in the fight: the scan, the press
// processes of the frame's new presses, and the walk that runs them into their handlers.
#include <benchmark/benchmark.h>

#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/switch.h"
#include "platform/os/OSArena.h"
#include "platform/pad/PadHost.h"

#include <string>

namespace {

// Both players press a new button every other frame, the script repeating after 1000 frames.
std::string busy_script(int frames) {
    static const char* kButtons[] = {"A", "-", "B+LEFT", "-", "X+UP", "-", "Y+DOWN", "-"};
    std::string text;
    for (int f = 0; f < frames; ++f)
        for (int port = 0; port < 2; ++port)
            text += std::to_string(f) + " " + std::to_string(port) + " " +
                    kButtons[(f + 2 * port) % 8] + " " + std::to_string(f % 200 - 100) +
                    " 0 0 0\n";
    return text;
}

void BM_InputFrameTwoPlayers(benchmark::State& state) {
    OSInit();
    jqMemSystemResetForTest();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    renew_global_instance_ctr();
    init_free_qxptrs();
    init_qxproc();
    const std::string text = busy_script(1000);
    game_state = 5;
    p1_state = p2_state = 3;
    s64 frames = 0;
    for (auto _ : state) {
        if (frames % 1000 == 0) {
            state.PauseTiming();
            pad_test_reset();
            pad_test_set_script(text);
            init_controller();
            state.ResumeTiming();
        }
        ++exec_tick_ctr;
        scan_switches();
        unstack_switches();
        qxproc_dispatch();
        ++frames;
    }
    destroy_all_qxprocs();
    pad_test_reset();
    jqMemSystemResetForTest();
}
BENCHMARK(BM_InputFrameTwoPlayers);

} // namespace
