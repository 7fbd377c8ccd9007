// Blood surfaces and paths: the polygons built over a skeleton, the bone each triangle follows,
// the path edges, the art blocks parsed once and shared, damaged blocks, and the built-in sets
// against the generator that made them.
#include "assets/section.h"
#include "content/blood_art.h"
#include "content/fighter_models.h"
#include "effects/blood.h"
#include "rig/bones.h"
#include "rig/plyr.h"
#include "tests/rig/RigFixture.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using rigtest::node;

// Gives each test a skeleton to build blood surfaces on. The small tree is simple enough to work
// out by hand, and the fighter body is the one the block and built-in sets are loaded over. Blood
// data and the section slot are globals, so the teardown releases them before the base fixture
// goes.
class BloodSurface : public rigtest::RigTest {
  protected:
    void TearDown() override {
        // Every record is freed, whether or not the test loaded it and even if the test freed it
        // already, so the call must accept an empty record. A record left holding a block would
        // upset the next test's count of cached blocks.
        for (qxpdata_plyr& r : _qxpdata_plyrs)
            free_plyr_bld_data(&r.blood);
        // The slot's buffer belongs to a local of the test and is gone by now, so it is forgotten
        // here, not freed.
        section_slots[3].ste = {};
        rigtest::RigTest::TearDown();
    }

    // a (bone 0) holds b (1), which holds c (2); d (3) and e (4) hang on a.
    qxobj* SmallTree() {
        // The second number is 1 on a bone without children, plus 2 on one with a later sibling: b
        // has 2, c 1, d 3 and e 1.
        const std::vector<node> nodes = {{0x1, 0, {0, 0, 0}}, {0x2, 2, {0, 1, 0}}, {0x3, 1, {0, 2, 0}},
                                         {0x4, 3, {1, 0, 0}}, {0x5, 1, {2, 0, 0}}};
        static const s32 list[] = {0x1, 0x2, 0x3, 0x4, 0x5, 0};
        qxobj* o = MakeObject(nodes);
        EXPECT_EQ(build_bones_tbl(o, list), 1);
        return o;
    }

    // The fighters' skeleton, as the built-in disc's models carry it.
    qxobj* FighterBody() {
        const auto& sk = content::fighter_skeleton();
        std::vector<rigtest::tree_bone> t;
        // A bone's parent is an index into the full skeleton, so it is turned into an id through
        // sk itself; leaving out ids 1 to 10 then shifts nothing. A root, with a negative parent,
        // gets parent id 0.
        for (const auto& b : sk)
            if (b.id < 1 || b.id > 10)
                t.push_back({b.id, b.parent < 0 ? 0 : sk[size_t(b.parent)].id, {b.bind[0], b.bind[1], b.bind[2]}});
        qxobj* o = MakeObject(rigtest::nodes_of(t));
        EXPECT_EQ(build_bones_tbl(o, human_bones), 1);
        return o;
    }
};

void expect_v3(const RwV3d& v, f32 x, f32 y, f32 z) {
    EXPECT_NEAR(v.x, x, 2e-5f);
    EXPECT_NEAR(v.y, y, 2e-5f);
    EXPECT_NEAR(v.z, z, 2e-5f);
}

