// Setting up the fighter's model from its section in memory (the stream model read in place,
// and its packed reflection model), against a bare copy of the same bytes; BM_SetUpAgainstCopy
// times both in the same rounds and reports their ratio.
#include "support/fighters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

struct fixture {
    section_table_entry ste{};
    bool ok = false;
};

fixture& setup() {
    static fixture f;
    static bool made = false;
    if (made) return f;
    made = true;
    f.ok = benchkit::start_heaps() && benchkit::start_fighter_kit() &&
           benchkit::load_fighter_section(f.ste);
    return f;
}

u32 entry_bytes(const section_table_entry& ste, u32 row) {
    const u32 end = row + 1 < ste.count ? ste.directory[row + 1].offset : ste.length;
    return end - ste.directory[row].offset;
}

void BM_FighterModelSetUp(benchmark::State& state) {
    fixture& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighter section");
        return;
    }
    const u32 row = static_cast<u32>(state.range(0));
    for (auto _ : state) {
        RpClump* c = build_model_clump(&f.ste, row);
        if (!c) {
            state.SkipWithError("the model did not load");
            break;
        }
        benchmark::DoNotOptimize(c);
        RpClumpDestroy(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * entry_bytes(f.ste, row));
}
BENCHMARK(BM_FighterModelSetUp)->Arg(1)->Arg(2)->UseRealTime();

void BM_CopyOfTheModelBytes(benchmark::State& state) {
    fixture& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighter section");
        return;
    }
    const u32 row = static_cast<u32>(state.range(0));
    const u32 n = entry_bytes(f.ste, row);
    std::vector<u8> to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), f.ste.buffer + f.ste.directory[row].offset, n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_CopyOfTheModelBytes)->Arg(1)->Arg(2)->UseRealTime();

// Both in one loop, each timed on its own in real time, so that the machine's load at the
// moment falls on both alike: counters copy_ns and setup_ns per round, ratio = setup / copy.
void BM_SetUpAgainstCopy(benchmark::State& state) {
    fixture& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighter section");
        return;
    }
    const u32 row = static_cast<u32>(state.range(0));
    const u32 n = entry_bytes(f.ste, row);
    std::vector<u8> to(n);
    using clock = std::chrono::steady_clock;
    clock::duration copy{}, set_up{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        std::memcpy(to.data(), f.ste.buffer + f.ste.directory[row].offset, n);
        benchmark::ClobberMemory();
        const auto t1 = clock::now();
        RpClump* c = build_model_clump(&f.ste, row);
        if (!c) {
            state.SkipWithError("the model did not load");
            break;
        }
        benchmark::DoNotOptimize(c);
        RpClumpDestroy(c);
        const auto t2 = clock::now();
        copy += t1 - t0;
        set_up += t2 - t1;
    }
    const double rounds = double(state.iterations() ? state.iterations() : 1);
    const double copy_ns = std::chrono::duration<double, std::nano>(copy).count() / rounds;
    const double setup_ns = std::chrono::duration<double, std::nano>(set_up).count() / rounds;
    state.counters["copy_ns"] = copy_ns;
    state.counters["setup_ns"] = setup_ns;
    state.counters["ratio"] = copy_ns > 0 ? setup_ns / copy_ns : 0;
}
BENCHMARK(BM_SetUpAgainstCopy)->Arg(1)->Arg(2)->UseRealTime();

} // namespace
