// Art sections: splitting the game art (165 entries, 157 textures) held in memory, and a whole
// load of it from the built-in disc.
#include "assets/async.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "assets/tazkFile.h"
#include "assets/vfile.h"
#include "content/disc_builder.h"
#include "kernel/jqMemHeap.h"
#include "platform/dvd/DvdDisc.h"
#include "platform/host/HostPaths.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/os/OSArena.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

// Both benchmarks call this, and the flag lets the set-up run once per process, so the second one
// finds the heaps and the engine already standing. The memory system and its heaps come first,
// then the engine, then the file layers.
void heaps() {
    static bool made = false;
    if (made) return;
    OSInit();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    // The kit makes the section's textures.
    RwEngineInit(nullptr, 0, 0x100000);
    RwEngineOpen(nullptr);
    RwEngineStart();
    tazkFileSystemInit();
    async_init();
    vfile_init();
    made = true;
}

void BM_ProcessGameArt(benchmark::State& state) {
    heaps();
    const content::manifest_member m{"gameart.sec", QX_KIND_SECTION,
                                     {content::recipe_kind::game_art, 1, 0, 0, 0}};
    const content::bytes bytes = content::build_member(m);
    section_table_entry ste{};
    // The built member is copied into the section heap at 128-byte alignment before the timing
    // starts, so neither building nor copying it counts.
    u8* buffer = static_cast<u8*>(_jqMemMalloc(section_heap, static_cast<u32>(bytes.size()), jqMEM_ALIGN_128));
    std::memcpy(buffer, bytes.data(), bytes.size());
    for (auto _ : state) {
        ste = {};
        benchmark::DoNotOptimize(process_section_buffer(&ste, buffer, static_cast<u32>(bytes.size())));
        // The next iteration processes the same bytes, so the entry drops its pointer before the
        // unload; the buffer is freed once, after the loop.
        ste.buffer = nullptr;
        unload_section_at_tbl_entry(&ste);
    }
    _jqMemFree(buffer);
}
BENCHMARK(BM_ProcessGameArt);

void BM_LoadGameArtFromDisc(benchmark::State& state) {
    heaps();
    const std::string disc = host::executable_dir() + "/../disc"; // bench/ lies beside the disc
    dvd::disc_set_root(disc);
    init_art_sections();
    for (auto _ : state) {
        load_ssf(ssf_dir_gameart);
        load_section(0, &sec_gameart);
        // A load that fails would be timed as a very quick one, so the entry count is checked each
        // time. The break is needed because SkipWithError does not leave the loop by itself.
        if (section_slots[0].ste.count != 165) {
            state.SkipWithError("the game art did not load");
            break;
        }
        unload_section(0);
    }
    unload_current_ssf();
}
BENCHMARK(BM_LoadGameArtFromDisc);

} // namespace
