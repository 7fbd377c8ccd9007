#pragma once
// Game objects on a running 3D kit: the game's heaps, the scheduler, the kit started with the
// game's plug-ins, and a small clump built in code.
//
// The clump has three atomics in this order:
//   0: part 1, material "skin"  (id 0, texture "Skin"), a red quad right of the origin
//   1: part 2, material "cloth" (id 5, texture "Cloth"), a green quad below the origin
//   2: part 2, translucent, material "glass" (id 5), a blue half-transparent quad above it
// Each quad lies in the plane z = 0 and has both windings, so culling never hides it; each
// atomic hangs on a frame of its own below the clump's frame.
#include "tests/support/GameHeaps.h"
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

struct MiniClump {
    RpClump* clump;
    RpAtomic* atomic[3];
    RpMaterial* skin;
    RpMaterial* cloth;
    RpMaterial* glass;
};

inline RpMaterial* add_material(RpGeometry* g, RwRGBA colour, u32 word, RwTexture* texture) {
    RpMaterial* m = RpMaterialCreate();
    RpMaterialSetColor(m, &colour);
    QXMATERIALDATA(m)->word = word;
    // As the art sections do: the section owns the texture, the material only points at it.
    m->texture = texture;
    _rpMaterialListAppendMaterial(&g->matList, m);
    RpMaterialDestroy(m);
    return g->matList.materials[g->matList.numMaterials - 1];
}

// A rectangle in z = 0, both windings, one material; lit, modulated by the material colour.
inline RpGeometry* make_quad(RwReal x0, RwReal y0, RwReal x1, RwReal y1) {
    RpGeometry* g = RpGeometryCreate(4, 4,
                                     rpGEOMETRYPOSITIONS | rpGEOMETRYNORMALS | rpGEOMETRYLIGHT |
                                         rpGEOMETRYMODULATEMATERIALCOLOR);
    RpMorphTarget& t = g->morphTarget[0];
    const RwV3d p[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) {
        t.verts[i] = p[i];
        t.normals[i] = {0, 0, -1};
    }
    const RwUInt16 tris[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 2, 1}, {0, 3, 2}};
    for (int i = 0; i < 4; ++i)
        g->triangles[i] = {{tris[i][0], tris[i][1], tris[i][2]}, 0};
    return g;
}

inline RpAtomic* add_atomic(RpClump* clump, RpGeometry* g, u32 word) {
    RwSphere s;
    RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &s);
    RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
    RpGeometryUnlock(g);
    RpAtomic* a = RpAtomicCreate();
    RpAtomicSetGeometry(a, g, 0);
    RpGeometryDestroy(g);
    // Each atomic on a frame of its own below the clump's, as models have them.
    RwFrame* f = RwFrameCreate();
    RwFrameAddChild(RpClumpGetFrame(clump), f);
    RpAtomicSetFrame(a, f);
    RpClumpAddAtomic(clump, a);
    QXSOBJDATA(a)->word = word;
    return a;
}

class QxObjTest : public ::testing::Test {
  protected:
    virtual bool NeedsVideo() const { return false; }

    void SetUp() override {
        if (NeedsVideo()) {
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

    MiniClump MakeMiniClump() {
        MiniClump m{};
        m.clump = RpClumpCreate();
        RpClumpSetFrame(m.clump, RwFrameCreate());
        RpGeometry* g = make_quad(0.3f, -0.5f, 1.3f, 0.5f);
        m.skin = add_material(g, {220, 30, 30, 255}, 0, skin_tex_);
        m.atomic[0] = add_atomic(m.clump, g, 1);
        g = make_quad(-0.3f, -1.6f, 0.3f, -1.0f);
        m.cloth = add_material(g, {30, 220, 30, 255}, 5, cloth_tex_);
        m.atomic[1] = add_atomic(m.clump, g, 2);
        g = make_quad(-0.3f, 1.0f, 0.3f, 1.6f);
        m.glass = add_material(g, {30, 30, 220, 128}, 5, nullptr);
        m.atomic[2] = add_atomic(m.clump, g, QX_ATOMIC_TRANSLUCENT | 2);
        return m;
    }

    // The mini clump as a game object (its clump's plug-in leading back to it).
    qxobj* MakeObject(u32 oid, MiniClump* out = nullptr) {
        MiniClump m = MakeMiniClump();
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
