// The costumes' cloth set-ups on the disc fighter's skeleton: the one given whole, the parts
// given of four others, the tables' shape, and every set-up running a swinging fight pose.
#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "rig/plyr_table.h"
#include "tests/rig/ClothFixture.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

using clothtest::ClothTest;
using clothtest::expect_v3;
using clothtest::fighter_tree;

// The set-up functions take no argument and reach their fighter through plyr_obj. A test therefore
// builds a fighter with Fighter, calls one set-up, and reads the result back from the object's
// cloth bones, its collider list and its force list. Each fighter is destroyed before the next one
// is built, so nothing one set-up made is counted for another.
class ClothSetup : public ClothTest {
  protected:
    // The disc fighter with its first `cloth` cloth bones, as the active fighter, cloth ready.
    qxobj* Fighter(s32 cloth, const s32* list) {
        // The number of cloth bones in the tree and the tag list are chosen together by the
        // caller: 36 with human_bones, 3 with alt_vezhrak_bones, 18 with uzgrath_bones. The object
        // must be built and started before a set-up runs, because the set-up configures cloth
        // bones that already exist.
        qxobj* o = MakeFrom(fighter_tree(cloth), list);
        Start(o);
        plyr_obj = o;
        return o;
    }
    // Half-spaces and cylinders share one list, so the vtable address tells them apart, and the
    // cast is made only after it matches. The result keeps the list's order, newest first, and the
    // index checks in the tests rely on that.
    template <class T> static std::vector<T*> Colliders(qxobj* o, const cloth_coll_vtbl& kind) {
        std::vector<T*> out;
        for (qxptr* n = first_qxptr(&o->cloth_colliders); n; n = next_qxptr(n))
            if (n->object->vtbl == &kind.base) out.push_back(reinterpret_cast<T*>(n->object));
        return out;
    }
    // State 1 marks a bone that a set-up has configured; bones it leaves alone stay at 0.
    static s32 Simulated(qxobj* o) {
        s32 n = 0;
        for (s32 i = 0; i < o->num_cloth_bones; ++i)
            n += o->cloth_bones[i].state == 1;
        return n;
    }
};

TEST_F(ClothSetup, VezhrakOnBothCostumesConfiguresClothBonesOneToThree) {
    struct Case {
        const char* costume;
        s32 cloth;
        const s32* list;
    } cases[] = {{"costume 1", 36, human_bones}, {"costume 2", 3, alt_vezhrak_bones}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.costume);
        qxobj* o = Fighter(c.cloth, c.list);
        ASSERT_EQ(o->num_cloth_bones, c.cloth);
        start_vezhrak_bones();
        EXPECT_EQ(Simulated(o), 3);
        for (s32 i = 0; i < o->num_cloth_bones; ++i) {
            const cloth_bone& cb = o->cloth_bones[i];
            // Cloth tags are 0x2000 plus a number, so the mask leaves the number the set-ups use:
            // 0x2003 gives 3.
            const u32 t = u32(cb.bone->tag) & 0xFFF;
            // Comparing with t <= 3 tests both directions: bones 1 to 3 must be configured, and on
            // the 36-bone costume bones 4 to 36 must be left untouched. The two checks below work
            // the same way.
            EXPECT_EQ(cb.state, t <= 3 ? 1 : 0) << t;
            EXPECT_EQ((cb.bone->flags & BONE_FROZEN) != 0, t <= 3) << t;
            EXPECT_EQ(cb.flags == CLOTH_OWN_FLOOR && cb.floor_height == 0.05f, t <= 3) << t;
        }
        cloth_bone* b2 = find_cloth_bone(o, 2);
        cloth_bone* b3 = find_cloth_bone(o, 3);
        EXPECT_NEAR(find_cloth_bone(o, 1)->anchor_pull, 0.49f, 1e-6f);
        EXPECT_NEAR(b3->give, 0.02f, 1e-7f);
        ASSERT_EQ(b2->num_extra_points, 2);
        expect_v3(b2->extra_points[1], {-0.08f, 0, 0}, 0);
        expect_v3(b3->extra_points[0], {0.12f, 0, 0}, 0);
        expect_v3(b2->coll_offset, {0, 0, 0.1f}, 0);
        expect_v3(b3->coll_offset, {0, 0, 0.1f}, 0);
        EXPECT_EQ(find_cloth_bone(o, 1)->num_extra_points, 0);
        // Four cylinders, newest first: bones 5, 4, 2, 1, each holding bones 2 then 3.
        const auto cyl = Colliders<cloth_coll>(o, vtbl_cloth_coll);
        ASSERT_EQ(cyl.size(), 4u);
        const s32 bones[] = {5, 4, 2, 1};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(cyl[i]->bone, &o->bones[bones[i]]);
            EXPECT_NEAR(cyl[i]->lower, -0.1f, 1e-7f);
            // inv_length is one over the distance to the parent, so its inverse is the bone's
            // length. The cylinder reaches 0.1 past both ends: a bone with inv_length 2.5 is 0.4
            // long and gets bounds -0.1 and 0.5.
            EXPECT_NEAR(cyl[i]->upper, 0.1f + 1.0f / o->bones[bones[i]].inv_length, 1e-5f);
            EXPECT_EQ(cyl[i]->point_test, cloth_coll_point_cyl_rel);
            ASSERT_EQ(cyl[i]->num_members, 2u);
            EXPECT_EQ(cyl[i]->members[0], b2);
            EXPECT_EQ(cyl[i]->members[1], b3);
        }
        EXPECT_EQ(o->cloth_forces, nullptr);
        destroy_qxobj(o);
    }
}