TEST_F(BloodSurface, TwoTrianglesGetTheirNormalPlaneNeighboursAndEdgePlanes) {
    qxobj* o = SmallTree();
    // Both in bone b's frame: t1's corners are on b, c and b.
    const bld_vertex v[4] = {{0x2, {0, 1, 0}}, {0x2, {1, 1, 0}}, {0x2, {0, 2, 0}}, {0x3, {1, 2, 0}}};
    // The triangles share the side between vertices 1 and 2 and run along it in opposite
    // directions: edge 1 of the first, edge 2 of the second. That is what the neighbour checks
    // below rely on.
    const bld_tri t[2] = {{{0, 1, 2}}, {{1, 3, 2}}};
    const bld_surface src = {4, v, 2, t, nullptr};
    bld_surface s;
    obj_bld_surface_build_polys(o, &s, &src);
    ASSERT_NE(s.polys, nullptr);
    const bld_poly& a = s.polys[0];
    const bld_poly& b = s.polys[1];
    EXPECT_EQ(a.bone, 1);
    EXPECT_EQ(b.bone, 1);
    expect_v3(a.corners[1], 1, 0, 0);
    expect_v3(b.corners[1], 1, 1, 0);
    // The expected normal and edge planes are h long, about 0.7071, not 1. Edge 1's (0.5, 0.5, 0)
    // has that length too, so a change to unit normals would fail here.
    const f32 h = std::sqrt(0.5f);
    expect_v3(a.normal, 0, 0, h);
    EXPECT_NEAR(a.plane_d, 0.0f, 1e-6f);
    EXPECT_EQ(a.neighbours[0], -1);
    EXPECT_EQ(a.neighbours[1], 1);
    EXPECT_EQ(a.neighbours[2], -1);
    EXPECT_EQ(b.neighbours[0], -1);
    EXPECT_EQ(b.neighbours[1], -1);
    EXPECT_EQ(b.neighbours[2], 0);
    // Each edge plane faces out of the triangle through that edge.
    const f32 want[3][4] = {{0, -h, 0, 0}, {0.5f, 0.5f, 0, 0.5f}, {-h, 0, 0, 0}};
    // Word 3 is the plane's distance. For edge 1, corner (1, 0, 0) gives 0.5 * 1 = 0.5, which is
    // on the plane, while corner (0, 0, 0) gives 0, which is below 0.5 and so inside.
    for (s32 e = 0; e < 3; ++e)
        for (s32 k = 0; k < 4; ++k)
            EXPECT_NEAR(a.edge_plane[e][k], want[e][k], 2e-5f) << "edge " << e << " word " << k;
    EXPECT_TRUE(o->bones[1].flags & BONE_WORLD_CURRENT);
    EXPECT_TRUE(o->bones[1].flags & BONE_TRACK_VELOCITY);
    free_mem(s.polys);
}

TEST_F(BloodSurface, ATriangleFollowsItsMajorityBoneElseTheDeepestOfAChain) {
    qxobj* o = SmallTree();
    struct bone_case {
        s32 b0, b1, b2, want;
    };
    // The first three have a majority, wherever the odd corner stands. The last four are not on
    // one chain, and the order of corners decides: the answers are those of a walk that moves on
    // only to a bone below the one it holds. For 1, 3, 2 it passes over 3 and ends on 2; for 0, 3,
    // 4 it takes 3 and stays.
    for (const bone_case& c : {bone_case{1, 1, 2, 1}, {1, 2, 1, 1}, {2, 1, 1, 1}, {0, 1, 2, 2},
                               {2, 1, 0, 2}, {1, 3, 2, 2}, {3, 0, 4, 3}, {0, 3, 4, 3}, {0, 4, 1, 4}})
        EXPECT_EQ(bld_choose_bone(o, c.b0, c.b1, c.b2), c.want) << c.b0 << c.b1 << c.b2;
}

TEST_F(BloodSurface, PathEdgesStopAtTheEndAStrangerOrAMissingTriangleAndKeepWhatFollows) {
    qxobj* o = SmallTree();
    const bld_vertex v[4] = {{0x2, {0, 1, 0}}, {0x2, {1, 1, 0}}, {0x2, {0, 2, 0}}, {0x2, {1, 2, 0}}};
    const bld_tri t[2] = {{{0, 1, 2}}, {{1, 3, 2}}};
    const bld_surface src = {4, v, 2, t, nullptr};
    bld_surface s;
    obj_bld_surface_build_polys(o, &s, &src);
    struct edge_case {
        std::vector<s32> targets, want;
    };
    // Going 0, 1, 0, 1 crosses edge 1, then 2, then 1, and the last target gets -1. A triangle is
    // no neighbour of itself, and 7 is beyond the two triangles, so both end the path with -1 at
    // the step that fails.
    for (const edge_case& c : {edge_case{{0, 1, 0, 1}, {1, 2, 1, -1}}, {{0, 0, 1}, {-1, 9, 9}},
                               {{0, 7, 1}, {-1, 9, 9}}, {{7, 0}, {-1, 9}}, {{1}, {-1}}}) {
        // 9 is neither an edge (0 to 2) nor the end mark -1, so an entry that was not written
        // shows.
        std::vector<s32> edges(c.targets.size(), 9);
        bloodpath p = {&s, s32(c.targets.size()), c.targets.data(), edges.data(), 0, 0, 0};
        bld_path_compute_edges(&p);
        EXPECT_EQ(edges, c.want);
    }
    free_mem(s.polys);
}

