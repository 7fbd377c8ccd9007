// The cloth engine: the array and its order, tables, the integration step and its game-speed
// factors, stretch and springs, the colliders at their bounds, floors, the write-back, and
// moving an object with its cloth.
#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "tests/rig/ClothFixture.h"

#include <cstring>

namespace {

using clothtest::ClothTest;
using clothtest::dist;
using clothtest::expect_v3;
using rigtest::tree_bone;

TEST_F(ClothTest, ArrayHoldsEveryClothBoneParentsFirstAndListsTheObject) {
    // The child chain bone comes first in the table; its cloth parent still comes first in the
    // array.
    static const s32 list[] = {0x1000, 0x2002, 0x2001, 0x1001, 0};
    const std::vector<tree_bone> t = {{0x1000, 0, {0, 1, 0}},
                                      {0x2001, 0x1000, {0, 0.5f, 0}},
                                      {0x2002, 0x2001, {0, 0.2f, 0}},
                                      {0x1001, 0x1000, {0, 2, 0}}};
    qxobj* o = MakeFrom(t, list);
    Start(o);
    ASSERT_EQ(o->num_cloth_bones, 2);
    EXPECT_EQ(o->cloth_bones[0].bone->tag, 0x2001);
    EXPECT_EQ(o->cloth_bones[1].bone->tag, 0x2002);
    for (s32 i = 0; i < 2; ++i) {
        const cloth_bone& cb = o->cloth_bones[i];
        EXPECT_EQ(cb.bone->cloth, &cb);
        EXPECT_EQ(cb.state, 0);
        EXPECT_EQ(cb.mass, 0.0f);
        EXPECT_EQ(cb.give, 0.0f);
        EXPECT_EQ(cb.anchor_pull, 1.0f);
        EXPECT_TRUE(cb.bone->flags & BONE_WORLD_CURRENT);
    }
    EXPECT_NEAR(o->cloth_bones[0].rest_length, 0.5f, 1e-6f);
    expect_v3(o->cloth_bones[1].rest_dir, {0, -1, 0}, 1e-6f, "rest direction");
    // The cloth bones' position parents follow the pose; the other body bone does not.
    EXPECT_TRUE(o->bones[0].flags & BONE_WORLD_CURRENT);
    EXPECT_FALSE(o->bones[3].flags & BONE_WORLD_CURRENT);
    EXPECT_NE(find_in_qxlist(&o->header, &cloth_qxobj_list), nullptr);

    // Without cloth bones: no array, not listed.
    static const s32 body[] = {0x1000, 0x1001, 0};
    qxobj* plain = MakeFrom({{0x1000, 0, {0, 1, 0}}, {0x1001, 0x1000, {0, 2, 0}}}, body);
    Start(plain);
    EXPECT_EQ(plain->num_cloth_bones, 0);
    EXPECT_EQ(plain->cloth_bones, nullptr);
    EXPECT_EQ(find_in_qxlist(&plain->header, &cloth_qxobj_list), nullptr);
}

TEST_F(ClothTest, RowsMatchByTheLowTwelveBitsAndConvertTheirParameters) {
    qxobj* o = MakeChain();
    Start(o);
    EXPECT_EQ(find_cloth_bone(o, 0x2002), &o->cloth_bones[1]);
    EXPECT_EQ(find_cloth_bone(o, 2), &o->cloth_bones[1]);
    EXPECT_EQ(find_cloth_bone(o, 0x5001), &o->cloth_bones[0]);
    EXPECT_EQ(find_cloth_bone(o, 3), nullptr);
    // Row 1 only, and a row for a tag the model lacks.
    const cloth_bone_row rows[] = {Row(0x7001, 0.6f, 0.25f, 0.5f, 0.2f, 0.5f, 0.39f),
                                   Row(9, 1, 1, 1)};
    cloth_bones_init_by_tbl(o, rows, 2);
    const cloth_bone& a = o->cloth_bones[0];
    EXPECT_EQ(a.state, 1);
    EXPECT_TRUE(a.bone->flags & BONE_FROZEN);
    EXPECT_NEAR(a.anchor_pull, 0.36f, 1e-6f);
    EXPECT_NEAR(a.velocity_keep, 0.5f, 1e-5f);
    EXPECT_NEAR(a.mass, 0.25f, 1e-7f);
    EXPECT_NEAR(a.gravity, -0.01f, 1e-7f);
    EXPECT_NEAR(a.give, 0.2f, 1e-7f);
    EXPECT_NEAR(a.contact_keep, 0.75f, 1e-6f);
    EXPECT_NEAR(a.extra_softness, 0.39f, 1e-7f);
    EXPECT_EQ(o->cloth_bones[1].state, 0);
    EXPECT_FALSE(o->cloth_bones[1].bone->flags & BONE_FROZEN);
    // Two bones alike in the low 12 bits: the first in array order takes the row.
    static const s32 twins[] = {0x1000, 0x3001, 0x2001, 0};
    qxobj* t = MakeFrom({{0x1000, 0, {0, 1, 0}},
                         {0x3001, 0x1000, {0.2f, 0.5f, 0}},
                         {0x2001, 0x1000, {-0.2f, 0.5f, 0}}},
                        twins);
    Start(t);
    ASSERT_EQ(t->num_cloth_bones, 2);
    EXPECT_EQ(find_cloth_bone(t, 1), &t->cloth_bones[0]);
    EXPECT_EQ(t->cloth_bones[0].bone->tag, 0x3001);
    cloth_bones_init_by_tbl(t, rows, 1);
    EXPECT_EQ(t->cloth_bones[0].state, 1);
    EXPECT_EQ(t->cloth_bones[1].state, 0);
    // A non-positive inertia keeps no velocity.
    const f32 zero[8] = {0, -0.1f, 0, 0, 0, 0, 0, 0};
    cloth_bone_init_data(&o->cloth_bones[1], zero);
    EXPECT_EQ(o->cloth_bones[1].velocity_keep, 0.0f);
}

TEST_F(ClothTest, ABoneWithoutARowStaysAnimated) {
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 1);
    // The parent swings out; the unsimulated child follows it through the hierarchy, and the
    // cloth update neither moves nor writes it.
    o->bones[2].world.pos = {0.3f, 0.6f, 0.0f};
    qxbone* child = &o->bones[3];
    child->q_anim = {0, 0, 0.38268343f, 0.92387953f};
    Tick(o);
    const RwMatrix animated = *child->objmat;
    const cloth_bone saved = o->cloth_bones[1];
    qxobj_update_cloth(o);
    EXPECT_EQ(std::memcmp(&animated, child->objmat, sizeof(RwMatrix)), 0);
    expect_v3(o->cloth_bones[1].velocity, saved.velocity, 0.0f, "velocity");
    // The next hierarchy update places it below its moved parent.
    update_bone_hierarchy(o);
    RwV3d from_parent;
    v3_sub_v3(&from_parent, &child->pos, &o->bones[2].pos);
    EXPECT_NEAR(length_v3(&from_parent), 0.3f, 1e-5f);
}

