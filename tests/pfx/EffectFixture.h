#pragma once
// Effect records run by the kernel's real process walk: the game's heaps and lists, the 3D kit for
// frame objects, and the engine's reports collected. tick() is one main-loop pass.
#include "kernel/jqMemHeap.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/compile.h"
#include "pfx/emitter.h"
#include "pfx/qx_particle.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bones.h"
#include "tests/pfx/PfxFixture.h"
#include "tests/support/GameHeaps.h"
#include "tests/support/GameKit.h"

#include <cstring>

inline u32 heap_blocks_in_use(_jqMemHeap* h) {
    _jqMemHeapInfo i{};
    jqMemHeapGetInfo(h, &i);
    return i.blocksInUse;
}

class EffectTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        master_clean_up_list = nullptr; // its nodes went back to the pool
        bone_hierarchy_qxobj_list = nullptr;
        ASSERT_TRUE(start_game_kit(setup_memory_functions()));
        start_obj_proc();
        pfx_reports().clear();
        _pfx_config.halt = [](const char* m, pfx_config*) { pfx_reports().emplace_back(m); };
        crt_srand(1);
    }
    void TearDown() override {
        destroy_qxptrs(pfx_render_list);
        pfx_render_list = nullptr;
        destroy_qxptrs(pfx_clone_render_list);
        pfx_clone_render_list = nullptr;
        destroy_qxptrs(particle_qxobj_list);
        particle_qxobj_list = nullptr;
        for (qxitem& i : objects_) // their frames must leave the kit before it stops
            if (qxhdr* o = qxitem_get(&i)) qxhdr_destroy(o);
        objects_.clear();
        destroy_all_qxprocs();
        init_qxproc();
        purge_delayed_mem_frees();
        stop_game_kit();
        _pfx_config.halt = nullptr;
        game_speed = 1.0f;
        jqMemSystemResetForTest();
        master_clean_up_list = nullptr; // its nodes went back to the pool, as at SetUp
    }
    static void tick(s32 n = 1) {
        for (s32 i = 0; i < n; ++i) {
            qxproc_dispatch();
            do_delayed_mem_frees();
            ++exec_tick_ctr;
        }
    }
    static bool reported(const std::string& m) {
        return std::find(pfx_reports().begin(), pfx_reports().end(), m) != pfx_reports().end();
    }
    static bool listed(const pfx* e) {
        for (qxptr* n = first_qxptr(&pfx_render_list); n; n = next_qxptr(n))
            if (n->object == &e->header) return true;
        return false;
    }
    static bool alive(const qxitem& i) { return qxitem_get(&i) != nullptr; }
    // A frame-only object at a point, moved by hand.
    qxobj* frame_object(RwV3d at = {0, 0, 0}) {
        qxobj* o = get_qxobj_frame(0x2001, nullptr);
        if (o) {
            objects_.push_back({});
            qxitem_set(&objects_.back(), &o->header);
            RwFrameGetMatrix(o->frame)->pos = at;
            RwFrameUpdateObjects(o->frame);
        }
        return o;
    }
    // An object with n bones whose world matrices the test sets (identity at first).
    qxobj* boned_object(s32 n) {
        qxobj* o = frame_object();
        o->bones = static_cast<qxbone*>(get_mem(u32(sizeof(qxbone)) * u32(n)));
        std::memset(static_cast<void*>(o->bones), 0, sizeof(qxbone) * size_t(n));
        o->num_bones = n;
        for (s32 i = 0; i < n; ++i) {
            qxbone& b = o->bones[i];
            b.world.right = {1, 0, 0};
            b.world.up = {0, 1, 0};
            b.world.at = {0, 0, 1};
        }
        return o;
    }
    static f32* field(pfx* e, u32 id, s32 i, s32 frame = -2) {
        return pfx_f32_at(pfx_get_field(&e->instance, frame, id),
                          pfx_get_struct_size(&e->instance, id), i);
    }
    std::vector<qxitem> objects_;
};

// A routine that keeps its effect and counts its runs.
inline s32 g_runs = 0;
inline f32 counting_run() {
    ++g_runs;
    return pfx_generic_run();
}
