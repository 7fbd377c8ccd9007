#pragma once
// A small arena model standing in for bgnd_obj: one atomic per piece, each on a frame of its own
// at the piece's point and carrying the piece's id, so the breakables find, move and hide them.
#include "ZypFixture.h"

#include "effects/zyp_breakables.h"
#include "fight/collision.h"
#include "kernel/qx_sobj.h"
#include "tests/kernel/MiniClump.h"

#include <initializer_list>

struct fixture_piece {
    u32 id;
    RwV3d at;
    bool hidden;
};

class BreakablesTest : public ZypTest {
  protected:
    void TearDown() override {
        bgnd_obj = nullptr;
        ZypTest::TearDown();
    }
    void build(std::initializer_list<fixture_piece> pieces) {
        RpClump* clump = RpClumpCreate();
        RpClumpSetFrame(clump, RwFrameCreate());
        for (const fixture_piece& p : pieces) {
            RpAtomic* a = qxtest::add_atomic(clump, qxtest::make_quad(-0.2f, -0.2f, 0.2f, 0.2f), p.id);
            RwFrameGetMatrix(RpAtomicGetFrame(a))->pos = p.at;
            if (p.hidden) hide_atomic(a);
        }
        qxobj* o = get_qxobj(0x4001, clump);
        ASSERT_NE(o, nullptr);
        objects_.push_back({});
        qxitem_set(&objects_.back(), &o->header);
        insert_fgnd_qxobj(o);
        obj_create_sobjs(o);
        bgnd_obj = o;
        // One danger zone per breakable, all enabled.
        number_of_danger_zones = 4;
        for (s32 i = 0; i < 4; ++i) background_danger_zones[i] = {};
    }
    // The tomb's four statues and the lair's four columns, as the arenas lay them out.
    void build_tomb_and_lair() {
        build({{50, {-6, 0, -6}, true},   {51, {-6, 0.15f, -6}, true}, {52, {-6, 2.18f, -6}, true},
               {55, {-6, 0, -6}, false},  {60, {6, 0, -6}, true},      {61, {6, 0.15f, -6}, true},
               {62, {6, 2.18f, -6}, true}, {65, {6, 0, -6}, false},    {70, {-6, 0, 6}, true},
               {71, {-6, 0.15f, 6}, true}, {72, {-6, 2.18f, 6}, true}, {75, {-6, 0, 6}, false},
               {80, {6, 0, 6}, true},     {81, {6, 0.15f, 6}, true},   {82, {6, 2.18f, 6}, true},
               {85, {6, 0, 6}, false},    {37, {4, 0, -4}, false},     {38, {-4, 0, -4}, false},
               {39, {-4, 0, 4}, false},   {40, {4, 0, 4}, false},      {41, {4, 3.84f, -4}, false},
               {42, {-4, 3.84f, -4}, false}, {43, {-4, 3.84f, 4}, false}, {44, {4, 3.84f, 4}, false},
               {45, {4, 4.1f, -4}, false}, {46, {-4, 4.1f, -4}, false}, {47, {-4, 4.1f, 4}, false},
               {48, {4, 4.1f, 4}, false}});
    }
    static qxsobj* piece(u32 id) { return obj_find_sobj_by_id(bgnd_obj, id); }
    static bool drawn(u32 id) { return drawn_bgnd_piece(id) != nullptr; }
    static breakable_pdata* data_of(u32 pid) {
        qxproc* p = find_qxproc_pid(pid);
        return p ? reinterpret_cast<breakable_pdata*>(pdata_of_proc(p)) : nullptr;
    }
    // Ticks until no process of the kinds is left (at most limit); the count, -1 past the limit.
    static s32 run_out(std::initializer_list<u32> pids, s32 limit = 3000) {
        for (s32 t = 0; t <= limit; ++t) {
            bool any = false;
            for (u32 pid : pids) any = any || find_qxproc_pid(pid);
            if (!any) return t;
            tick();
        }
        return -1;
    }
};