// A pendulum let go from the side settles hanging straight down at its rest length, at every
// game speed.
class ClothPendulum : public ClothTest, public ::testing::WithParamInterface<f32> {};

TEST_P(ClothPendulum, SettlesBelowItsParentAtItsRestLength) {
    set_game_speed(GetParam());
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f), Row(2, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 2);
    o->bones[2].world.pos = {0.35f, 0.65f, 0.0f};
    o->bones[3].world.pos = {0.6f, 0.5f, 0.0f};
    const RwV3d root = o->bones[0].world.pos;
    f32 farthest = 0;
    for (s32 t = 0; t < 400; ++t) {
        Tick(o);
        // After the first ticks the stretch holds the length every tick.
        if (t > 0) {
            EXPECT_NEAR(dist(o->bones[2].world.pos, root), 0.5f, 1e-4f) << t;
        }
        farthest = std::max(farthest, std::fabs(o->bones[3].world.pos.x));
    }
    expect_v3(o->bones[2].world.pos, {0, 0.5f, 0}, 2e-3f, "upper bone");
    expect_v3(o->bones[3].world.pos, {0, 0.2f, 0}, 2e-3f, "lower bone");
    EXPECT_NEAR(dist(o->bones[3].world.pos, o->bones[2].world.pos), 0.3f, 1e-4f);
    EXPECT_GT(farthest, 0.3f);
    // Hanging straight: the written rotations are the identity, positions in object space.
    EXPECT_NEAR(o->bones[3].objmat->up.y, 1.0f, 1e-3f);
    EXPECT_NEAR(o->bones[3].objmat->right.x, 1.0f, 1e-3f);
    expect_v3(o->bones[3].objmat->pos, {0, 0.2f, 0}, 2e-3f, "object space");
}

