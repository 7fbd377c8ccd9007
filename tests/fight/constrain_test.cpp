// Arena bounds and fighter spacing: the fight axis, the circular and polygonal edges (pinned and
// sliding), the axis window, fallen heads, obstacles, the collision data's checks and the
// distance queries.
#include "tests/fight/ArenaFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using arenatest::ArenaTest;

// Writes the most significant byte first, so 4 becomes 00 00 00 04. The shift counter must stay
// signed: the loop ends only when it falls from 0 to -8.
void PutBe32(std::vector<u8>* out, u32 v) {
    for (s32 s = 24; s >= 0; s -= 8)
        out->push_back(u8(v >> s));
}

// A big-endian corner list.
std::vector<u8> Corners(std::initializer_list<std::pair<f32, f32>> xz) {
    // The count comes first, then three floats a corner with y held at 0, so n corners take 4 +
    // 12n bytes: 52 for the square, 28 for two corners. The size checks in the first test rest on
    // that sum.
    std::vector<u8> out;
    PutBe32(&out, u32(xz.size()));
    for (const auto& [x, z] : xz)
        for (const f32 f : {x, 0.0f, z}) {
            u32 bits;
            // Copies the float's bits instead of converting its value; a cast to u32 would drop
            // the fraction and has no defined result for a negative coordinate.
            std::memcpy(&bits, &f, 4);
            PutBe32(&out, bits);
        }
    return out;
}

// The 10 x 10 square about the origin, corners in the order whose normals point out.
std::vector<u8> Square() {
    // As written the corners span 5 x 5; they become the 10 x 10 square through the scale of 2
    // that UseSquare passes.
    return Corners({{-2.5f, -2.5f}, {2.5f, -2.5f}, {2.5f, 2.5f}, {-2.5f, 2.5f}});
}

class ArenaBounds : public ArenaTest {
  protected:
    void UseSquare() {
        // These bytes die with the helper while the tests go on reading the sides, so the build
        // must copy what it needs. A failing ASSERT leaves the helper only, not the test that
        // called it.
        const std::vector<u8> d = Square();
        ASSERT_EQ(build_arena_sides(d.data(), u32(d.size()), 2.0f), 1);
    }
    // One pass with player 1 having moved from `from` to `to`.
    void Pass(RwV3d from, RwV3d to) {
        // The edges are judged on the step from the last position to the present one, so the start
        // is planted by hand; otherwise the step would begin wherever an earlier pass left player
        // 1.
        last_p1_pos = from;
        p1_obj->pos = to;
        p_constrain_players();
    }
};

TEST_F(ArenaBounds, CollisionDataIsCheckedAndScaled) {
    UseSquare();
    ASSERT_EQ(num_arena_sides, 4);
    EXPECT_NEAR(arena_data[0].a.x, -5.0f, 1e-4f) << "scaled by 2";
    EXPECT_NEAR(arena_data[0].normal.z, -1.0f, 1e-4f) << "side 0 at z = -5 faces -z";
    // The offset is the normal dotted with a corner of the side: (0, -1) . (-5, -5) = 5 in x and
    // z. A point lies beyond the side when its own product is larger.
    EXPECT_NEAR(arena_data[0].d, 5.0f, 1e-4f);
    EXPECT_NEAR(arena_data[3].b.z, -5.0f, 1e-4f) << "the last side closes on corner 0";
    const std::vector<u8> two = Corners({{0, 0}, {1, 0}});
    std::vector<u8> cut = Square();
    cut.pop_back();
    // Each list fails for a reason of its own: 28 bytes do fit two corners, but two make no
    // polygon; 51 bytes are one short of the 52 that a count of 4 needs; 3 bytes cannot hold the
    // count.
    const struct {
        const char* what;
        const std::vector<u8>* data;
        u32 size;
    } bad[] = {{"two corners", &two, u32(two.size())},
               {"a corner list longer than its entry", &cut, u32(cut.size())},
               {"not even the count", &cut, 3}};
    for (const auto& b : bad) {
        // The first refusal comes while the square is still loaded, so the null pointer also shows
        // that a bad list drops the sides built before it.
        EXPECT_EQ(build_arena_sides(b.data->data(), b.size, 1.0f), 0) << b.what;
        EXPECT_EQ(arena_data, nullptr) << b.what << ": the arena falls back to its circle";
    }
    const std::vector<u8> d = Square();
    ASSERT_EQ(build_arena_sides(d.data(), u32(d.size()), 0.0f), 1);
    EXPECT_NEAR(arena_data[0].a.x, -2.5f, 1e-4f) << "scale 0 means 1";
}