// The block of fighter 0's first costume as the disc builder makes it.
fuzz::bytes tool_block() {
    return content::write_bld_art_data(content::blood_body_mesh(content::fighter_look_of("vezhrak")));
}

TEST_F(BloodSurface, ABlockIsParsedOnceAndSharedByTwoRecordsWithoutTouchingItsBytes) {
    fuzz::bytes cut = tool_block();
    cut.resize(40);
    // The low half of an art number picks the entry, counted from 0: 0x80820001 is the whole
    // block, 0x80820002 the one cut to 40 bytes, and 0x80820007 lies past the end.
    std::vector<content::section_entry> entries = {content::raw_entry({1, 2, 3, 4}),
                                                   content::raw_entry(tool_block()),
                                                   content::raw_entry(cut)};
    const fuzz::bytes section = content::write_section(0x8082, entries);
    fuzz::ExactBuffer buf(section);
    section_table_entry& ste = section_slots[3].ste;
    ASSERT_EQ(process_section_buffer(&ste, buf.data(), u32(buf.size)), 1);
    ste.buffer = buf.data();
    ste.length = u32(buf.size);
    // Copied after the section is processed, so the comparison below covers only what loading the
    // blood does.
    const fuzz::bytes before(buf.data(), buf.data() + buf.size);

    qxobj* body[2] = {FighterBody(), FighterBody()};
    for (s32 i = 0; i < 2; ++i) {
        _qxpdata_plyrs[i].fighter_id = 0;
        _qxpdata_plyrs[i].player_number = 0; // both read the first player's slot
        plyr_obj_load_bld_data(&_qxpdata_plyrs[i], body[i], 0x80820001);
    }
    const plyr_bld_data& a = _qxpdata_plyrs[0].blood;
    const plyr_bld_data& b = _qxpdata_plyrs[1].blood;
    ASSERT_NE(a.block, nullptr);
    EXPECT_EQ(a.block, b.block);
    EXPECT_EQ(bld_cached_block_count(), 1);
    EXPECT_EQ(a.blood_surface.num_tris, 266);
    EXPECT_NE(a.blood_surface.polys, b.blood_surface.polys) << "each record builds its own";
    // Edges come from the shared block, but each path points at the surface inside its own record.
    // A plain copy of a record would still point into the first one.
    for (s32 p = 0; p < NUM_BLOOD_REGIONS; ++p) {
        EXPECT_EQ(a.blood_paths[p].edges, b.blood_paths[p].edges);
        EXPECT_EQ(a.blood_paths[p].surface, &a.blood_surface);
        EXPECT_FLOAT_EQ(a.blood_paths[p].weight_bias, 0.7f);
        EXPECT_FLOAT_EQ(a.blood_paths[p].base_speed, 0.004f);
        EXPECT_FLOAT_EQ(a.blood_paths[p].speed_spread, 0.003f);
    }
    EXPECT_FLOAT_EQ(a.sweat_paths[0].weight_bias, 0.5f);
    EXPECT_EQ(a.sweat_surface.num_tris, 90);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), buf.data())) << "the section's bytes changed";

    free_plyr_bld_data(&_qxpdata_plyrs[0].blood);
    EXPECT_EQ(bld_cached_block_count(), 1) << "the other record still holds it";
    free_plyr_bld_data(&_qxpdata_plyrs[1].blood);
    EXPECT_EQ(bld_cached_block_count(), 0);

    // A missing entry and a refused block both give the built-in set.
    for (u32 art : {0x80820007u, 0x80820002u}) {
        plyr_obj_load_bld_data(&_qxpdata_plyrs[0], body[0], art);
        EXPECT_EQ(_qxpdata_plyrs[0].blood.block, nullptr);
        // Comparing addresses shows that the record uses the built-in vertices in place.
        EXPECT_EQ(_qxpdata_plyrs[0].blood.blood_surface.verts, vezhrak_blood_bld_surface.verts);
    }
    // Must come before TearDown, which clears the slot and with it the only pointer to the
    // directory.
    if (ste.directory) _jqMemFree(ste.directory);
}