INSTANTIATE_TEST_SUITE_P(GameSpeeds, ClothPendulum, ::testing::Values(1.0f, 1.2f, 0.5f));

TEST_F(ClothTest, TheWrittenRotationTurnsTheRestDirectionOntoTheBone) {
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 1);
    // The object half a turn about y at (5 0 0): world and object space differ.
    RwMatrix* m = RwFrameGetMatrix(o->frame);
    y_angle_to_RwMatrix(m, kQxPi);
    m->pos = o->pos = {5, 0, 0};
    update_bone_hierarchy(o);
    cloth_bone* cb = &o->cloth_bones[0];
    cloth_obj = o;
    cloth_obj_mat = *m;
    ASSERT_TRUE(RwMatrixInvert(&cloth_obj_mat_inv, m));
    // Out to the world's +x side of the parent, which is the object's -x side.
    cb->new_pos = {5.3f, 0.6f, 0.0f};
    set_cloth_pos(cb);
    expect_v3(cb->bone->pos, {-0.3f, 0.6f, 0.0f}, 1e-5f, "object space position");
    RwV3d dir;
    v3_x_mat(&dir, &cb->rest_dir, cb->bone->objmat);
    expect_v3(dir, {-0.6f, -0.8f, 0.0f}, 1e-4f, "rest direction turned");
    v3_x_mat(&dir, &cb->rest_dir, &cb->bone->world);
    expect_v3(dir, {0.6f, -0.8f, 0.0f}, 1e-4f, "in the world");

    // An animation that wrote the bone this tick with full weight gives its own rotation.
    cb->bone->q_anim = {0, 0, 0, 1};
    cb->bone->rot_weight = 1.0f;
    cb->bone->weight_tick = exec_tick_ctr;
    set_cloth_pos(cb);
    expect_v3(cb->bone->objmat->up, {0, 1, 0}, 1e-5f, "animated");
    cb->bone->weight_tick = exec_tick_ctr - 1;
    set_cloth_pos(cb);
    v3_x_mat(&dir, &cb->rest_dir, cb->bone->objmat);
    expect_v3(dir, {-0.6f, -0.8f, 0.0f}, 1e-4f, "a stale weight");
}

// One integration step against the formulas, at the three game speeds, with the velocity
// factor never below 0.
TEST_F(ClothTest, IntegrationStepFactorsFollowTheGameSpeed) {
    struct Case {
        f32 speed;
        f32 inertia;
        f32 contact;
    } cases[] = {{1.0f, 0.25f, 0},     {1.2f, 0.25f, 0},     {0.5f, 0.25f, 0},     {1.2f, 0.0f, 0},
                 {1.0f, 0.25f, 0.02f}, {1.0f, 0.25f, 0.01f}, {1.2f, 0.25f, 0.005f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " inertia " << c.inertia
                                        << " contact " << c.contact);
        set_game_speed(c.speed);
        qxobj* o = MakeChain();
        Start(o);
        const cloth_bone_row rows[] = {Row(1, 0.5f, c.inertia, 0.5f, 0, 0.6f)};
        cloth_bones_init_by_tbl(o, rows, 1);
        cloth_bone* cb = &o->cloth_bones[0];
        cloth_obj = o;
        cloth_obj_mat = *RwFrameGetMatrix(o->frame);
        cb->velocity = {0.1f, 0.0f, 0.0f};
        cb->contact_depth = c.contact;
        cb->bone->world.pos = {0.2f, 0.5f, 0.0f};
        calc_cloth_dwp(cb);
        expect_v3(cb->desired_pos, {0, 0.5f, 0}, 1e-6f, "desired");
        const f32 s = std::sqrt(c.speed);
        f32 keep = std::max(0.0f, 1.0f - (1.0f - cb->velocity_keep) * s);
        if (c.contact > 0) keep *= 1.0f - 0.36f * std::min(1.0f, c.contact * 50.0f * s);
        const f32 pull = c.speed < 1.0f ? 0.25f * s : 0.25f;
        const f32 vx = 0.1f * keep - 0.2f * pull;
        const f32 vy = -0.01f * c.speed;
        expect_v3(cb->new_pos, {0.2f + vx, 0.5f + vy, 0}, 2e-5f, "new position");
    }
}