TEST_F(ArenaBounds, TheFightAxis) {
    p_constrain_players();
    EXPECT_EQ(tightrope_set_this_tick, 1);
    EXPECT_NEAR(tightrope_uv.x, 1.0f, 1e-4f);
    EXPECT_NEAR(last_p2_dist, 1.0f, 1e-4f);
    // One spot: no new axis.
    p1_obj->pos = p2_obj->pos = {0.3f, 0.0f, 0.7f};
    // Fighters on one spot give a direction of length zero, which cannot be normalised, so the
    // axis of the pass before has to survive.
    p_constrain_players();
    EXPECT_EQ(tightrope_set_this_tick, 0);
    EXPECT_NEAR(tightrope_uv.x, 1.0f, 1e-4f);
    // Changing sides keeps the sense; on the axis, sideways drift is held to 0.1.
    p1_obj->pos = {1.0f, 0.0f, 0.0f};
    p2_obj->pos = {-1.0f, 0.0f, 0.0f};
    p_constrain_players();
    // From player 1 to player 2 is now -x, yet the axis stays +x: the sense nearer the old axis is
    // kept, so it does not flip when the fighters swap sides.
    EXPECT_NEAR(tightrope_uv.x, 1.0f, 1e-4f);
    p1_obj->placement_flags |= FOBJ_TIGHTROPE;
    p2_obj->placement_flags |= FOBJ_TIGHTROPE;
    p2_obj->pos.z = 0.5f;
    p_constrain_players();
    // With both fighters flagged as on the axis it is held instead of derived, which is what makes
    // a sideways limit possible: 0.5 off the line comes back to 0.1.
    EXPECT_EQ(tightrope_set_this_tick, 0);
    EXPECT_NEAR(p2_obj->pos.z, 0.1f, 1e-4f);
    // Facing: yaw toward the other.
    p1_obj->placement_flags |= FOBJ_FACE_OPPONENT;
    p_constrain_players();
    // Yaw 0 faces +z, so the x difference is the first argument: from (1, 0) to (-1, 0.1) gives
    // atan2(-2, 0.1).
    EXPECT_NEAR(p1_obj->ang.y, std::atan2(-2.0f, 0.1f), 1e-5f);
}

