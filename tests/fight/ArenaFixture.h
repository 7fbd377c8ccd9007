#pragma once
// Two stand-in fighters for the collision and arena-bounds code: game objects with a 26-bone
// table whose world matrices a test places by hand (identity rotations; every collision bone
// at the fighter's position plus a small offset of its own, so the limb chains have length),
// fighter records, and the arena reset to a circle of 10.7 without obstacles.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "kernel/qx_math.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "tests/kernel/QxObjFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace arenatest {

inline constexpr s32 kBones = 26;

struct stand_in {
    qxobj* obj = nullptr;
    std::unique_ptr<qxbone[]> bones;
    std::unique_ptr<qxpdata_plyr> record;
};

class ArenaTest : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        QxObjTest::SetUp();
        start_obj_proc();
        terminate_bgnd_collisions();
        arena_radius = 10.7f;
        for (player_collision_info& info : plyr_collision)
            info = {};
        p1_life = p2_life = 1.0f;
        Make(&f1_, 0x1001, {-1.0f, 0.0f, 0.0f});
        Make(&f2_, 0x1002, {1.0f, 0.0f, 0.0f});
        p1_obj = f1_.obj;
        p2_obj = f2_.obj;
        p1_pdata = f1_.record.get();
        p2_pdata = f2_.record.get();
        start_constrain_proc();
        destroy_qxprocs_pid(PID_CONSTRAIN); // tests step the pass themselves
    }

    void TearDown() override {
        terminate_bgnd_collisions();
        for (stand_in* f : {&f1_, &f2_}) {
            f->obj->bones = nullptr;
            f->obj->num_bones = 0;
        }
        for (player_collision_info& info : plyr_collision)
            info = {};
        p1_obj = p2_obj = plyr_obj = nullptr;
        p1_pdata = p2_pdata = plyr_pdata = nullptr;
        plyr_anim_pdata = nullptr;
        QxObjTest::TearDown();
    }

    static RwV3d BoneOffset(s32 i) { return {0.0f, 0.05f * f32(i), 0.02f * f32(i % 3)}; }

    void Make(stand_in* f, u32 oid, RwV3d pos) {
        f->obj = get_qxobj_frame(oid, nullptr);
        ASSERT_NE(f->obj, nullptr);
        f->obj->pos = pos;
        f->bones = std::make_unique<qxbone[]>(kBones);
        f->obj->bones = f->bones.get();
        f->obj->num_bones = kBones;
        f->record = std::make_unique<qxpdata_plyr>();
        f->record->fighter_id = 0;
        PlaceBones(f, pos);
    }

    // Every bone at pos plus its own offset, identity rotation.
    static void PlaceBones(stand_in* f, RwV3d pos) {
        for (s32 i = 0; i < kBones; ++i) {
            RwMatrix& m = f->bones[i].world;
            m.right = {1.0f, 0.0f, 0.0f};
            m.up = {0.0f, 1.0f, 0.0f};
            m.at = {0.0f, 0.0f, 1.0f};
            const RwV3d o = BoneOffset(i);
            m.pos = {pos.x + o.x, pos.y + o.y, pos.z + o.z};
        }
    }

    static void ShiftBones(stand_in* f, RwV3d d) {
        for (s32 i = 0; i < kBones; ++i) {
            RwV3d& p = f->bones[i].world.pos;
            p = {p.x + d.x, p.y + d.y, p.z + d.z};
        }
    }

    // The active-fighter context of player n (1 or 2).
    void Become(s32 n) {
        plyr_pdata = n == 1 ? p1_pdata : p2_pdata;
        plyr_obj = n == 1 ? p1_obj : p2_obj;
        plyr_anim_pdata = nullptr;
    }

    stand_in f1_, f2_;
};

} // namespace arenatest
