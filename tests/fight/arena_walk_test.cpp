// A fight in a polygonal arena through the real start-up and main loop: player 1 walks back into a
// wall, along it, and then into player 2, while the arena bounds keep both inside, apart and on
// the fight axis.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/game.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class ArenaWalk : public fighttest::FightFixture {};

// An 8 x 5 hall, corners in the order whose side normals point out.
std::vector<u8> HallCorners(f32 hx, f32 hz) {
    std::vector<u8> out;
    auto put = [&](u32 v) {
        for (s32 s = 24; s >= 0; s -= 8)
            out.push_back(u8(v >> s));
    };
    put(4);
    for (const auto& [x, z] : {std::pair{-hx, -hz}, {hx, -hz}, {hx, hz}, {-hx, hz}})
        for (const f32 f : {x, 0.0f, z}) {
            u32 bits;
            std::memcpy(&bits, &f, 4);
            put(bits);
        }
    return out;
}

TEST_F(ArenaWalk, PlayerOneWalksIntoAWallAlongItAndIntoTheOpponent) {
    start_fight({});
    ASSERT_TRUE(run_until_fighting());
    ASSERT_TRUE(p1_obj && p2_obj);
    const std::vector<u8> hall = HallCorners(4.0f, 2.5f);
    ASSERT_EQ(build_arena_sides(hall.data(), u32(hall.size()), 1.0f), 1);
    constexpr u8 kStance = FOBJ_TIGHTROPE | FOBJ_KEEP_APART | FOBJ_FACE_OPPONENT;
    p1_obj->placement_flags |= kStance;
    p2_obj->placement_flags |= kStance;

    // The walk: back along the axis into the wall behind (ticks 1-80, pinned there), a side-step
    // off the axis into the side wall and along it (81-200), then forward into player 2 (201-320).
    auto step_of = [](s32 t) -> RwV3d {
        if (t <= 80) return {-0.05f, 0, 0};
        if (t <= 200) return {0.01f, 0, 0.05f};
        return {0.05f, 0, 0};
    };
    f32 min_gap = 100.0f, max_off_axis = 0.0f, max_z = 0.0f;
    s32 pinned_ticks = 0, sliding_ticks = 0;
    std::string trace;
    run(320, [&](s32 t) {
        if (t == 81) p1_obj->placement_flags &= u8(~FOBJ_TIGHTROPE); // the side-step
        if (t == 201) p1_obj->placement_flags |= FOBJ_TIGHTROPE;
        for (const qxobj* f : {p1_obj, p2_obj}) {
            EXPECT_GE(f->pos.x, -4.0f) << "tick " << t;
            EXPECT_LE(std::fabs(f->pos.z), 2.5f) << "tick " << t;
        }
        if (p1_obj->placement_flags & FOBJ_PINNED) ++pinned_ticks;
        if (p1_obj->extra_flags & FOBJ_SLIDING) ++sliding_ticks;
        max_z = std::max(max_z, p1_obj->pos.z);
        if (t > 200) {
            min_gap = std::min(min_gap, dist_xz_to_xz(&p1_obj->pos, &p2_obj->pos));
            const f32 off = xz_dot_xz(&p1_obj->pos, &tightrope_perp_uv) - tightrope_dist;
            max_off_axis = std::max(max_off_axis, std::fabs(off));
        }
        if (t % 20 == 0) {
            char line[160];
            std::snprintf(line, sizeof line, "%3d p1 (%6.3f, %6.3f) p2 (%6.3f, %6.3f) axis (%6.3f, %6.3f)\n",
                          t, p1_obj->pos.x, p1_obj->pos.z, p2_obj->pos.x, p2_obj->pos.z,
                          tightrope_uv.x, tightrope_uv.z);
            trace += line;
        }
        if (t == 80 || t == 200 || t == 320) {
            std::vector<u8> rgb;
            int w = 0, h = 0;
            EXPECT_TRUE(grab_frame("arena_walk_" + std::to_string(t), &rgb, &w, &h));
            s32 yellow = 0;
            for (size_t i = 0; i + 2 < rgb.size(); i += 3)
                yellow += rgb[i] > 240 && rgb[i + 1] > 240 && rgb[i + 2] < 16;
            // The last frame with the debug shapes on: the body regions' yellow circles.
            if (t == 320) {
                EXPECT_GT(yellow, 200);
            } else {
                EXPECT_LT(yellow, 20) << "the debug drawing is off by default";
            }
        }
        if (t == 319) b_render_collision_regions = 1;
        if (t == 320) b_render_collision_regions = 0;
        const RwV3d s = step_of(t + 1);
        p1_obj->pos.x += s.x;
        p1_obj->pos.z += s.z;
        p1_obj->motion_flags |= QXOBJ_POS_DIRTY;
        return true;
    });
    std::printf("%s", trace.c_str());
    EXPECT_GT(pinned_ticks, 0) << "walking back along the axis pins player 1 to the wall";
    EXPECT_GT(sliding_ticks, 20) << "the side-step slides along the side wall";
    EXPECT_GT(max_z, 2.49f);
    EXPECT_GT(min_gap, 0.4f) << "the bodies keep the fighters apart";
    EXPECT_LE(max_off_axis, 0.1f + 1e-4f) << "both on the axis";
}

} // namespace