TEST_F(ArenaBounds, Edges) {
    // Corrected positions land 0.001 inside the edge: 10.699 for the circle of 10.7, 4.999 for the
    // wall at 5. In the slanted circle row (10.6, 1.8) is 10.751744 from the centre, so both
    // coordinates shrink by 10.699 / 10.751744. In the square rows the step from x = 4.9 to 5.2
    // meets the wall a third of the way, at z = 0.1; pinning keeps that z, sliding keeps the full
    // 0.3.
    const struct {
        const char* what;
        bool square;
        RwV3d from, to, p2;
        RwV3d expect;
        u8 pinned, sliding;
        s32 axis_next_tick; // the axis re-derived in the next pass, both fighters on it
    } cases[] = {
        {"circle, straight in: stops where it crossed", false, {10.5f, 0, 0}, {10.9f, 0, 0},
         {6.0f, 0, 0}, {10.699f, 0, 0}, FOBJ_PINNED, 0, 0},
        {"circle, slanted: slides to the radial point", false, {10.6f, 0, 0}, {10.6f, 0, 1.8f},
         {6.0f, 0, -3.0f}, {10.6f / 10.751744f * 10.699f, 0, 1.8f / 10.751744f * 10.699f}, 0, 0, 1},
        {"square, the axis into the wall: pinned at the crossing", true, {4.9f, 0, 0},
         {5.2f, 0, 0.3f}, {0, 0, 0}, {4.999f, 0, 0.1f}, FOBJ_PINNED, 0, 0},
        {"square, the axis along the wall: slides", true, {4.9f, 0, 0}, {5.2f, 0, 0.3f},
         {4.0f, 0, -4.0f}, {4.999f, 0, 0.3f}, 0, FOBJ_SLIDING, 1},
        {"square, already beyond without crossing: left", true, {5.5f, 0, 0}, {5.6f, 0, 0.1f},
         {2.0f, 0, 0}, {5.6f, 0, 0.1f}, 0, 0, 0},
        {"square, inside: left", true, {4.0f, 0, 0}, {4.5f, 0, 0.5f}, {1.0f, 0, 0}, {4.5f, 0, 0.5f},
         0, 0, 0},
    };
    for (const auto& c : cases) {
        terminate_bgnd_collisions();
        if (c.square) UseSquare();
        start_constrain_proc();
        // With the process gone, constraining runs only where the row calls it, once for the step
        // and once for the axis check.
        destroy_qxprocs_pid(PID_CONSTRAIN);
        p1_obj->placement_flags = p2_obj->placement_flags = 0;
        p1_obj->extra_flags = 0;
        p2_obj->pos = c.p2;
        Pass(c.from, c.to);
        // The tolerance is a tenth of the 0.001 margin, so stopping exactly on the edge would
        // fail.
        EXPECT_NEAR(p1_obj->pos.x, c.expect.x, 1e-4f) << c.what;
        EXPECT_NEAR(p1_obj->pos.z, c.expect.z, 1e-4f) << c.what;
        EXPECT_EQ(p1_obj->placement_flags & FOBJ_PINNED, c.pinned) << c.what;
        EXPECT_EQ(p1_obj->extra_flags & FOBJ_SLIDING, c.sliding) << c.what;
        p1_obj->placement_flags |= FOBJ_TIGHTROPE;
        p2_obj->placement_flags |= FOBJ_TIGHTROPE;
        p_constrain_players();
        // Both fighters on the axis would normally hold it, as in TheFightAxis; the rows that slid
        // expect a new one all the same, since the slide took player 1 off the old line.
        EXPECT_EQ(tightrope_set_this_tick, c.axis_next_tick) << c.what;
    }
}

TEST_F(ArenaBounds, TheAxisWindow) {
    p1_obj->placement_flags = p2_obj->placement_flags = FOBJ_KEEP_APART;
    p1_obj->pos = {-2.5f, 0, 0};
    p2_obj->pos = {2.5f, 0, 0};
    p_constrain_players();
    // The window reaches 3.25 to each side of the midpoint, here 0, which leaves player 2 a gap of
    // 3.25 - 2.5 = 0.75.
    EXPECT_NEAR(left_wall, -3.25f, 1e-4f);
    EXPECT_NEAR(right_wall, 3.25f, 1e-4f);
    EXPECT_NEAR(right_wall_player_dist, 0.75f, 1e-4f);
    // Drifting to 6.5 apart: the window stays and holds player 2 at its wall.
    p2_obj->pos = {4.0f, 0, 0};
    p_constrain_players();
    // A window centred again on the new midpoint, 0.75, would reach 4.0 and let player 2 stay;
    // being held at 3.25 proves that it did not move.
    EXPECT_NEAR(p2_obj->pos.x, 3.25f, 1e-4f);
    EXPECT_NEAR(right_wall_player_dist, 0.0f, 1e-4f);
    // Closer than 5.5 the window follows the midpoint.
    p1_obj->pos = {-1.0f, 0, 0};
    p2_obj->pos = {4.0f, 0, 0};
    p_constrain_players();
    EXPECT_NEAR(p2_obj->pos.x, 4.0f, 1e-4f);
    // Now 5 apart, with the midpoint at (-1 + 4) / 2 = 1.5.
    EXPECT_NEAR(right_wall, 1.5f + 3.25f, 1e-4f);
    // Out of the fight: no window.
    p2_obj->extra_flags |= FOBJ_OUT_OF_FIGHT;
    p2_obj->pos = {9.0f, 0, 0};
    p_constrain_players();
    // 9.0 is far outside the window but still within the circle, so neither limit may move player
    // 2.
    EXPECT_NEAR(p2_obj->pos.x, 9.0f, 1e-4f);
}