TEST_F(ClothSetup, TheGivenPartsOfFourOtherSetUps) {
    {
        SCOPED_TRACE("vamp_f");
        qxobj* o = Fighter(36, human_bones);
        start_vamp_f_bones();
        const auto planes = Colliders<cloth_coll_plane>(o, vtbl_cloth_coll_plane);
        ASSERT_EQ(planes.size(), 2u);
        // The second half-space (first on the list): its normal normalised.
        const f32 n = std::sqrt(0.64f + 1.0f);
        expect_v3(planes[0]->normal, {0, -0.8f / n, -1.0f / n}, 1e-6f);
        EXPECT_EQ(planes[0]->num_members, 7u);
        EXPECT_EQ(planes[1]->num_members, 5u);
        EXPECT_EQ(planes[1]->bone, &o->bones[9]);
        const auto cyl = Colliders<cloth_coll>(o, vtbl_cloth_coll);
        ASSERT_EQ(cyl.size(), 2u);
        // One cloth bone may belong to several colliders: bone 20 is the fourth member of both
        // cylinders.
        EXPECT_EQ(cyl[0]->members[3], find_cloth_bone(o, 20));
        EXPECT_EQ(cyl[1]->members[3], find_cloth_bone(o, 20));
        destroy_qxobj(o);
    }
    {
        SCOPED_TRACE("uzgrath");
        qxobj* o = Fighter(18, uzgrath_bones);
        start_uzgrath_bones();
        // 15 -> 16 -> 17 -> 18 -> 14: the last pair aims at each other.
        cloth_bone* b14 = find_cloth_bone(o, 14);
        cloth_bone* b18 = find_cloth_bone(o, 18);
        EXPECT_EQ(b14->aim, b18);
        EXPECT_EQ(b18->aim, b14);
        EXPECT_EQ(find_cloth_bone(o, 6)->aim, find_cloth_bone(o, 7));
        EXPECT_EQ(find_cloth_bone(o, 10)->aim, nullptr);
        // An aimed bone takes its rest direction from the bone it aims at, so the expected value
        // is the unit vector between the two bones' matrix positions.
        RwV3d want;
        uv_v3_to_v3(&want, &b14->bone->objmat->pos, &b18->bone->objmat->pos);
        expect_v3(b14->rest_dir, want, 1e-5f, "aimed rest direction");
        s32 springs = 0;
        for (qxptr* n = first_qxptr(&o->cloth_forces); n; n = next_qxptr(n))
            ++springs;
        EXPECT_EQ(springs, 3);
        // Floor heights are set per bone and may be negative. Bone 6 has no flags at all, so it
        // has no floor of its own.
        EXPECT_EQ(find_cloth_bone(o, 3)->floor_height, -0.05f);
        EXPECT_EQ(find_cloth_bone(o, 17)->floor_height, 0.03f);
        EXPECT_EQ(find_cloth_bone(o, 6)->flags, 0u);
        destroy_qxobj(o);
    }
    {
        SCOPED_TRACE("gozram");
        qxobj* o = Fighter(36, human_bones);
        start_gozram_bones();
        const auto cyl = Colliders<cloth_coll>(o, vtbl_cloth_coll);
        ASSERT_EQ(cyl.size(), 5u);
        for (const cloth_coll* c : cyl)
            EXPECT_EQ(c->point_test, cloth_coll_point_cyl_abs);
        // The fifth (first on the list) widened by 0.5 at both ends.
        EXPECT_NEAR(cyl[0]->lower, -0.71f, 1e-6f);
        EXPECT_EQ(Colliders<cloth_coll_plane>(o, vtbl_cloth_coll_plane).size(), 22u);
        destroy_qxobj(o);
    }
    {
        SCOPED_TRACE("fatman");
        qxobj* o = Fighter(36, human_bones);
        start_fatman_bones();
        const auto cyl = Colliders<cloth_coll>(o, vtbl_cloth_coll);
        ASSERT_EQ(cyl.size(), 9u);
        // The first four made (last on the list) keep points inside, from set lower bounds.
        const f32 lower[4] = {0.2f, 0.2f, 0.1f, 0.1f};
        for (size_t i = 0; i < 4; ++i) {
            // With nine cylinders this reads indices 5 to 8. Index 8 is the first one made, so the
            // lower array runs from the fourth made back to the first.
            const cloth_coll* c = cyl[cyl.size() - 4 + i];
            EXPECT_EQ(c->point_test, cloth_coll_point_cyl_inside);
            EXPECT_EQ(c->lower, lower[i]);
            EXPECT_EQ(c->num_members, 1u);
        }
        destroy_qxobj(o);
    }
}