TEST_F(ClothTest, FloorsAfterIntegration) {
    struct Case {
        bool own;
        f32 height;
        f32 object_floor;
        f32 want;
    } cases[] = {{false, 0, 0, 0.1f},
                 {true, 0.05f, 0, 0.05f},
                 {true, -0.05f, 0, -0.05f},
                 {false, 0, 0.5f, 0.6f},
                 {true, 0.05f, 0.5f, 0.55f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "own " << c.own << " floor " << c.object_floor);
        qxobj* o = MakeChain();
        o->floor_height = c.object_floor;
        Start(o);
        const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
        cloth_bones_init_by_tbl(o, rows, 1);
        cloth_bone* cb = &o->cloth_bones[0];
        if (c.own) {
            cb->flags |= CLOTH_OWN_FLOOR;
            cb->floor_height = c.height;
        }
        cloth_obj = o;
        cloth_obj_mat = *RwFrameGetMatrix(o->frame);
        cb->bone->world.pos = {0, -1.0f, 0};
        cb->velocity = {0, -1.0f, 0};
        calc_cloth_dwp(cb);
        EXPECT_NEAR(cb->new_pos.y, c.want, 1e-6f);
    }
}

TEST_F(ClothTest, StretchSharesTheCorrectionByGive) {
    struct Case {
        f32 give, parent_give;
        bool parent_simulated;
        f32 len; // placed along +x from the parent
    } cases[] = {{0.2f, 0.1f, true, 0.2f},
                 {0.2f, 0.1f, true, 0.4f},
                 {0.2f, 0.0f, true, 0.4f},
                 {0.0f, 0.3f, true, 0.5f},
                 {0.3f, 0.3f, false, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "give " << c.give << "/" << c.parent_give << " len " << c.len);
        qxobj* o = MakeChain();
        Start(o);
        const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0, c.parent_give),
                                       Row(2, 0, 0.5f, 0, c.give)};
        cloth_bones_init_by_tbl(o, rows, c.parent_simulated ? 2 : 0);
        if (!c.parent_simulated) cloth_bones_init_by_tbl(o, rows + 1, 1);
        cloth_bone* p = &o->cloth_bones[0];
        cloth_bone* b = &o->cloth_bones[1];
        const RwV3d anchor = c.parent_simulated ? RwV3d{0, 0.5f, 0} : p->bone->world.pos;
        p->new_pos = {0, 0.5f, 0};
        b->new_pos = {anchor.x + c.len, anchor.y, anchor.z};
        calc_cloth_stretch(b);
        const f32 e = (1.0f - 0.1f * c.give) * std::fabs(c.len - 0.3f);
        const f32 share = c.parent_simulated && c.parent_give != 0.0f
                              ? e * c.parent_give / (c.give + c.parent_give)
                              : 0.0f;
        const f32 sign = c.len < 0.3f ? 1.0f : -1.0f; // apart when short, together when long
        EXPECT_NEAR(b->new_pos.x, anchor.x + c.len + sign * (e - share), 1e-5f);
        if (c.parent_simulated) {
            EXPECT_NEAR(p->new_pos.x, -sign * share, 1e-5f);
        }
        EXPECT_NEAR(b->current_length, c.len + sign * e, 1e-5f);
    }
}

