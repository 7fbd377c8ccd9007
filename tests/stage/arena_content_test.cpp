// The built-in disc's arenas as the arena table needs them: each section's model and boundary
// polygon at the row's art ids, floors that cover the fighting area, the wall hider's walls and
// the obstacles standing where the tables say, and the game art's fire and ladder backdrop.
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "content/arena_models.h"
#include "kernel/qx_sobj.h"
#include "platform/kit3d/RpGeometry.h"
#include "platform/os/ByteCursor.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"
#include "tests/stage/BgndFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using bgndtest::BgndScreen;

class ArenaContent : public BgndScreen {
  protected:
    // A single test may load several arenas in turn, so the slot's previous section is unloaded
    // before the next background goes in.
    void load(s32 n) {
        unload_section(BGND_SECTION_SLOT);
        run_top([n] { load_background(n); }, 0);
    }
};

// Result carried across the atomics of one clump; it stays 0 if no atomic qualifies as floor.
struct atomic_scan {
    f32 floor_reach = 0; // the furthest floor vertex (y near 0) from the centre
};

// Callback for RpClumpForAllAtomics. It returns the atomic on every path because a null return
// would end the walk early. Vertices are read straight from the geometry, without the atomic's
// frame applied.
RpAtomic* scan_floor(RpAtomic* atomic, void* data) {
    auto* scan = static_cast<atomic_scan*>(data);
    const RpGeometry* g = RpAtomicGetGeometry(atomic);
    if (!g || !g->morphTarget) return atomic;
    f32 reach = 0;
    for (RwInt32 i = 0; i < g->numVertices; ++i) {
        const RwV3d& v = g->morphTarget->verts[i];
        // One vertex more than 0.05 above or below zero rules out the whole atomic, so a wall
        // whose foot touches the ground adds nothing to the reach.
        if (std::fabs(v.y) > 0.05f) return atomic;
        reach = std::max(reach, std::hypot(v.x, v.z));
    }
    // Merged only once every vertex has passed, so a rejected atomic leaves no partial reach
    // behind.
    scan->floor_reach = std::max(scan->floor_reach, reach);
    return atomic;
}

TEST_F(ArenaContent, EverySectionHoldsItsModelAndBoundary) {
    for (s32 n = 0; n < NUM_BGNDS; ++n) {
        SCOPED_TRACE(n);
        const bgnd_data& row = bgnd_table[n];
        load(n);
        ASSERT_NE(bgnd_obj, nullptr);
        atomic_scan scan;
        RpClumpForAllAtomics(bgnd_obj->clump[0], scan_floor, &scan);
        // Checked for every arena, including those without a boundary polygon, which leave the
        // loop just below.
        EXPECT_GE(scan.floor_reach, row.radius);
        if (!row.collision_data) continue;
        const sec_dir_entry* e = get_dir_entry_for_artid(row.collision_data);
        ASSERT_NE(e, nullptr);
        // The data is a big-endian corner count followed by three big-endian floats per corner, 12
        // bytes each.
        os::ByteReader r(get_cdf_data(BGND_SECTION_SLOT, row.collision_data), e->available);
        const u32 corners = r.be32();
        ASSERT_GE(corners, 3u);
        ASSERT_LE(corners * 12, e->available);
        std::vector<RwV3d> c(corners);
        // A scale of 0 in the row means the polygon is used unscaled.
        const f32 scale = row.collision_scale != 0 ? row.collision_scale : 1.0f;
        // Braced initialisation evaluates left to right, so the three reads land in x, y and z in
        // stream order.
        for (RwV3d& v : c) v = {r.bef32() * scale, r.bef32() * scale, r.bef32() * scale};
        for (u32 i = 0; i < corners; ++i) {
            const RwV3d a = c[i], b = c[(i + 1) % corners];
            const f32 len = std::hypot(b.x - a.x, b.z - a.z);
            // The side's direction turned a quarter, pointing outwards for the expected winding.
            // From (10, -10) to (10, 10) in x and z, len is 20, the normal is (1, 0, 0) and d is
            // 10. The same corners in reverse order give d = -10 and fail, so the winding is
            // tested too.
            const RwV3d normal = {(b.z - a.z) / len, 0, -(b.x - a.x) / len};
            const f32 d = a.x * normal.x + a.z * normal.z;
            // The centre lies inside every side, and the fighting area's radius fits.
            EXPECT_GE(d, row.radius * 0.95f) << "side " << i;
            // The floor's edge is the boundary: no side lies beyond the floor.
            EXPECT_LE(std::hypot(a.x, a.z), scan.floor_reach * 1.01f) << "corner " << i;
        }
    }
}