TEST_F(ClothSetup, TablesHaveTheirShape) {
    s32 rows = 0;
    std::set<std::string> names;
    for (const cloth_setup_info& s : cloth_setups) {
        SCOPED_TRACE(s.name);
        names.insert(s.name);
        rows += s.rows;
        // A fresh set for each table: a tag may appear in several set-ups but only once within
        // one, and insert reports a repeat through its second value.
        std::set<u32> tags;
        for (s32 i = 0; i < s.rows; ++i) {
            const cloth_bone_row& r = s.table[i];
            EXPECT_TRUE(tags.insert(r.tag).second) << r.tag;
            EXPECT_GE(r.tag, 1u);
            // The range checks are written as comparisons that must hold, so a NaN fails them too.
            // The last three columns accept only the listed values, compared exactly.
            EXPECT_TRUE(r.p[0] >= 0 && r.p[0] <= 1.0f) << r.tag;
            EXPECT_TRUE(r.p[1] >= 0 && r.p[1] <= 0.85f) << r.tag;
            EXPECT_TRUE(r.p[2] >= -0.25f && r.p[2] <= 1.0f) << r.tag;
            EXPECT_TRUE(r.p[3] >= 0 && r.p[3] <= 0.3f) << r.tag;
            EXPECT_TRUE(r.p[4] >= 0 && r.p[4] <= 0.8f) << r.tag;
            EXPECT_TRUE(r.p[5] == 0 || r.p[5] == 0.05f || r.p[5] == 0.1f || r.p[5] == 0.3f);
            EXPECT_TRUE(r.p[6] == 0 || r.p[6] == 0.5f);
            EXPECT_TRUE(r.p[7] == 0 || r.p[7] == 0.39f);
            EXPECT_EQ(r.unused, 0u);
        }
    }
    // The total over all set-ups catches a row lost from or added to any table, even when every
    // remaining row is in range.
    EXPECT_EQ(rows, 661);
    EXPECT_EQ(names.size(), size_t(NUM_CLOTH_SETUPS));
    // Tags 1 to 10 and 21 to 26.
    const cloth_setup_info* alt_vamp = nullptr;
    // Found by name, so the check does not depend on the order of cloth_setups. The assertion
    // below stops the test before a null pointer is read.
    for (const cloth_setup_info& s : cloth_setups)
        if (std::string(s.name) == "start_alt_vamp_f_bones") alt_vamp = &s;
    ASSERT_NE(alt_vamp, nullptr);
    EXPECT_EQ(alt_vamp->table[9].tag, 10u);
    EXPECT_EQ(alt_vamp->table[10].tag, 21u);
    EXPECT_EQ(alt_vamp->table[15].tag, 26u);
}

