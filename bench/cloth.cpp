// One tick of the cloth process over two fighters with 36 simulated cloth bones each (the
// built disc's fighter model with the robe set-up: 7 cylinders, extra points, offsets), the
// figures swaying so that the cloth keeps moving, against the 16.7 ms of a 60 Hz frame:
// counter frame_share is the tick's share of the frame (the goal: below 0.02).
#include "assets/gcinstance.h"
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "platform/host/HostPaths.h"
#include "platform/kit3d/RpMatFX.h"
#include "platform/kit3d/RpSkin.h"
#include "platform/os/OSArena.h"
#include "render/qx_plugins.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/cloth.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

struct fighters {
    section_table_entry ste{};
    qxobj* obj[2] = {};
    bool ok = false;
};

fighters& setup() {
    static fighters f;
    static bool made = false;
    if (made) return f;
    made = true;
    OSInit();
    jqMemSystemCreate(jqMemSystemGetAvailSize(), nullptr);
    jqMemHeapInit();
    renew_global_instance_ctr();
    init_free_qxptrs();
    init_qxproc();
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
    if (process_section_buffer(&f.ste, f.ste.buffer, f.ste.length) != 1) return f;
    bone_hierarchy_qxobj_list = nullptr;
    cloth_qxobj_list = nullptr;
    for (qxobj*& o : f.obj) {
        RpClump* c = build_model_clump(&f.ste, 1);
        o = c ? get_qxobj(0x1001, c) : nullptr;
        if (!o || !build_bones_tbl(o, human_face10_bones) || o->num_bones != 94) return f;
        o->bones[0].offset = o->bones[0].bind_pos;
        // Every bone turned a little, as an animation leaves them.
        for (s32 i = 0; i < o->num_bones; ++i) {
            const f32 a = 0.01f * f32(i);
            o->bones[i].q_anim = {std::sin(a), 0.0f, std::sin(0.5f * a), 1.0f};
            const RtQuat& q = o->bones[i].q_anim;
            const f32 k = 1.0f / std::sqrt(q.x * q.x + q.z * q.z + 1.0f);
            o->bones[i].q_anim = {q.x * k, 0.0f, q.z * k, k};
        }
        update_bone_hierarchy(o);
        start_cloth_bones(o);
        update_bone_hierarchy(o);
        if (o->num_cloth_bones != 36) return f;
        // The set-up with the most colliders on 35 strands, and the 36th bone.
        plyr_obj = o;
        start_yrvankazdel_bones();
        const cloth_bone_row last = {36, {0.0f, 0.3f, 0.4f, 0.1f, 0.4f, 0.0f, 0.0f, 0.39f}, 0};
        cloth_bones_init_by_tbl(o, &last, 1);
        plyr_obj = nullptr;
    }
    f.ok = true;
    return f;
}

void BM_ClothTickTwoFighters(benchmark::State& state) {
    fighters& f = setup();
    if (!f.ok) {
        state.SkipWithError("no fighters");
        return;
    }
    using clock = std::chrono::steady_clock;
    clock::duration spent{};
    s32 tick = 0;
    for (auto _ : state) {
        const f32 x = 0.05f * std::sin(0.2f * f32(tick++));
        for (qxobj* o : f.obj) {
            o->pos.x = x;
            RwFrameGetMatrix(o->frame)->pos.x = x;
        }
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(p_cloth());
        spent += clock::now() - t0;
    }
    const double ns =
        std::chrono::duration<double, std::nano>(spent).count() / double(state.iterations());
    state.counters["tick_ns"] = ns;
    state.counters["frame_share"] = ns / 16.7e6;
}
BENCHMARK(BM_ClothTickTwoFighters)->UseRealTime();

} // namespace
