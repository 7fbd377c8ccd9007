// Collision shapes: the overlap rules, body and repel regions on the bones, attack windows (limb
// chains, mirroring, extension and sweep spheres, the 36-node cap) and the hit test.
#include "tests/fight/ArenaFixture.h"

#include <gtest/gtest.h>

namespace {

using arenatest::ArenaTest;
using arenatest::stand_in;

col_shape Sphere(f32 x, f32 y, f32 z, f32 r) {
    col_shape s;
    const RwV3d c = {x, y, z};
    build_col_shape_sphere(&s, &c, r);
    return s;
}

// Axis +y from base (0, 0, 0), radius r, length 2.
col_shape Upright(f32 r) {
    col_shape c = {};
    c.f[1] = 1.0f;
    c.f[6] = r;
    c.f[7] = 2.0f;
    c.kind = COL_CYLINDER;
    return c;
}

TEST(CollisionShapes, OverlapRules) {
    col_shape box = {};
    box.kind = COL_BOX;
    for (s32 i = 9; i < 15; ++i)
        box.f[i] = i % 2 ? -10.0f : 10.0f;
    const struct {
        const char* what;
        col_shape a, b;
        s32 hit;
    } cases[] = {
        {"spheres touching", Sphere(0, 0, 0, 0.5f), Sphere(1.0f, 0, 0, 0.5f), 1},
        {"spheres apart", Sphere(0, 0, 0, 0.5f), Sphere(1.01f, 0, 0, 0.5f), 0},
        {"sphere at the top cap plus its radius", Sphere(0, 2.5f, 0, 0.5f), Upright(0.25f), 1},
        {"sphere just beyond the top cap", Sphere(0, 2.51f, 0, 0.5f), Upright(0.25f), 0},
        {"cylinder first, sphere at the cap", Upright(0.25f), Sphere(0, 2.5f, 0, 0.5f), 1},
        {"sphere below the base by its radius", Sphere(0, -0.5f, 0, 0.5f), Upright(0.25f), 1},
        {"below the base by more, however wide", Sphere(0, -0.51f, 0, 0.5f), Upright(50.0f), 0},
        {"beside the cylinder, radii touching", Sphere(0.75f, 1.0f, 0, 0.5f), Upright(0.25f), 1},
        {"beside the cylinder, apart", Sphere(0.76f, 1.0f, 0, 0.5f), Upright(0.25f), 0},
        {"two cylinders in one place", Upright(1.0f), Upright(1.0f), 0},
        {"a box around a sphere", box, Sphere(0, 0, 0, 1.0f), 0},
        {"a sphere in a box", Sphere(0, 0, 0, 1.0f), box, 0},
        {"a shape without a kind", col_shape{}, Sphere(0, 0, 0, 1.0f), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(test_collision(&c.a, &c.b), c.hit) << c.what;
}

TEST(CollisionShapes, WorldShapesFollowTheFrame) {
    RwMatrix m = {};
    m.right = {0.0f, 0.0f, -1.0f}; // a quarter turn about y
    m.up = {0.0f, 1.0f, 0.0f};
    m.at = {1.0f, 0.0f, 0.0f};
    m.pos = {5.0f, 1.0f, 0.0f};
    col_shape cyl = {};
    cyl.f[2] = 1.0f;               // axis +z
    cyl.f[3] = 1.0f;               // base (1, 0, 0)
    cyl.f[6] = 0.5f;
    cyl.f[7] = 2.0f;
    cyl.kind = COL_CYLINDER;
    col_shape w;
    col_shape_to_world(&w, &cyl, &m);
    EXPECT_FLOAT_EQ(w.f[0], 1.0f); // the axis turned onto +x
    EXPECT_FLOAT_EQ(w.f[3], 5.0f); // the base (1, 0, 0) -> (5, 1, -1)
    EXPECT_FLOAT_EQ(w.f[4], 1.0f);
    EXPECT_FLOAT_EQ(w.f[5], -1.0f);
    EXPECT_FLOAT_EQ(w.f[6], 0.5f);
    col_shape box = {};
    box.f[0] = 1.0f, box.f[4] = 1.0f, box.f[8] = 1.0f;
    box.f[9] = -1.0f, box.f[10] = 1.0f;
    box.kind = COL_BOX;
    col_shape_to_world(&w, &box, &m);
    // The first axis turned onto -z: its extents shift by -z . pos = 0; the second (+y) by 1.
    EXPECT_FLOAT_EQ(w.f[9], -1.0f);
    EXPECT_FLOAT_EQ(w.f[11], box.f[11] + 1.0f);
}

class Collision : public ArenaTest {};

TEST_F(Collision, BodyAndRepelRegionsAndTheBossScales) {
    f2_.record->fighter_id = BOSS_FIGHTER_ID;
    init_p1_collision();
    init_p2_collision();
    for (const player_collision_info& info : plyr_collision) {
        EXPECT_EQ(info.num_col_regions, 20u);
        EXPECT_EQ(info.num_repel_regions, 7u);
        EXPECT_FLOAT_EQ(info.repel_scale, 1.0f);
    }
    EXPECT_TRUE(f1_.bones[16].flags & BONE_WORLD_CURRENT);
    EXPECT_FALSE(f1_.bones[3].flags & BONE_WORLD_CURRENT) << "not a collision bone";
    // Row 0 (thigh): body 0.225, repel 0.35; the boss's body 1.25 times, its repel unscaled.
    EXPECT_FLOAT_EQ(p1_col_regions[0].world.f[3], 0.225f);
    EXPECT_FLOAT_EQ(p2_col_regions[0].world.f[3], 0.225f * 1.25f);
    EXPECT_FLOAT_EQ(plyr_collision[1].repel_regions[0].world.f[3], 0.35f);
    EXPECT_EQ(p1_col_regions[0].bone, &f1_.bones[1]);

    // Repel: all bones of each at one point 0.5 apart; the boss's repel counts 1.2 times.
    f1_.obj->pos = {0.0f, 0.0f, 0.0f};
    f2_.obj->pos = {0.5f, 0.0f, 0.0f};
    for (stand_in* f : {&f1_, &f2_})
        for (s32 i = 0; i < arenatest::kBones; ++i)
            f->bones[i].world.pos = f->obj->pos;
    p_collision_update();
    EXPECT_NEAR(repel_check_plyrs(), 0.35f + 0.35f - 0.5f, 1e-6f);
    Become(2);
    set_plyr_repel_scale(1.2f);
    EXPECT_NEAR(repel_check_plyrs(), 0.35f + 0.42f - 0.5f, 1e-6f);
    f2_.obj->pos.x = 2.0f;
    for (s32 i = 0; i < arenatest::kBones; ++i)
        f2_.bones[i].world.pos = f2_.obj->pos;
    EXPECT_GT(repel_check_plyrs(), 0.0f) << "the shapes are last tick's until the process runs";
    p_collision_update();
    EXPECT_EQ(repel_check_plyrs(), 0.0f);
    // A fighter deleted since (its object no longer player 1's) is not followed into its bones.
    const f32 was = p1_col_regions[0].world.f[0];
    arenatest::ArenaTest::ShiftBones(&f1_, {1.0f, 0.0f, 0.0f});
    p1_obj = nullptr;
    p_collision_update();
    EXPECT_EQ(p1_col_regions[0].world.f[0], was);
}

TEST_F(Collision, AMirroredLeftArmUsesTheRightArm) {
    init_p1_collision();
    Become(1);
    start_plyr_attack(0.0f);
    for (const bool mirrored : {false, true}) {
        f1_.obj->state_flags = mirrored ? QXOBJ_MIRRORED : 0;
        set_plyr_attack_region(6, 1.0f, 0.0f); // arm_left
        const player_collision_info& info = plyr_collision[0];
        const s32 left[] = {15, 18, 20, 22, 24}, right[] = {17, 19, 21, 23, 25};
        ASSERT_EQ(info.num_attack_regions, 5u);
        for (s32 i = 0; i < 5; ++i) {
            const s32 bone = mirrored ? right[i] : left[i];
            EXPECT_EQ(info.attack_regions[i].bone, &f1_.bones[bone]) << mirrored << " " << i;
            EXPECT_FLOAT_EQ(info.attack_regions[i].world.f[1], f1_.bones[bone].world.pos.y);
        }
        collide_plyr_vs_plyr();
    }
}

TEST_F(Collision, ReachExtensionSweepAndTheCap) {
    init_p1_collision();
    Become(1);
    f1_.obj->ang.y = kQxHalfPi; // facing +x
    start_plyr_attack(0.5f);
    set_plyr_attack_region(3, 2.0f, 0.3f); // lowleg_l: shin 4, foot 7, then the extension
    const player_collision_info& info = plyr_collision[0];
    ASSERT_EQ(info.num_attack_regions, 3u) << "no sweep on the window's first tick";
    const RwV3d shin = f1_.bones[4].world.pos, foot = f1_.bones[7].world.pos;
    EXPECT_NEAR(info.attack_regions[0].world.f[0], shin.x + 0.5f, 1e-5f) << "the reach";
    EXPECT_FLOAT_EQ(info.attack_regions[1].world.f[3], 2.0f * 0.188f);
    RwV3d d;
    v3_sub_v3(&d, &foot, &shin);
    const f32 len = length_v3(&d);
    EXPECT_NEAR(info.attack_regions[2].world.f[1], foot.y + d.y / len * 0.3f, 1e-5f);
    EXPECT_EQ(collide_plyr_vs_plyr(), 0);
    EXPECT_EQ(info.num_attack_regions, 0u) << "the test ends the tick's regions";

    // Next tick the limb moved 0.3 (under twice 0.376): no sweep; then 1.0: one sphere each,
    // halfway back.
    arenatest::ArenaTest::ShiftBones(&f1_, {0.0f, 0.0f, 0.3f});
    set_plyr_attack_region(3, 2.0f, 0.3f);
    EXPECT_EQ(info.num_attack_regions, 3u);
    collide_plyr_vs_plyr();
    arenatest::ArenaTest::ShiftBones(&f1_, {0.0f, 0.0f, 1.0f});
    set_plyr_attack_region(3, 2.0f, 0.3f);
    ASSERT_EQ(info.num_attack_regions, 6u);
    EXPECT_NEAR(info.attack_regions[3].world.f[2], info.attack_regions[0].world.f[2] - 0.5f, 1e-5f);
    collide_plyr_vs_plyr();

    // Built without tests, the regions pile up to 36 and the rest is dropped silently.
    for (s32 i = 0; i < 6; ++i)
        set_plyr_attack_region(13, 1.0f, 0.2f); // leg_both: 8 spheres and 2 extensions
    EXPECT_EQ(info.num_attack_regions, MAX_ATTACK_REGIONS);
    collide_plyr_vs_plyr();
}

s32 g_obstacle_calls = 0;
s32 CountAndBreak(u32, const RwV3d*, s32 break_flag) {
    ++g_obstacle_calls;
    return break_flag;
}

TEST_F(Collision, HitsOnlyABodyAndTestsObstaclesOnlyThen) {
    init_p1_collision();
    Become(1);
    bgnd_obstacle posts[] = {{7, 1, -1.0f, 0.0f, 2.0f, 3.0f}, {0, 0, 0, 0, 0, 0}};
    arena_obstacles = posts;
    arena_obstacle_cb = CountAndBreak;
    g_obstacle_calls = 0;
    start_plyr_attack(0.0f);
    // Player 2 without body regions: no hit, and the obstacle is not tested either.
    set_plyr_attack_region(1, 1.0f, 0.0f);
    EXPECT_EQ(collide_plyr_vs_plyr(), 0);
    EXPECT_EQ(g_obstacle_calls, 0);
    // With a body, the player's forearm inside player 2's: a hit; the obstacle, told of the first
    // sphere, breaks and is not tested for the rest.
    init_p2_collision();
    arenatest::ArenaTest::PlaceBones(&f2_, f1_.obj->pos);
    p_collision_update();
    set_plyr_attack_region(1, 1.0f, 0.0f);
    EXPECT_EQ(collide_plyr_vs_plyr(), 1);
    EXPECT_EQ(g_obstacle_calls, 1);
    EXPECT_EQ(posts[0].live, 0u) << "the arena's callback broke it";
    EXPECT_EQ(collide_sphere_vs_plyr(1, &f1_.obj->pos, 0.1f), 1);
    EXPECT_EQ(collide_sphere_vs_plyr(0, nullptr, 0.1f), 0);
    const RwV3d base = {-1.0f, 0.0f, -5.0f};
    EXPECT_EQ(collide_cylinder_vs_plyr(1, &base, nullptr, 0.1f, 10.0f), 1) << "along +z";
    EXPECT_EQ(collide_cylinder_vs_plyr(1, &base, nullptr, 0.1f, 4.0f), 0);
}

TEST_F(Collision, ABrokenObstacleIsNeverTestedAgain) {
    bgnd_obstacle posts[] = {{7, 1, 0.0f, 0.0f, 0.5f, 2.0f}, {0, 0, 0, 0, 0, 0}};
    arena_obstacles = posts;
    arena_obstacle_cb = CountAndBreak;
    g_obstacle_calls = 0;
    const col_shape s = Sphere(0.0f, 1.0f, 0.0f, 0.2f);
    EXPECT_EQ(test_collision_vs_obstacles(f1_.obj, &s), 1);
    EXPECT_EQ(posts[0].live, 0u);
    EXPECT_EQ(test_collision_vs_obstacles(f1_.obj, &s), 0);
    EXPECT_EQ(g_obstacle_calls, 1);
    arena_obstacle_cb = nullptr;
    posts[0].live = 1;
    EXPECT_EQ(test_collision_vs_obstacles(f1_.obj, &s), 1) << "no callback: contact only";
    const col_shape far = Sphere(3.0f, 1.0f, 0.0f, 0.2f);
    EXPECT_EQ(test_collision_vs_obstacles(f1_.obj, &far), 0);
}

} // namespace
