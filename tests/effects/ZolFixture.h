#pragma once
// Fighter effect family members on hand-placed fighters run by the kernel's process walk: two
// fighter-like objects with 40 bones each, the players' objects and records kept round a test,
// and views of a particle's position and colour.
#include "ZypFixture.h"

#include "effects/zol.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "tests/effects/FloorSplats.h"

class ZolTest : public ZypTest {
  protected:
    void SetUp() override {
        ZypTest::SetUp();
        saved_p1_ = p1_obj, saved_p2_ = p2_obj, saved_his_ = his_obj;
        saved_r1_ = p1_pdata, saved_r2_ = p2_pdata;
        p1_pdata = p2_pdata = nullptr; // no records unless a test gives them
        current_bgnd = -1;
        game_speed = 1.0f;
    }
    void TearDown() override {
        record_sounds(false);
        game_speed = 1.0f;
        p1_obj = saved_p1_, p2_obj = saved_p2_, his_obj = saved_his_;
        p1_pdata = saved_r1_, p2_pdata = saved_r2_;
        ZypTest::TearDown();
    }
    // A fighter-like object at the origin: 40 bones, the id of player n.
    qxobj* fighter(s32 n) {
        qxobj* o = boned_object(40);
        for (s32 b = 0; b < 40; ++b)
            o->bones[b].objmat = &node_[n - 1][b]; // a bone in the hierarchy
        o->oid = n == 1 ? 0x1001 : 0x1002;
        (n == 1 ? p1_obj : p2_obj) = o;
        return o;
    }
    static RwV3d pos(pfx* e, s32 i) {
        const f32* p = field(e, PFXRF_POSITION, i);
        return {p[0], p[1], p[2]};
    }
    // Ticks until no process of the id is left, at most max; true when it went.
    static bool run_until_gone(u32 pid, s32 max) {
        for (s32 t = 0; t < max && zol_find(pid); ++t)
            tick();
        return !zol_find(pid);
    }
    static u8* rgba(pfx* e, s32 i) { return reinterpret_cast<u8*>(field(e, PFXRF_COLOR, i)); }
    RwMatrix node_[2][40] = {};
    qxobj *saved_p1_ = nullptr, *saved_p2_ = nullptr, *saved_his_ = nullptr;
    qxpdata_plyr *saved_r1_ = nullptr, *saved_r2_ = nullptr;
};