TEST_F(BloodSurface, DamagedBlocksAreRefusedOrLoadedWithinTheirBytes) {
    const fuzz::bytes seed = tool_block();
    fuzz::Mutator m(85);
    s32 loaded = 0, refused = 0;
    for (s32 run = 0; run < 3000; ++run) {
        fuzz::bytes b = seed;
        m.mutate(&b, 6);
        fuzz::ExactBuffer buf(b, 4);
        char why[96];
        bld_block* blk = bld_parse_block(buf.data(), u32(buf.size), why, sizeof why);
        if (!blk) {
            ++refused;
            EXPECT_NE(why[0], '\0');
            continue;
        }
        ++loaded;
        const bld_source_set set = bld_block_set(blk);
        const bld_surface& s = *set.surface;
        // Damage may leave a block loadable, but then each index must still be in range, as
        // triangles and paths are used to index arrays without another look.
        for (s32 t = 0; t < s.num_tris; ++t)
            for (s32 v : s.tris[t].v)
                ASSERT_TRUE(v >= 0 && v < s.num_verts);
        for (s32 p = 0; p < set.num_paths; ++p)
            for (s32 i = 0; i < set.paths[p].num_targets; ++i)
                ASSERT_TRUE(set.paths[p].targets[i] >= 0 && set.paths[p].targets[i] < s.num_tris);
        bld_free_block(blk);
    }
    // If all the blocks went one way, half of the checks above would never have run.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(BloodSurface, TheBuiltInSetsAreTheGeneratorsAndRunDownThroughNeighbours) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/effects/blood_default.inc");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), content::blood_default_source())
        << "effects/blood_default.inc differs from what content/tools/blood_default writes";

    qxobj* o = FighterBody();
    _qxpdata_plyrs[0].fighter_id = 0;
    // Art 0 names no block, so the record falls back to the built-in set.
    plyr_obj_load_bld_data(&_qxpdata_plyrs[0], o, 0);
    const plyr_bld_data& d = _qxpdata_plyrs[0].blood;
    EXPECT_EQ(d.blood_surface.num_verts, 286);
    EXPECT_EQ(d.blood_surface.num_tris, 266);
    EXPECT_EQ(d.sweat_surface.num_verts, 102);
    EXPECT_EQ(d.sweat_surface.num_tris, 90);
    // The five blood counts repeat for the second half of the paths and add up to 266, the sweat
    // counts to 90: the same as the triangle counts above.
    const s32 blood_counts[10] = {20, 36, 35, 30, 12, 20, 36, 35, 30, 12};
    const s32 sweat_counts[6] = {15, 17, 13, 13, 15, 17};
    for (s32 p = 0; p < 16; ++p) {
        const bloodpath& path = p < 10 ? d.blood_paths[p] : d.sweat_paths[p - 10];
        SCOPED_TRACE(p);
        EXPECT_EQ(path.num_targets, p < 10 ? blood_counts[p] : sweat_counts[p - 10]);
        // A negative edge before the last target would mean two successive triangles that share no
        // side, where the path would stop short.
        for (s32 i = 0; i < path.num_targets; ++i)
            EXPECT_EQ(path.edges[i] < 0, i == path.num_targets - 1) << "at target " << i;
        // Torso and face paths run down; arm paths run out from the body.
        auto centre = [&](s32 i) {
            const bld_tri& t = path.surface->tris[path.targets[i]];
            RwV3d c = {0, 0, 0};
            for (s32 v : t.v) {
                c.x += path.surface->verts[v].pos.x / 3;
                c.y += path.surface->verts[v].pos.y / 3;
            }
            return c;
        };
        // Sweat paths start at 10, so none counts as an arm. Arms are measured by the size of x,
        // which serves both sides of the body, and must gain over 0.2; the others must drop by
        // over 0.1 for blood or 0.05 for sweat.
        const bool arm = p == 0 || p == 4 || p == 5 || p == 9;
        const RwV3d first = centre(0), last = centre(path.num_targets - 1);
        if (arm)
            EXPECT_GT(std::fabs(last.x), std::fabs(first.x) + 0.2f);
        else
            EXPECT_LT(last.y, first.y - (p < 10 ? 0.1f : 0.05f));
    }
}

} // namespace
