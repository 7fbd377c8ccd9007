#pragma once
// The fighter benchmarks' start-up: the 3D kit with the plugins a fighter's model reads, the
// built disc's fighter section, two posed fighters, and the tick's share of a frame.
#include "assets/gcinstance.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/qx_mem.h"
#include "platform/host/HostPaths.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "render/qx_plugins.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "heaps.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace benchkit {

// The kit with every plugin a fighter's model reads.
inline bool start_fighter_kit() {
    return RwEngineInit(setup_memory_functions(), 0, 0x200000) && RpSkinPluginAttach() &&
           RpHAnimPluginAttach() && RpMatFXPluginAttach() && RpClumpQxobjPluginAttach() &&
           RpAtomicQxsobjPluginAttach() && RpMaterialQxmaterialPluginAttach() &&
           RpClumpPackedModelPluginAttach() && RwEngineOpen(nullptr) && RwEngineStart();
}

// A file of the built disc, whole (empty when it is not there).
inline std::vector<char> read_disc_file(const char* path) {
    std::ifstream in(host::executable_dir() + "/../disc/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The section a row of a disc file names, copied to the section heap and set up in place.
inline bool load_section(section_table_entry& ste, const std::vector<char>& file,
                         const ssf_dir_entry& row) {
    if (file.size() < row.offset + row.size) return false;
    ste.length = ste.size = row.size;
    ste.buffer = static_cast<u8*>(_jqMemMalloc(section_heap, ste.size, jqMEM_ALIGN_128));
    std::memcpy(ste.buffer, file.data() + row.offset, row.size);
    return process_section_buffer(&ste, ste.buffer, ste.length) == 1;
}

// The fighter's model section (the file's first member) from the built disc.
inline bool load_fighter_section(section_table_entry& ste) {
    const ssf_dir_entry* d = qx_catalogue_find_directory("wedrix.ssf");
    return d && load_section(ste, read_disc_file("artgc/wedrix.ssf"), d[1]);
}

// A game object of the fighter's model with its 94 bones; null when any step fails.
inline qxobj* fighter_object(section_table_entry& ste) {
    RpClump* c = build_model_clump(&ste, 1);
    qxobj* o = c ? get_qxobj(0x1001, c) : nullptr;
    return o && build_bones_tbl(o, human_face10_bones) && o->num_bones == 94 ? o : nullptr;
}

// Every bone turned a little, as an animation leaves them.
inline void turn_bones(qxobj* o) {
    o->bones[0].offset = o->bones[0].bind_pos;
    for (s32 i = 0; i < o->num_bones; ++i) {
        const f32 a = 0.01f * f32(i);
        o->bones[i].q_anim = {std::sin(a), 0.0f, std::sin(0.5f * a), 1.0f};
        const RtQuat& q = o->bones[i].q_anim;
        const f32 k = 1.0f / std::sqrt(q.x * q.x + q.z * q.z + 1.0f);
        o->bones[i].q_anim = {q.x * k, 0.0f, q.z * k, k};
    }
}

struct PosedFighters {
    section_table_entry ste{};
    qxobj* obj[2] = {};
    bool ok = false;
};

// Two fighters of the disc's model, posed away from their bind pose, each then made ready by
// `ready` (false when it could not be); made on the first call. Null, with the benchmark
// skipped, when any step failed.
inline PosedFighters* posed_fighters(benchmark::State& state, bool (*ready)(qxobj*)) {
    static PosedFighters f;
    static bool made = false;
    if (!made) {
        made = true;
        f.ok = [&] {
            if (!start_heaps()) return false;
            start_object_tables();
            if (!start_fighter_kit() || !load_fighter_section(f.ste)) return false;
            bone_hierarchy_qxobj_list = nullptr;
            cloth_qxobj_list = nullptr;
            for (qxobj*& o : f.obj) {
                o = fighter_object(f.ste);
                if (!o) return false;
                turn_bones(o);
                if (!ready(o)) return false;
            }
            return true;
        }();
    }
    if (f.ok) return &f;
    state.SkipWithError("no fighters");
    return nullptr;
}

// Times `tick` alone in each iteration, after the untimed `before`; returns the time it took.
template <typename Before, typename Tick>
std::chrono::steady_clock::duration time_ticks(benchmark::State& state, Before&& before,
                                               Tick&& tick) {
    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    for (auto _ : state) {
        before();
        const auto t0 = clock::now();
        tick();
        spent += clock::now() - t0;
    }
    return spent;
}

// Counters tick_ns and frame_share (of the 16.7 ms of a 60 Hz frame) from the time spent.
inline void report_frame_share(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    const double ns =
        std::chrono::duration<double, std::nano>(spent).count() / double(state.iterations());
    state.counters["tick_ns"] = ns;
    state.counters["frame_share"] = ns / 16.7e6;
}

} // namespace benchkit
