// Setting up the fighter's model from its section in memory (the stream model read in place,
// and its packed reflection model), against a bare copy of the same bytes; BM_SetUpAgainstCopy
// times both in the same rounds and reports their ratio.
#include "assets/gcinstance.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "platform/host/HostPaths.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/os/OSArena.h"
#include "render/qx_plugins.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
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
    OSInit();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    if (!RwEngineInit(setup_memory_functions(), 0, 0x200000) || !RpSkinPluginAttach() ||
        !RpHAnimPluginAttach() || !RpMatFXPluginAttach() || !RpClumpQxobjPluginAttach() ||
        !RpAtomicQxsobjPluginAttach() || !RpMaterialQxmaterialPluginAttach() ||
        !RpClumpPackedModelPluginAttach() || !RwEngineOpen(nullptr) || !RwEngineStart())
        return f;
    const ssf_dir_entry* d = qx_catalogue_find_directory("wedrix.ssf");
    std::ifstream in(host::executable_dir() + "/../disc/artgc/wedrix.ssf", std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (!d || file.size() < d[1].offset + d[1].size) return f;
    f.ste.length = f.ste.size = d[1].size;
    f.ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, f.ste.size, jqMEM_ALIGN_128));
    std::memcpy(f.ste.buffer, file.data() + d[1].offset, d[1].size);
    f.ok = process_section_buffer(&f.ste, f.ste.buffer, f.ste.length) == 1;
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