TEST_F(ClothTest, SpringsMoveEachEndByTheOtherEndsMass) {
    struct Case {
        f32 mass_a, mass_b, len;
        f32 move_a, move_b; // along the axis from a to b
    } cases[] = {
        // e = 0.5 (0.6 - 0.4) = 0.1 apart: b moves e m(a) / (m(a) + m(b)).
        {0.3f, 0.1f, 0.6f, 0.025f, -0.075f},
        {0.3f, 0.1f, 0.2f, -0.025f, 0.075f},
        // Two massless ends share equally instead of dividing by zero.
        {0.0f, 0.0f, 0.6f, 0.05f, -0.05f},
        {0.0f, 0.0f, 0.2f, -0.05f, 0.05f},
        {0.0f, 0.2f, 0.6f, 0.1f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mass_a << " " << c.mass_b << " " << c.len);
        qxobj* o = MakeChain();
        Start(o);
        cloth_bone* a = &o->cloth_bones[0];
        cloth_bone* b = &o->cloth_bones[1];
        a->mass = c.mass_a;
        b->mass = c.mass_b;
        cloth_force* f = insert_cloth_force(o, 1, 0x2002, 0.4f, 0.5f);
        ASSERT_NE(f, nullptr);
        a->new_pos = {0, 1, 0};
        b->new_pos = {c.len, 1, 0};
        do_cloth_force(f);
        expect_v3(a->new_pos, {c.move_a, 1, 0}, 1e-5f, "a");
        expect_v3(b->new_pos, {c.len + c.move_b, 1, 0}, 1e-5f, "b");
    }
    // Both ends at one place: no direction, nothing moves.
    qxobj* o = MakeChain();
    Start(o);
    cloth_force* f = insert_cloth_force_bones(o, &o->cloth_bones[0], &o->cloth_bones[1], 0.4f, 1);
    o->cloth_bones[0].new_pos = o->cloth_bones[1].new_pos = {1, 2, 3};
    do_cloth_force(f);
    expect_v3(o->cloth_bones[0].new_pos, {1, 2, 3}, 0, "a");
    expect_v3(o->cloth_bones[1].new_pos, {1, 2, 3}, 0, "b");
    EXPECT_EQ(insert_cloth_force(o, 1, 7, 0.1f, 1), nullptr);
    EXPECT_EQ(insert_cloth_force_bones(o, nullptr, &o->cloth_bones[0], 0.1f, 1), nullptr);
    // Newest first on the list.
    cloth_force* g = insert_cloth_force(o, 2, 1, 0.1f, 1);
    EXPECT_EQ(first_qxhdr(&o->cloth_forces), &g->header);
}

// A cylinder of radius 0.2 on the body segment from (0 1 0) to (0 2 0): t is the height above
// 1, the bounds -0.2 and 1.2.
class ClothCylinder : public ClothTest {
  protected:
    void SetUp() override {
        ClothTest::SetUp();
        o_ = MakeChain();
        Start(o_);
        const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0)};
        cloth_bones_init_by_tbl(o_, rows, 1);
        cb_ = &o_->cloth_bones[0];
        c_ = insert_cloth_coll(o_, 1, 0.2f);
        ASSERT_NE(c_, nullptr);
        update_bone_hierarchy(o_);
        plyr_obj = o_;
        cloth_coll_add_member(c_, 1);
        cloth_obj = o_;
    }
    // The member's new position after the collider acted on it from p.
    RwV3d Collide(RwV3d p) {
        cb_->new_pos = p;
        cb_->contact_depth = 0;
        do_cloth_colls(&c_->header);
        return cb_->new_pos;
    }
    qxobj* o_ = nullptr;
    cloth_bone* cb_ = nullptr;
    cloth_coll* c_ = nullptr;
};

