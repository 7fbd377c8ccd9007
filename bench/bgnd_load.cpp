// Loading an arena (section read and split, model, collision data, lights) against reading the
// same section's bytes plainly from the disc folder, for the drum arena, the sea temple and the
// ship (arenas 4, 11 and 23).
#include "assets/async.h"
#include "assets/gcinstance.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "assets/tazkFile.h"
#include "assets/vfile.h"
#include "bench/support/heaps.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/kit3d/RwEngine.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "stage/bgnd.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kDisc = host::executable_dir() + "/../disc"; // bench/ lies beside the disc

void start() {
    static bool made = false;
    if (made) return;
    benchkit::start_heaps();
    benchkit::start_object_tables();
    RwEngineInit(setup_memory_functions(), 0, 0x200000);
    RpSkinPluginAttach();
    RpHAnimPluginAttach();
    RpMatFXPluginAttach();
    RpClumpQxobjPluginAttach();
    RpAtomicQxsobjPluginAttach();
    RpMaterialQxmaterialPluginAttach();
    RpClumpPackedModelPluginAttach();
    RwEngineOpen(nullptr);
    RwEngineStart();
    tazkFileSystemInit();
    async_init();
    vfile_init();
    dvd::disc_set_root(kDisc);
    init_art_sections();
    create_empty_world();
    made = true;
}

// What the screen change tears down of an arena: its objects, lights and processes.
void tear_down() {
    destroy_qxptrs(fgnd_qxobj_list);
    fgnd_qxobj_list = nullptr;
    destroy_qxptrs(master_clean_up_list);
    master_clean_up_list = nullptr;
    for (const light_qxlist& l : light_qxlists) discard_list(l.list);
    destroy_all_qxprocs();
    purge_delayed_mem_frees();
    bgnd_obj = nullptr;
}

void BM_LoadBackground(benchmark::State& state) {
    start();
    const s32 n = static_cast<s32>(state.range(0));
    for (auto _ : state) {
        unload_section(BGND_SECTION_SLOT);
        load_background(n);
        if (!bgnd_obj) {
            state.SkipWithError("the arena did not load");
            break;
        }
        state.PauseTiming();
        tear_down();
        state.ResumeTiming();
    }
    unload_section(BGND_SECTION_SLOT);
    unload_current_ssf();
}
BENCHMARK(BM_LoadBackground)->Arg(4)->Arg(11)->Arg(23)->Unit(benchmark::kMicrosecond);

// The baseline: the section's bytes read from its container file with the C++ library.
void BM_PlainSectionRead(benchmark::State& state) {
    const qx_file_info* record = bgnd_table[state.range(0)].section;
    const ssf_dir_entry* dir = record->home;
    const ssf_dir_entry* row = dir + 1;
    while (row->info && row->info != record) ++row;
    const std::string path = kDisc + "/artgc/" + dir[0].info->name;
    std::vector<char> buffer(row->size);
    for (auto _ : state) {
        std::ifstream f(path, std::ios::binary);
        f.seekg(row->offset);
        f.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (!f) {
            state.SkipWithError("the section could not be read");
            break;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * row->size);
}
BENCHMARK(BM_PlainSectionRead)->Arg(4)->Arg(11)->Arg(23)->Unit(benchmark::kMicrosecond);

} // namespace