// Only the static player table is read, so no fixture or fighter is needed. Fighters 8 and 15 use
// one set-up for both costumes, while 12 and 13 are listed for costume 0 alone.
TEST(ClothSetupHooks, CostumesWhoseStartHookIsTheirSetUp) {
    const struct {
        u32 fighter, costume;
        cloth_setup_fn setup;
    } cases[] = {{2, 0, start_yrvankazdel_bones},  {2, 1, start_alt_yrvankazdel_bones},
                 {4, 0, start_weskagholan_bones},  {4, 1, start_alt_weskagholan_bones},
                 {5, 0, start_blind_bones},        {5, 1, start_alt_blind_bones},
                 {8, 0, start_uzgrath_bones},      {8, 1, start_uzgrath_bones},
                 {12, 0, start_duskelvehra_bones}, {13, 0, start_gozram_bones},
                 {15, 0, start_seluvra_bones},     {15, 1, start_seluvra_bones},
                 {17, 0, start_vamp_f_bones},      {17, 1, start_alt_vamp_f_bones}};
    for (const auto& c : cases)
        EXPECT_EQ(plyr_table[c.fighter].costume[c.costume].start_hook, c.setup)
            << c.fighter << "/" << c.costume;
}

// Every set-up on the fighter with 36 cloth bones and on one with only 3, then a pose that
// swings the legs and turns the figure: every simulated bone stays finite, at its length from
// its parent within the give, and two runs give the same bits.
TEST_F(ClothSetup, EverySetUpRunsAFightPose) {
    auto run = [&](const cloth_setup_info& s, s32 cloth, const s32* list) {
        qxobj* o = Fighter(cloth, list);
        s.setup();
        std::set<u32> named;
        // A table may name bones this fighter lacks, and the set-up has to pass over them. A table
        // with tags 1 to 10 and 21 to 26 configures three bones on the fighter with 3 cloth bones
        // and all sixteen on the one with 36.
        for (s32 i = 0; i < s.rows; ++i)
            if (s.table[i].tag <= u32(cloth)) named.insert(s.table[i].tag);
        EXPECT_EQ(Simulated(o), s32(named.size()));
        std::vector<RwV3d> trace;
        RwMatrix* m = RwFrameGetMatrix(o->frame);
        for (s32 t = 0; t < 120; ++t) {
            // The angle swings between -0.6 and 0.6 radians. The quaternions below take half of it
            // and turn about x, with the sine negated for bone 6 so that it moves against bone 2.
            const f32 a = 0.6f * gxMathSin(0.15f * f32(t));
            o->bones[2].q_anim = {gxMathSin(0.5f * a), 0, 0, gxMathCos(0.5f * a)};
            o->bones[6].q_anim = {-gxMathSin(0.5f * a), 0, 0, gxMathCos(0.5f * a)};
            y_angle_to_RwMatrix(m, 0.02f * f32(t));
            // The position goes into both the frame's matrix and the object so that the two agree.
            // Over 120 ticks the figure turns 2.38 radians and moves 1.19 along x.
            m->pos = o->pos = {0.01f * f32(t), 0, 0};
            Tick(o);
            // Bones the set-up left alone are recorded too, so the trace holds 120 times
            // num_cloth_bones positions, 4320 for 36 bones.
            for (s32 i = 0; i < o->num_cloth_bones; ++i)
                trace.push_back(o->cloth_bones[i].bone->world.pos);
        }
        for (s32 i = 0; i < o->num_cloth_bones; ++i) {
            const cloth_bone& cb = o->cloth_bones[i];
            EXPECT_TRUE(clothtest::finite(cb.bone->world.pos)) << i;
            EXPECT_TRUE(std::isfinite(cb.bone->objmat->right.x)) << i;
            // Length is held only for simulated bones that have a parent to measure from. The
            // tolerance is a tenth of the rest length plus 0.02, so a bone 0.2 long may be off by
            // 0.04.
            if (cb.state == 1 && cb.bone->pos_parent) {
                EXPECT_NEAR(cb.current_length, cb.rest_length, 0.1f * cb.rest_length + 0.02f) << i;
            }
        }
        destroy_qxobj(o);
        return trace;
    };
    for (const cloth_setup_info& s : cloth_setups) {
        SCOPED_TRACE(s.name);
        const auto first = run(s, 36, human_bones);
        const auto again = run(s, 36, human_bones);
        ASSERT_EQ(first.size(), again.size());
        // Comparing bytes is stricter than comparing floats, since 0 and -0 would differ. The size
        // assertion above keeps the read inside both traces.
        EXPECT_EQ(std::memcmp(first.data(), again.data(), first.size() * sizeof(RwV3d)), 0);
        // The trace of the 3-bone run is dropped; its checks are the ones made inside run.
        run(s, 3, alt_vezhrak_bones);
    }
}

} // namespace