TEST_F(ClothCylinder, BoundsAndPushesOfTheThreeTests) {
    EXPECT_NEAR(c_->lower, -0.2f, 1e-6f);
    EXPECT_NEAR(c_->upper, 1.2f, 1e-6f);
    EXPECT_TRUE(o_->bones[1].flags & BONE_WORLD_CURRENT);
    // Bounds whose t values are exact in binary.
    c_->lower = -0.25f;
    c_->upper = 1.25f;
    struct Case {
        cloth_point_test test;
        RwV3d from, to;
        f32 depth;
    } cases[] = {
        // rel: pushed by (r^2 - q) / r = (0.04 - 0.01) / 0.2 along the way out.
        {cloth_coll_point_cyl_rel, {0.1f, 1.5f, 0}, {0.25f, 1.5f, 0}, 0.15f},
        // The lower bound itself is outside, the upper bound inside.
        {cloth_coll_point_cyl_rel, {0.1f, 0.75f, 0}, {0.1f, 0.75f, 0}, 0},
        {cloth_coll_point_cyl_rel, {0.1f, 0.875f, 0}, {0.25f, 0.875f, 0}, 0.15f},
        {cloth_coll_point_cyl_rel, {0.1f, 2.25f, 0}, {0.25f, 2.25f, 0}, 0.15f},
        {cloth_coll_point_cyl_rel, {0.1f, 2.375f, 0}, {0.1f, 2.375f, 0}, 0},
        {cloth_coll_point_cyl_rel, {0.3f, 1.5f, 0}, {0.3f, 1.5f, 0}, 0},
        // abs: onto the surface.
        {cloth_coll_point_cyl_abs, {0, 1.5f, 0.1f}, {0, 1.5f, 0.2f}, 0.1f},
        {cloth_coll_point_cyl_abs, {0, 0.75f, 0.1f}, {0, 0.75f, 0.1f}, 0},
        // inside: pulled back onto the surface from outside, the axis point held at the lower
        // bound, and no upper bound.
        {cloth_coll_point_cyl_inside, {0.5f, 1.5f, 0}, {0.2f, 1.5f, 0}, 0},
        {cloth_coll_point_cyl_inside, {0.1f, 1.5f, 0}, {0.1f, 1.5f, 0}, 0},
        {cloth_coll_point_cyl_inside, {0, 0.3f, 0.5f}, {0, 0, 0}, 0},
        {cloth_coll_point_cyl_inside, {0.4f, 5.0f, 0}, {0.2f, 5.0f, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << " " << c.from.y << " " << c.from.z);
        c_->point_test = c.test;
        const RwV3d got = Collide(c.from);
        if (c.test == cloth_coll_point_cyl_inside && c.from.y < 0.75f) {
            // From (0 0.3 0.5) toward the axis point held at (0 0.75 0): onto the surface.
            const f32 l = std::sqrt(0.45f * 0.45f + 0.5f * 0.5f);
            expect_v3(got, {0, 0.75f - 0.2f * 0.45f / l, 0.2f * 0.5f / l}, 1e-5f, "clamped");
        } else {
            expect_v3(got, c.to, 1e-5f);
        }
        EXPECT_NEAR(cb_->contact_depth, c.depth, 1e-5f);
    }
}

TEST_F(ClothCylinder, CollisionOffsetExtraPointsAndHiddenBones) {
    // The offset turns the push: from (0.1 1.5 0) with offset (0 0 0.3) the push points from the
    // axis toward (0.1 1.5 0.3).
    set_coll_offset(cb_, 0, 0, 0.3f);
    RwV3d got = Collide({0.1f, 1.5f, 0});
    const f32 n = std::sqrt(0.1f * 0.1f + 0.3f * 0.3f);
    expect_v3(got, {0.1f + 0.15f * 0.1f / n, 1.5f, 0.15f * 0.3f / n}, 1e-5f, "offset");
    set_coll_offset_xz(cb_, 0, 0);
    EXPECT_EQ(cb_->coll_offset.y, 0.0f);
    set_coll_offset(nullptr, 1, 1, 1);

    // An extra point 0.25 to the side that lands in the cylinder pushes the bone by the soft
    // share of its push.
    cb_->extra_softness = 0.5f;
    plyr_obj = o_;
    cloth_extra_point(1, -0.25f, 0, 0);
    cloth_extra_point(1, 0, 0, 5.0f);
    cloth_extra_point(1, 0, 0, 6.0f); // a third is not kept
    EXPECT_EQ(cb_->num_extra_points, 2);
    got = Collide({0.35f, 1.5f, 0});
    // The extra point at 0.1 is pushed by 0.15 outward (toward +x), halved.
    expect_v3(got, {0.35f + 0.075f, 1.5f, 0}, 1e-5f, "extra point");

    // A hidden collider bone switches the cylinder off; an unsimulated member is skipped.
    o_->bones[1].vis_flags |= BONE_HIDDEN;
    expect_v3(Collide({0.1f, 1.5f, 0}), {0.1f, 1.5f, 0}, 0, "hidden");
    o_->bones[1].vis_flags = 0;
    cb_->state = 0;
    expect_v3(Collide({0.1f, 1.5f, 0}), {0.1f, 1.5f, 0}, 0, "unsimulated");
}

TEST_F(ClothCylinder, MembersStopAtTwelve) {
    for (s32 i = 0; i < 14; ++i)
        cloth_coll_add_member(c_, 2);
    EXPECT_EQ(c_->num_members, 12u);
    cloth_coll_add_member(nullptr, 1);
    cloth_coll_add_member(c_, 9);
    EXPECT_EQ(c_->num_members, 12u);
}

// A set-up's bone index that the model does not have names no collider.
TEST_F(ClothCylinder, ABoneTheModelLacksGetsNoCollider) {
    for (s32 bone : {-1, o_->num_bones, o_->num_bones + 40}) {
        SCOPED_TRACE(bone);
        EXPECT_EQ(insert_cloth_coll(o_, bone, 0.1f), nullptr);
        EXPECT_EQ(insert_cloth_coll_plane(o_, bone, 0, 0, 0, 0, 1, 0), nullptr);
    }
}

TEST_F(ClothTest, HalfSpacesPushMembersBackToTheNormalsSide) {
    qxobj* o = MakeChain();
    Start(o);
    plyr_obj = o;
    // Through (0 0 0.5) in bone 1's space with normal +z (given unnormalised).
    cloth_coll_plane* p = insert_cloth_coll_plane(o, 1, 0, 0, 0.5f, 0, 0, 3.0f);
    ASSERT_NE(p, nullptr);
    expect_v3(p->normal, {0, 0, 1}, 1e-6f, "normal");
    EXPECT_TRUE(o->bones[1].flags & BONE_WORLD_CURRENT);
    update_bone_hierarchy(o);
    // Added twice: tested twice, the second test finds it on the plane.
    cloth_coll_plane_add_member(p, 1);
    cloth_coll_plane_add_member(p, 1);
    cloth_coll_plane_add_member(p, 2);
    EXPECT_EQ(p->num_members, 3u);
    cloth_bone* a = &o->cloth_bones[0];
    cloth_bone* b = &o->cloth_bones[1];
    a->new_pos = {0.3f, 1, 0.2f}; // behind the plane: onto it
    b->new_pos = {0.3f, 1, 0.7f}; // in front: left alone, although not simulated
    do_cloth_colls(&p->header);
    expect_v3(a->new_pos, {0.3f, 1, 0.5f}, 1e-6f, "pushed");
    expect_v3(b->new_pos, {0.3f, 1, 0.7f}, 0, "in front");
    b->new_pos = {0, 0, -1};
    do_cloth_colls(&p->header);
    expect_v3(b->new_pos, {0, 0, 0.5f}, 1e-6f, "member in any state");
    // Scaled or hidden bones switch it off; volumes do nothing.
    o->bones[1].vis_flags = BONE_SCALED;
    b->new_pos = {0, 0, -1};
    do_cloth_colls(&p->header);
    EXPECT_EQ(b->new_pos.z, -1.0f);
    cloth_coll_volume* v =
        reinterpret_cast<cloth_coll_volume*>(get_qxhdr(&vtbl_cloth_coll_volume.base, sizeof(*v)));
    do_cloth_colls(&v->header);
    qxhdr_destroy(&v->header);
    EXPECT_EQ(v->header.instance, 0u);
}

TEST_F(ClothTest, TranslatingTheObjectAddsNoVelocity) {
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0.3f, 0.5f, 0.3f), Row(2, 0.3f, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 2);
    o->bones[3].world.pos.x += 0.2f;
    for (s32 t = 0; t < 5; ++t)
        Tick(o);

    // The same object run on, once in place and once moved 3 units along x.
    qxobj* moved = MakeChain();
    Start(moved);
    cloth_bones_init_by_tbl(moved, rows, 2);
    moved->bones[3].world.pos.x += 0.2f;
    for (s32 t = 0; t < 5; ++t)
        Tick(moved);
    Tick(o);
    const RwV3d d = {3, 0, 0};
    moved->pos.x += 3;
    RwFrameGetMatrix(moved->frame)->pos.x += 3;
    obj_translate_cloth(moved, &d);
    Tick(moved);
    expect_v3(moved->cloth_bones[0].velocity, o->cloth_bones[0].velocity, 1e-5f, "upper");
    expect_v3(moved->cloth_bones[1].velocity, o->cloth_bones[1].velocity, 1e-5f, "lower");
    RwV3d back;
    v3_sub_v3(&back, &moved->bones[3].world.pos, &d);
    expect_v3(back, o->bones[3].world.pos, 1e-5f, "position");
}