TEST_F(ArenaBounds, AFallenHeadAcrossTheEdgeComesBackAFifthAPerTick) {
    RwMatrix head_mat = {};
    f1_.bones[16].objmat = &head_mat;
    // The offset is relative to the body and moves with it: at 10.2 the head is at 11.2, half a
    // unit past the circle of 10.7.
    f1_.bones[16].pos = {1.0f, 0.2f, 0.0f}; // the head a unit beyond the body
    p1_obj->pos = {10.2f, 0, 0};
    p1_life = 0.5f;
    last_p1_pos = p1_obj->pos;
    keep_players_heads_off_wall_edges();
    EXPECT_NEAR(p1_obj->pos.x, 10.2f, 1e-4f) << "alive";
    p1_life = 0.0f;
    // The body must reach 10.7 - 1.0 = 9.7. Steps are capped at 0.2, the last is the 0.1 that
    // remains, and the fourth tick shows that it then rests.
    for (const f32 x : {10.0f, 9.8f, 9.7f, 9.7f}) {
        last_p1_pos = p1_obj->pos;
        keep_players_heads_off_wall_edges();
        EXPECT_NEAR(p1_obj->pos.x, x, 1e-5f);
    }
    // The matrix is a local of this test, so the bone must not keep pointing at it.
    f1_.bones[16].objmat = nullptr;
}

s32 g_calls = 0, g_flag = -1;
RwV3d g_moved = {};
// The return value decides the obstacle's fate: nonzero breaks it, zero leaves it standing.
// Handing back the flag makes each row's outcome follow from the fighter's state.
s32 BreakWhenSlammed(u32, const RwV3d* moved, s32 break_flag) {
    ++g_calls;
    g_flag = break_flag;
    g_moved = *moved;
    return break_flag;
}

TEST_F(ArenaBounds, Obstacles) {
    bgnd_obstacle posts[] = {{3, 1, 3.0f, 0.0f, 0.5f, 2.0f}, {0, 0, 0, 0, 0, 0}};
    bgnd_data row = {};
    row.radius = 10.7f;
    row.obstacles = posts;
    row.obstacle_callback = BreakWhenSlammed;
    // Well clear of the post, so the calls counted below come from player 1 alone.
    p2_obj->pos = {-3.0f, 0, 0};
    // The post at x = 3 has radius 0.5, so 2.8 is pushed back to 2.5; the fighter's own width is
    // not added. At the exact centre there is no direction to push in, yet the arena is still
    // told.
    const struct {
        const char* what;
        u32 state;
        u8 no_reactions;
        RwV3d to;
        f32 expect_x;
        s32 calls, flag;
        u32 live;
    } cases[] = {
        {"walking in: pushed out, the arena told", 0x0100, 0, {2.8f, 0, 0}, 2.5f, 1, 0, 1},
        {"knocked back: it breaks", ST_WALL_ELIGIBLE, 0, {2.8f, 0, 0}, 2.5f, 1, 1, 0},
        {"no obstacle reactions: pushed, nobody told", ST_WALL_ELIGIBLE,
         FOBJ_OBSTACLE_EXEMPT, {2.8f, 0, 0}, 2.5f, 0, -1, 1},
        {"exactly at the centre: left there", 0x0100, 0, {3.0f, 0, 0}, 3.0f, 1, 0, 1},
    };
    for (const auto& c : cases) {
        // Cleared first, so the check below can pass only if the set-up itself raises the post.
        posts[0].live = 0;
        initialize_bgnd_collisions(&row);
        EXPECT_EQ(posts[0].live, 1u) << "stood up by the arena's set-up";
        g_calls = 0;
        // -1 stands for a callback that never ran, which a flag of 0 could not show.
        g_flag = -1;
        p1_pdata->state = c.state;
        p1_obj->state_flags = c.no_reactions;
        Pass({2.0f, 0, 0}, c.to);
        EXPECT_NEAR(p1_obj->pos.x, c.expect_x, 1e-5f) << c.what;
        EXPECT_EQ(g_calls, c.calls) << c.what;
        EXPECT_EQ(g_flag, c.flag) << c.what;
        EXPECT_EQ(posts[0].live, c.live) << c.what;
        if (c.calls) {
            // The callback gets the step the fighter attempted, 2.8 - 2.0 = 0.8, not the 0.5 left
            // after the push.
            EXPECT_NEAR(g_moved.x, c.to.x - 2.0f, 1e-5f) << c.what;
        }
    }
    // A broken obstacle no longer blocks.
    posts[0].live = 0;
    Pass({2.0f, 0, 0}, {2.8f, 0, 0});
    EXPECT_NEAR(p1_obj->pos.x, 2.8f, 1e-4f);
}

