#pragma once
// Cloth on small skeletons built in code: a root with a one-unit body segment above it and a
// two-bone cloth chain hanging below it, or the built-in disc's fighter skeleton.
#include "content/fighter_models.h"
#include "rig/cloth.h"
#include "rig/cloth_setups.h"
#include "rig/plyr.h"
#include "tests/rig/RigFixture.h"

#include <cmath>

namespace clothtest {

using rigtest::tree_bone;

inline void expect_v3(const RwV3d& v, RwV3d e, f32 tol, const char* what = "") {
    EXPECT_NEAR(v.x, e.x, tol) << what;
    EXPECT_NEAR(v.y, e.y, tol) << what;
    EXPECT_NEAR(v.z, e.z, tol) << what;
}
inline f32 dist(const RwV3d& a, const RwV3d& b) {
    const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}
inline bool finite(const RwV3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The disc fighter's skeleton as a tree; cloth bones beyond `cloth` are left out.
inline std::vector<tree_bone> fighter_tree(s32 cloth = 36) {
    const auto& sk = content::fighter_skeleton();
    std::vector<tree_bone> t;
    for (const auto& b : sk) {
        if (b.id > 0x2000 + cloth) continue;
        t.push_back(
            {b.id, b.parent < 0 ? 0 : sk[size_t(b.parent)].id, {b.bind[0], b.bind[1], b.bind[2]}});
    }
    return t;
}

class ClothTest : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        cloth_qxobj_list = nullptr;
        set_game_speed(1.0f);
    }
    void TearDown() override {
        plyr_obj = nullptr;
        set_game_speed(1.0f);
        RigTest::TearDown();
    }

    // Bones: 0 root 0x1000 at (0 1 0); 1 body 0x1001 at (0 2 0); 2 cloth 0x2001 at (0 0.5 0);
    // 3 cloth 0x2002 at (0 0.2 0) below it.
    qxobj* MakeChain() {
        static const s32 list[] = {0x1000, 0x1001, 0x2001, 0x2002, 0};
        const std::vector<tree_bone> t = {{0x1000, 0, {0, 1, 0}},
                                          {0x1001, 0x1000, {0, 2, 0}},
                                          {0x2001, 0x1000, {0, 0.5f, 0}},
                                          {0x2002, 0x2001, {0, 0.2f, 0}}};
        return MakeFrom(t, list);
    }
    qxobj* MakeFrom(const std::vector<tree_bone>& t, const s32* list) {
        qxobj* o = MakeObject(rigtest::nodes_of(t));
        EXPECT_EQ(build_bones_tbl(o, list), 1);
        o->bones[0].offset = o->bones[0].bind_pos;
        update_bone_hierarchy(o);
        return o;
    }
    // The cloth array, and world matrices for the bones it keeps current.
    static void Start(qxobj* o) {
        start_cloth_bones(o);
        update_bone_hierarchy(o);
    }
    // One tick of the bones and the cloth.
    static void Tick(qxobj* o) {
        ++exec_tick_ctr;
        update_bone_hierarchy(o);
        qxobj_update_cloth(o);
    }
    static cloth_bone_row Row(u32 tag, f32 p0, f32 p1, f32 p2, f32 p3 = 0, f32 p4 = 0, f32 p7 = 0) {
        return {tag, {p0, p1, p2, p3, p4, 0, 0, p7}, 0};
    }
};

} // namespace clothtest