TEST_F(ClothTest, ZeroingPutsEveryBoneAtRestWithoutVelocity) {
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 1);
    o->bones[2].world.pos = {0.4f, 0.6f, 0.3f};
    for (s32 t = 0; t < 3; ++t)
        Tick(o);
    obj_zero_cloth(o);
    // The row-less bone too; it is placed from its parent's rotation before the zeroing.
    for (s32 i = 0; i < 2; ++i)
        expect_v3(o->cloth_bones[i].velocity, {0, 0, 0}, 0, "velocity");
    expect_v3(o->bones[2].world.pos, {0, 0.5f, 0}, 1e-6f, "upper at rest");
    EXPECT_NEAR(o->bones[2].objmat->up.y, 1.0f, 1e-5f);
    EXPECT_NEAR(dist(o->bones[3].world.pos, o->bones[2].world.pos), 0.3f, 1e-5f);
}

TEST_F(ClothTest, HiddenBonesFreezeTheirCloth) {
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 1);
    o->bones[2].world.pos = {0.3f, 0.6f, 0};
    o->bones[2].vis_flags = BONE_HIDDEN | BONE_HIDDEN_IN_EFFECT;
    for (s32 t = 0; t < 3; ++t)
        qxobj_update_cloth(o);
    expect_v3(o->bones[2].world.pos, {0.3f, 0.6f, 0}, 0, "frozen");
}

TEST_F(ClothTest, TheProcessRunsEveryTickAndDropsDeadObjects) {
    ASSERT_NE(start_cloth_proc(), nullptr);
    qxproc* p = nullptr;
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* q = reinterpret_cast<qxproc*>(n->object);
        if (q->pid == PID_CLOTH) p = q;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->priority, PRIORITY_CLOTH);
    qxobj* o = MakeChain();
    Start(o);
    const cloth_bone_row rows[] = {Row(1, 0, 0.5f, 0.3f)};
    cloth_bones_init_by_tbl(o, rows, 1);
    o->bones[2].world.pos = {0.3f, 0.6f, 0};
    EXPECT_EQ(p_cloth(), 1.0f);
    EXPECT_NE(o->bones[2].world.pos.x, 0.3f);
    destroy_qxobj(o);
    EXPECT_EQ(p_cloth(), 1.0f);
    EXPECT_EQ(cloth_qxobj_list, nullptr);
    start_wind();
}

} // namespace