TEST_F(ArenaBounds, DistanceQueries) {
    const RwV3d a = {0, 0, 0}, b = {2, 0, 0};
    const struct {
        RwV3d p, q;
        s32 hit;
        f32 x;
    } segs[] = {
        {{1, 0, -1}, {1, 0, 1}, 1, 1.0f},
        {{2, 0, 0}, {2, 0, 1}, 1, 2.0f},   // an endpoint on an endpoint
        {{1, 0, 0.5f}, {1, 0, 1}, 0, 0},   // short of the side
        {{0, 0, 0}, {2, 0, 0}, 0, 0},      // parallel (collinear): never
        {{0, 0, 1}, {2, 0, 1}, 0, 0},      // parallel
    };
    for (const auto& s : segs) {
        RwV3d out = {9, 9, 9};
        EXPECT_EQ(xz_arena_velocity_intersection_test(&a, &b, &s.p, &s.q, &out), s.hit);
        if (s.hit) {
            EXPECT_NEAR(out.x, s.x, 1e-4f);
        }
    }
    // Circle.
    const RwV3d out_x = {1, 0, 0}, in_x = {-1, 0, 0};
    const RwV3d p = {5.0f, 0, 0};
    EXPECT_NEAR(xz_ray_circle_intersection_dist(&p, &out_x, 10.7f), 5.7f, 1e-5f);
    EXPECT_EQ(xz_ray_circle_intersection_dist(&p, &out_x, 5.0f), 0.0f) << "on the circle";
    EXPECT_NEAR(dist_from_plyr_pos_to_arena_edge(&p, &out_x), -5.7f, 1e-5f) << "straight out";
    // Looking back across the centre, the far edge is 5 + 10.7 = 15.7 away.
    EXPECT_NEAR(dist_from_plyr_pos_to_arena_edge(&p, &in_x), 15.7f, 1e-5f);
    RwV3d n;
    const RwV3d far = {11.7f, 0, 0};
    // The result is how far the second point lies past the edge, 11.7 - 10.7 = 1, and the normal
    // points back inside. A step of no length gives 0.
    EXPECT_NEAR(getintersection(&p, &far, &n), 1.0f, 1e-5f);
    EXPECT_NEAR(n.x, -1.0f, 1e-4f);
    EXPECT_EQ(getintersection(&far, &far, &n), 0.0f);
    // Square.
    UseSquare();
    // The point sits exactly on the side x = 5, and that already counts as outside.
    EXPECT_NEAR(dist_from_plyr_pos_to_arena_edge(&p, &in_x), 0.0f, 1e-5f) << "the point is outside";
    const RwV3d q = {2.0f, 0, 1.0f};
    EXPECT_NEAR(dist_from_plyr_pos_to_arena_edge(&q, &out_x), 3.0f, 1e-5f);
    const RwV3d far_q = {11.7f, 0, 1.0f};
    EXPECT_NEAR(getintersection(&q, &far_q, &n), 6.7f, 1e-4f);
    EXPECT_NEAR(n.x, -1.0f, 1e-4f);
    // The running fighter's view: toward the opponent, behind, and to either side.
    p_constrain_players();
    Become(2);
    RwV3d t;
    uv_to_opponent(&t);
    EXPECT_NEAR(t.x, -1.0f, 1e-4f);
    p2_obj->ang.y = kQxHalfPi * 3.0f; // facing -x: its back to the +x wall
    // Yaw of three quarter turns faces -x, so the distance is measured along +x, from player 2 at
    // x = 1 to the wall at x = 5.
    EXPECT_NEAR(dist_behind_me(), 4.0f, 1e-4f);
    f32 left = 0, right = 0;
    ASSERT_EQ(tr_dist_to_arena_edge(&left, &right), 1);
    EXPECT_NEAR(left, 5.0f, 1e-4f);
    EXPECT_NEAR(right, 5.0f, 1e-4f);
    // Without a running fighter both queries must answer 0 instead of following the null object.
    plyr_obj = nullptr;
    EXPECT_EQ(tr_dist_to_arena_edge(&left, &right), 0);
    EXPECT_EQ(dist_behind_me(), 0.0f);
}

} // namespace
