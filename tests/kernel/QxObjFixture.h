/*
 * Each test gets its state built in layers: the heaps and kernel lists come first, then globals
 * that an earlier test may have left set are cleared, and last the kit is initialised, given its
 * plug-ins, opened and started. Tests then build clumps or whole objects on the two textures made
 * here. TearDown walks back the other way, with the heaps wiped last.
 */
#pragma once
// Game objects on a running 3D kit: the game's heaps, the scheduler, the kit started with the
// game's plug-ins, and a small clump built in code.
#include "tests/support/GameHeaps.h"
#include "tests/kernel/MiniClump.h"
#include "kernel/jqMemHeap.h"
#include "kernel/main.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "platform/host/HostVideo.h"
#include "platform/kit3d/RwCamera.h"
#include "platform/kit3d/RwEngine.h"
#include "platform/os/OSArena.h"
#include "render/display.h"
#include "render/light.h"
#include "render/qx_plugins.h"
#include "render/qx_transl.h"
#include "stage/cam.h"

#include <gtest/gtest.h>

namespace qxtest {

class QxObjTest : public ::testing::Test {
  protected:
    // A derived fixture returns true here to have SetUp open the headless video before anything
    // else.
    virtual bool NeedsVideo() const { return false; }

    void SetUp() override {
        if (NeedsVideo()) {
            // Opened once per process: the static keeps the result, so later tests only check it
            // again.
            static const bool open = host::video_open({.headless = true});
            ASSERT_TRUE(open);
        }
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        master_clean_up_list = nullptr;
        delayed_free_list = nullptr;
        obj_game_speed = 1.0f;
        f_render_all_atomics = 0;
        fgnd_qxobj_list = particle_qxobj_list = bone_hierarchy_qxobj_list = nullptr;
        for (light_qxlist& l : light_qxlists) {
            *l.list = nullptr;
            l.state = LIGHTS_UNDETERMINED;
        }
        Camera = nullptr;
        camera_obj = nullptr;
        qxitem_clear(&camera_item);
        World = nullptr;
        init_transl_system();

        // RenderWare takes plug-ins only between init and open, since they fix the size of each
        // object's extra data.
        ASSERT_TRUE(RwEngineInit(setup_memory_functions(), 0, 0x200000));
        ASSERT_TRUE(RpClumpQxobjPluginAttach());
        ASSERT_TRUE(RpAtomicQxsobjPluginAttach());
        ASSERT_TRUE(RpMaterialQxmaterialPluginAttach());
        ASSERT_TRUE(RwEngineOpen(nullptr));
        ASSERT_TRUE(RwEngineStart());
        skin_tex_ = RwTextureCreate(nullptr);
        RwTextureSetName(skin_tex_, "Skin");
        cloth_tex_ = RwTextureCreate(nullptr);
        RwTextureSetName(cloth_tex_, "Cloth");
    }

    void TearDown() override {
        // Processes and listed objects go while the kit still runs, because destroying them may
        // call into it.
        destroy_all_qxprocs();
        init_qxproc();
        destroy_qxptrs(master_clean_up_list);
        master_clean_up_list = nullptr;
        RwTextureDestroy(skin_tex_);
        RwTextureDestroy(cloth_tex_);
        RwEngineStop();
        RwEngineClose();
        RwEngineTerm();
        game_speed = 1.0f;
        jqMemSystemResetForTest();
    }

    MiniClump MakeMiniClump() { return make_mini_clump(skin_tex_, cloth_tex_); }

    // The mini clump as a game object (its clump's plug-in leading back to it).
    qxobj* MakeObject(u32 oid, MiniClump* out = nullptr) {
        MiniClump m = MakeMiniClump();
        // The plug-in's link is set only when an object came back; the clump is handed out either
        // way.
        qxobj* obj = get_qxobj(oid, m.clump);
        if (obj) QXOBJDATA(m.clump)->obj = obj;
        if (out) *out = m;
        return obj;
    }

    static u32 BlocksInUse(_jqMemHeap* h) {
        _jqMemHeapInfo i{};
        jqMemHeapGetInfo(h, &i);
        return i.blocksInUse;
    }

    static void RunTicks(s32 n) {
        for (s32 i = 0; i < n; ++i)
            qxproc_dispatch();
    }

    RwTexture* skin_tex_ = nullptr;
    RwTexture* cloth_tex_ = nullptr;
};

} // namespace qxtest
