#pragma once
// Game objects with a skeleton built in code: the game's heaps and object lists, the 3D kit with
// the game's plug-ins, and a clump whose frame below the clump's carries a hierarchy, with one
// skinned atomic whose skin-to-bone matrices are translations by minus the bind positions.
#include "kernel/main.h"
#include "kernel/qx_mem.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RpAtomic.h"
#include "platform/kit3d/RpClump.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/kit3d/RpHAnim.h"
#include "platform/kit3d/RpSkin.h"
#include "render/qx_plugins.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "tests/support/GameHeaps.h"
#include "tests/support/GameKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace rigtest {

struct node {
    s32 id;
    s32 flags; // push 2, pop 1
    RwV3d bind;
};

// A tree by parent ids (0: the root), children in the order given.
struct tree_bone {
    s32 id;
    s32 parent;
    RwV3d bind;
};

// The depth-first node list of a tree: push on a node that a later sibling follows, pop on a leaf.
inline void depth_first(const std::vector<tree_bone>& t, s32 id, std::vector<node>& out) {
    const tree_bone* me = nullptr;
    for (const tree_bone& b : t)
        if (b.id == id) me = &b;
    out.push_back({id, 0, me->bind});
    const size_t at = out.size() - 1;
    bool leaf = true;
    for (const tree_bone& b : t)
        if (b.parent == id && b.id != id) {
            leaf = false;
            depth_first(t, b.id, out);
        }
    if (leaf) out[at].flags |= rpHANIMPOPPARENTMATRIX;
    bool later = false, seen = false;
    for (const tree_bone& b : t) {
        if (b.id == id)
            seen = true;
        else if (seen && b.parent == me->parent && me->parent != 0)
            later = true;
    }
    if (later) out[at].flags |= rpHANIMPUSHPARENTMATRIX;
}
inline std::vector<node> nodes_of(const std::vector<tree_bone>& t) {
    std::vector<node> out;
    depth_first(t, t.front().id, out);
    return out;
}

inline RwMatrix translation(RwReal x, RwReal y, RwReal z) {
    RwMatrix m{};
    m.right = {1, 0, 0};
    m.up = {0, 1, 0};
    m.at = {0, 0, 1};
    m.pos = {x, y, z};
    m.flags = rwMATRIXTYPEORTHONORMAL;
    return m;
}

class RigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(start_game_heaps());
        start_kernel_lists();
        master_clean_up_list = nullptr;
        bone_hierarchy_qxobj_list = fgnd_qxobj_list = nullptr;
        ASSERT_TRUE(start_game_kit(setup_memory_functions()));
    }
    void TearDown() override {
        for (qxitem& i : objs_)
            if (qxhdr* o = qxitem_get(&i)) destroy_qxobj(reinterpret_cast<qxobj*>(o));
        destroy_all_qxprocs();
        init_qxproc();
        stop_game_kit();
        game_speed = 1.0f;
        jqMemSystemResetForTest();
    }

    // A clump: its frame, a child frame with the hierarchy, an atomic on that frame whose skin
    // has one matrix per node (through a used-bone map in reverse order when mapped).
    static RpClump* MakeClump(const std::vector<node>& nodes, bool skinned = true,
                              bool mapped = false) {
        RpClump* c = RpClumpCreate();
        RwFrame* top = RwFrameCreate();
        RpClumpSetFrame(c, top);
        RwFrame* hf = RwFrameCreate();
        RwFrameAddChild(top, hf);
        std::vector<RwInt32> ids;
        std::vector<RwUInt32> flags;
        for (const node& n : nodes) {
            ids.push_back(n.id);
            flags.push_back(RwUInt32(n.flags));
        }
        RpHAnimHierarchy* h = RpHAnimHierarchyCreate(RwInt32(nodes.size()), flags.data(),
                                                     ids.data(), 0, rpHANIMSTDKEYFRAMESIZE);
        EXPECT_NE(h, nullptr);
        // Models come with the bind pose in the matrices.
        for (size_t i = 0; i < nodes.size(); ++i)
            h->pMatrixArray[i] = translation(nodes[i].bind.x, nodes[i].bind.y, nodes[i].bind.z);
        RpHAnimFrameSetHierarchy(hf, h);
        if (!skinned) return c;

        RpGeometry* g = RpGeometryCreate(3, 1, rpGEOMETRYPOSITIONS);
        for (int i = 0; i < 3; ++i)
            g->morphTarget[0].verts[i] = {RwReal(i), RwReal(i & 1), 0};
        g->triangles[0] = {{0, 1, 2}, 0};
        RpMaterial* m = RpMaterialCreate();
        _rpMaterialListAppendMaterial(&g->matList, m);
        RpMaterialDestroy(m);
        RwSphere s;
        RpMorphTargetCalcBoundingSphere(&g->morphTarget[0], &s);
        RpMorphTargetSetBoundingSphere(&g->morphTarget[0], &s);
        RpGeometryUnlock(g);
        RpSkin* skin = _rpSkinPoolAlloc();
        const RwUInt32 n = RwUInt32(nodes.size());
        RwMatrix* stb = _rpSkinAllocateBones(skin, n, mapped);
        for (RwUInt32 p = 0; p < n; ++p) {
            const RwUInt32 node_index = mapped ? n - 1 - p : p;
            if (mapped) skin->boneMap[p] = node_index;
            const RwV3d& b = nodes[node_index].bind;
            stb[p] = translation(-b.x, -b.y, -b.z);
        }
        const RwUInt32 idx[3] = {0, 0, 0};
        const RwMatrixWeights w[3] = {{1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
        _rpSkinSetVertexData(skin, 3, idx, w, nullptr, nullptr, TRUE);
        EXPECT_NE(RpSkinGeometrySetSkin(g, skin), nullptr);
        RpAtomic* a = RpAtomicCreate();
        RpAtomicSetGeometry(a, g, 0);
        RpGeometryDestroy(g);
        RpAtomicSetFrame(a, hf);
        RpClumpAddAtomic(c, a);
        return c;
    }

    qxobj* MakeObject(const std::vector<node>& nodes, bool skinned = true, bool mapped = false) {
        RpClump* c = MakeClump(nodes, skinned, mapped);
        qxobj* o = get_qxobj(0x1001, c);
        EXPECT_NE(o, nullptr);
        QXOBJDATA(c)->obj = o;
        objs_.push_back({});
        qxitem_set(&objs_.back(), &o->header);
        return o;
    }

    static RpHAnimHierarchy* HierarchyOf(qxobj* o) {
        RpHAnimHierarchy* h = nullptr;
        RwFrameForAllChildren(RpClumpGetFrame(o->clump[0]), get_child_frame_hierarchy, &h);
        return h;
    }

    std::vector<qxitem> objs_; // destroyed at the end unless dead by then
};

} // namespace rigtest