TEST_F(ArenaContent, WallHiderWallsStandAlongTheirNormals) {
    for (const wall_hider_set& set : wall_hider_sets) {
        SCOPED_TRACE(set.bgnd);
        load(set.bgnd);
        ASSERT_NE(bgnd_obj, nullptr);
        for (s32 i = 0; i < set.count; ++i) {
            const wall_hider_row& w = set.rows[i];
            RpAtomic* a = obj_find_atomic_by_id(bgnd_obj, w.part_id);
            ASSERT_NE(a, nullptr) << w.part_id;
            const RwSphere* s = RpAtomicGetWorldBoundingSphere(a);
            if (set.bgnd == 10) {
                // The portal's rows are its lamps, which stand where the lamp table puts them:
                // on the side opposite their normals.
                const portal_lamp& lamp = portal_lamp_data[i];
                // Rows and lamps are paired by index, so both tables must keep the same order.
                ASSERT_EQ(lamp.lamp, w.part_id);
                EXPECT_NEAR(s->center.x, lamp.x, 0.5f) << w.part_id;
                EXPECT_NEAR(s->center.z, lamp.z, 0.5f) << w.part_id;
                continue;
            }
            const f32 l = std::hypot(s->center.x, s->center.z);
            // Also keeps l above zero for the division that follows.
            ASSERT_GT(l, bgnd_table[set.bgnd].radius * 0.8f) << w.part_id;
            // With a unit normal this is the cosine between the normal and the direction from the
            // centre to the wall; 0.7 allows about 45 degrees. A wall at (14, 14) with normal (0,
            // 0, 1) gives 0.707 and just passes.
            EXPECT_GT((s->center.x * w.normal.x + s->center.z * w.normal.z) / l, 0.7f) << w.part_id;
        }
    }
}

TEST_F(ArenaContent, ObstaclesStandWhereTheTablesSay) {
    for (s32 n : {6, 9, 24}) {
        SCOPED_TRACE(n);
        load(n);
        ASSERT_NE(bgnd_obj, nullptr);
        // A row with part id 0 ends the table.
        for (const bgnd_obstacle* o = bgnd_table[n].obstacles; o->part_id; ++o) {
            RpAtomic* a = obj_find_atomic_by_id(bgnd_obj, o->part_id);
            ASSERT_NE(a, nullptr) << o->part_id;
            const RwSphere* s = RpAtomicGetWorldBoundingSphere(a);
            EXPECT_NEAR(s->center.x, o->x, 0.1f) << o->part_id;
            EXPECT_NEAR(s->center.z, o->z, 0.1f) << o->part_id;
            // An obstacle rests on the ground, so its middle is at half its height: for height 4,
            // between 1.2 and 2.8.
            EXPECT_NEAR(s->center.y, o->height * 0.5f, o->height * 0.2f) << o->part_id;
            EXPECT_LT(s->radius, o->height) << o->part_id;
        }
    }
}

TEST_F(ArenaContent, GameArtHoldsTheFireAndTheLadderBackdrop) {
    sec_anim_texture_block fire{};
    ASSERT_EQ(get_anim_texture_block(0, 0x10000, &fire), 1);
    EXPECT_GE(fire.frames, 4u);
    for (u32 i = 0; i < fire.frames; ++i) {
        // The animation's frames occupy consecutive rows from first_row.
        const sec_texture* t = get_sec_texture(0, 0x10000 | (fire.first_row + i));
        ASSERT_NE(t, nullptr) << i;
        EXPECT_NE(t->rwtexture, nullptr) << i;
    }
    // The ladder arena is its plaza; its sky is game art model 8, which the ladder screen loads.
    load(8);
    ASSERT_NE(bgnd_obj, nullptr);
    EXPECT_GE(RpClumpGetNumAtomics(bgnd_obj->clump[0]), 1);
}

TEST_F(ArenaContent, HallLiesInTheModeSelectArtWithItsAnimations) {
    ASSERT_STREQ(bgnd_table[21].section->home[0].info->name, "modeselart.ssf");
    const qx_file_info* anims = qx_catalogue_find("hol_anims.sec");
    ASSERT_NE(anims, nullptr);
    EXPECT_EQ(anims->kind, QX_KIND_ANIM_SECTION);
    // Starts at -1 so that the final check fails unless the lookup sets it.
    s32 index = -1;
    run_top([&] {
        // The file is loaded before its directory is searched for the animations.
        load_ssf(bgnd_table[21].section->home);
        index = get_ssf_dir_index(anims);
    }, 0);
    EXPECT_GE(index, 0);
}

// Needs no fixture, as the descriptions are built from text alone.
TEST(ArenaDescription, BadDescriptionsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"texture a tiles 1 2 3 4 5 6\nmodel 0\nfloor circle 10 b 4\n", ":3: no texture named b"},
        {"model 0\nbox 0 0 0 0 1 1\n", ":2: box PART"},
        {"texture a nosuch 1 2 3 4 5 6\n", ":1: unknown pattern"},
        {"floor circle 10 a 4\n", "a shape before any model line"},
        {"texture a tiles 1 2 3 4 5 6\nmodel 0\nfloor poly a 1 0 0 1 0 0 1\ncollision 1\n",
         "not convex"},
        {"texture a tiles 1 2 3 4 5 6\nmodel 0\nfloor circle 10 a 4\ncollision 1\n",
         "collision without a polygon floor"},
        {"texture a tiles 1 2 300 4 5 6\n", "colour out of"},
        {"texture a tiles 1 2 3 4 5 6\nmodel 0\nbox 999 0 0 0 1 1 1 a\n", "bad part id 999"},
        {"# nothing\n", "no model"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so an earlier error cannot satisfy a later match.
        content::arena_art art;
        std::string error;
        EXPECT_FALSE(content::build_arena_art_from_text(c.text, "t", 0, &art, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    }
}

} // namespace
