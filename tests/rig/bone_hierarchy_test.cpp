// The bone hierarchy on a three-bone chain (with a placeholder in its table) against matrices
// worked out by hand.
#include "kernel/gxQuat.h"
#include "kernel/qx_math.h"
#include "tests/rig/RigFixture.h"

#include <cmath>

namespace {

using rigtest::node;

constexpr f32 kH = 0.70710678f;    // sin and cos of a quarter turn's half
const RtQuat kQz = {0, 0, kH, kH}; // a quarter turn about z: x onto y
const RtQuat kQx = {kH, 0, 0, kH}; // a quarter turn about x: y onto z

void expect_v3(const RwV3d& v, RwV3d e, const char* what) {
    EXPECT_NEAR(v.x, e.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, e.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, e.z, 1e-5f) << what;
}
void expect_matrix(const RwMatrix& m, RwV3d r, RwV3d u, RwV3d a, RwV3d p) {
    expect_v3(m.right, r, "right");
    expect_v3(m.up, u, "up");
    expect_v3(m.at, a, "at");
    expect_v3(m.pos, p, "pos");
}

// root 0x1 (bind 0 1 0) -> 0x2 (0 2 0) -> 0x3 (1 2 0); bone 1 a placeholder.
class BoneHierarchy : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        o_ = MakeObject({{0x1, 0, {0, 1, 0}}, {0x2, 0, {0, 2, 0}}, {0x3, 1, {1, 2, 0}}});
        static const s32 list[] = {0x1, -1, 0x2, 0x3, 0};
        ASSERT_EQ(build_bones_tbl(o_, list), 1);
        root_ = &o_->bones[0];
        b1_ = &o_->bones[2];
        b2_ = &o_->bones[3];
        // The root translation an animation writes: the figure stands in its bind pose.
        root_->offset = {0, 1, 0};
    }
    // The object half a turn about y at (5, 0, 0).
    void TurnObject() {
        RwMatrix* m = RwFrameGetMatrix(o_->frame);
        y_angle_to_RwMatrix(m, kQxPi);
        m->pos = o_->pos = {5, 0, 0};
    }
    qxobj* o_ = nullptr;
    qxbone* root_ = nullptr;
    qxbone* b1_ = nullptr;
    qxbone* b2_ = nullptr;
};

TEST_F(BoneHierarchy, ForwardKinematicsOfAChainInObjectSpaceAndTheWorld) {
    // The build computes the rest pose once: identity rotations at the bind positions.
    update_bone_hierarchy(o_);
    expect_matrix(*b2_->objmat, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 0});
    root_->q_anim = kQz;
    b2_->q_anim = kQx;
    TurnObject();
    b2_->flags |= BONE_WORLD_CURRENT;
    update_bone_hierarchy(o_);
    expect_matrix(*root_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    expect_matrix(*b1_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {-1, 1, 0});
    // The child's rotation first, then its parent's.
    expect_matrix(*b2_->objmat, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {-1, 2, 0});
    EXPECT_EQ(b2_->objmat->flags & rwMATRIXTYPEORTHONORMAL, rwMATRIXTYPEORTHONORMAL);
    expect_matrix(b2_->world, {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}, {6, 2, 0});
    // Only the bones that ask keep their world current.
    expect_v3(b1_->world.pos, {0, 0, 0}, "b1 world");

    // Velocity tracking: the world displacement of an update, and its smoothing.
    b2_->flags |= BONE_TRACK_VELOCITY;
    update_bone_hierarchy(o_);
    expect_v3(b2_->velocity, {0, 0, 0}, "velocity at rest");
    RwFrameGetMatrix(o_->frame)->pos.x += 1.0f;
    update_bone_hierarchy(o_);
    expect_v3(b2_->velocity, {1, 0, 0}, "velocity");
    expect_v3(b2_->smooth_velocity, {0.2f, 0, 0}, "smoothed");
}

TEST_F(BoneHierarchy, AHiddenRootCollapsesEveryBoneWhateverItsFlags) {
    root_->q_anim = kQz;
    b1_->flags |= BONE_KEEP_MATRIX | BONE_FROZEN;
    b2_->flags |= BONE_FROZEN;
    root_->vis_flags |= BONE_HIDDEN;
    update_bone_hierarchy(o_);
    for (qxbone* b : {root_, b1_, b2_}) {
        EXPECT_EQ(b->vis_flags & BONE_HIDDEN_IN_EFFECT, BONE_HIDDEN_IN_EFFECT);
        expect_matrix(*b->objmat, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0});
        EXPECT_EQ(b->objmat->flags, 0u);
    }
    EXPECT_EQ(b1_->q_obj.w, 0.0f);
    // Shown again, the hidden-in-effect bits follow.
    root_->vis_flags = 0;
    b1_->flags = b2_->flags = 0;
    update_bone_hierarchy(o_);
    EXPECT_EQ(b2_->vis_flags, 0);
    expect_matrix(*b2_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {-1, 2, 0});
}

TEST_F(BoneHierarchy, KeepMatrixAndFrozenBones) {
    update_bone_hierarchy(o_);
    TurnObject();
    // Another system writes b1's matrix: the update keeps it, its world follows the object, and
    // its child hangs from the written rows.
    b1_->flags |= BONE_KEEP_MATRIX | BONE_WORLD_CURRENT;
    gxQuatQuatToMat(b1_->objmat, &kQz);
    b1_->objmat->pos = {7, 7, 7};
    root_->q_anim = kQx;
    update_bone_hierarchy(o_);
    expect_matrix(*b1_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {7, 7, 7});
    expect_v3(b1_->pos, {0, 2, 0}, "the kept bone's position");
    expect_matrix(b1_->world, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {5, 2, 0});
    expect_v3(b2_->pos, {0, 3, 0}, "the child of the kept bone");

    // A frozen bone is skipped entirely; its child reads what it left.
    b1_->flags = BONE_FROZEN;
    root_->q_anim = {0, 0, 0, 1};
    root_->offset = {0, 5, 0};
    update_bone_hierarchy(o_);
    expect_v3(root_->pos, {0, 5, 0}, "root");
    expect_v3(b1_->pos, {0, 2, 0}, "frozen");
    expect_matrix(*b1_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {7, 7, 7});
}

TEST_F(BoneHierarchy, ScaleInTheFullUpdateOnlyAndTheSubHierarchy) {
    b1_->vis_flags |= BONE_SCALED;
    b1_->scale = {2, 3, 4};
    update_bone_hierarchy(o_);
    expect_matrix(*b1_->objmat, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {0, 2, 0});
    EXPECT_EQ(b1_->objmat->flags & rwMATRIXTYPENORMAL, 0u);
    // The sub-hierarchy below the root: b1 without its scale, b2 turned with it.
    b1_->q_anim = kQz;
    qxobj_update_bone_subhierarchy(o_, root_->first_child);
    expect_matrix(*b1_->objmat, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 2, 0});
    expect_v3(b2_->pos, {0, 3, 0}, "b2 below the turned b1");
    // The root is not visited.
    root_->q_anim = kQx;
    qxobj_update_bone_subhierarchy(o_, root_->first_child);
    expect_matrix(*root_->objmat, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0});
}

TEST_F(BoneHierarchy, PositionQueriesWithBadIndicesAndPlaceholders) {
    root_->q_anim = kQz;
    b2_->q_anim = kQx;
    TurnObject();
    update_bone_hierarchy(o_);
    const RwV3d obj = {5, 0, 0};
    const RwV3d off = {0, 1, 0};
    const struct {
        s32 index;
        RwV3d pos, offset_pos;
    } cases[] = {
        {-1, obj, {5, 1, 0}}, // the offset through the object matrix and its position
        {4, obj, obj},        // the bone count
        {-2, obj, obj},
        {1, obj, {5, 1, 0}}, // the placeholder: the identity at the object's position
        {3, {6, 2, 0}, {6, 2, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        RwV3d p;
        get_bone_world_pos(o_, c.index, &p);
        expect_v3(p, c.pos, "world pos");
        get_bone_offset_world_pos(o_, c.index, &off, &p);
        expect_v3(p, c.offset_pos, "offset world pos");
    }
    EXPECT_EQ(force_calc_bone_world_mat(o_, 4), nullptr);
    EXPECT_EQ(force_calc_bone_world_mat(o_, -1), nullptr);
    qxbone* ph = force_calc_bone_world_mat(o_, 1);
    ASSERT_EQ(ph, &o_->bones[1]);
    expect_matrix(ph->world, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, obj);
    // A bone that keeps its world current is left to the update; forcing recomputes it.
    b2_->flags |= BONE_WORLD_CURRENT;
    b2_->world.pos = {9, 9, 9};
    calc_bone_world_mat(o_, 3);
    expect_v3(b2_->world.pos, {9, 9, 9}, "kept");
    force_calc_bone_world_mat(o_, 3);
    expect_v3(b2_->world.pos, {6, 2, 0}, "forced");
}

TEST_F(BoneHierarchy, PlacingTheObjectByABone) {
    // A second clump follows the object's position.
    RpClump* second = MakeClump({{0x1, 0, {0, 0, 0}}}, false);
    o_->clump[1] = second;
    o_->num_clumps = 2;
    update_bone_hierarchy(o_);
    RwFrame* f = RpClumpGetFrame(o_->clump[0]);
    for (bool frame_only : {true, false}) {
        SCOPED_TRACE(frame_only ? "frame only" : "frames updated");
        o_->pos = {0, 0, 0};
        *RwFrameGetMatrix(f) = rigtest::translation(0, 0, 0);
        RwFrameUpdateObjects(f);
        RwFrameGetLTM(f);
        o_->motion_flags = 0;
        o_->state_flags = frame_only ? QXOBJ_FRAME_ONLY : 0;
        const RwV3d target = {10, 0, 3};
        set_bone_world_pos(o_, 3, &target); // b2 at (1, 2, 0) in the object
        expect_v3(o_->pos, {9, -2, 3}, "object");
        expect_v3(RwFrameGetMatrix(f)->pos, {9, -2, 3}, "object matrix");
        EXPECT_TRUE(o_->motion_flags & QXOBJ_POS_DIRTY);
        EXPECT_EQ(RwFrameGetMatrix(f)->flags & QX_MATRIX_IDENTITY, 0u);
        expect_v3(RwFrameGetLTM(f)->pos, frame_only ? RwV3d{0, 0, 0} : RwV3d{9, -2, 3}, "LTM");
        expect_v3(RwFrameGetMatrix(RpClumpGetFrame(second))->pos,
                  frame_only ? RwV3d{0, 0, 0} : RwV3d{9, -2, 3}, "second clump");
    }
    // Index -1 puts the object itself on the target.
    const RwV3d target = {1, 1, 1};
    set_bone_world_pos(o_, -1, &target);
    expect_v3(o_->pos, target, "by the object");
}

TEST_F(BoneHierarchy, GroundingCases) {
    // Bone 0's contact point 1 below it (the object's origin) keeps 0.1 above the floor.
    static const ground_row usable[] = {{0, {0, -1, 0, 0.1f}}, {-1, {}}};
    static const ground_row unusable[] = {{1, {0, -1, 0, 0}}, {99, {0, -1, 0, 0}}, {-1, {}}};
    const struct {
        const char* name;
        const ground_row* table;
        u8 placement, motion;
        f32 vel_y, y, floor;
        f32 want_y, want_vel_y;
        bool gravity;
    } cases[] = {
        {"grounding off", usable, 0, QXOBJ_GRAVITY, -1, 0, 0, 0, -1, true},
        {"no table", nullptr, QXOBJ_GROUNDING, QXOBJ_GRAVITY, -1, 0, 0, 0, -1, true},
        {"lands", usable, QXOBJ_GROUNDING, QXOBJ_GRAVITY, -1, 0, 0, 0.1f, 0, false},
        {"falling with velocity", usable, QXOBJ_GROUNDING, QXOBJ_GRAVITY | QXOBJ_VELOCITY, -1, 0, 0,
         0.1f, 0, false},
        {"moving up", usable, QXOBJ_GROUNDING, QXOBJ_GRAVITY | QXOBJ_VELOCITY, 0.5f, 0, 0, 0.1f,
         0.5f, true},
        {"above, left there", usable, QXOBJ_GROUNDING, QXOBJ_GRAVITY, -1, 1, 0, 1, -1, true},
        {"above, pulled down", usable, QXOBJ_GROUNDING | QXOBJ_GROUND_PULL, QXOBJ_GRAVITY, -1, 1, 0,
         0.1f, -1, true},
        {"no usable row, floor above 3", unusable, QXOBJ_GROUNDING, QXOBJ_GRAVITY, -1, 0, 3.5f,
         0.5f, 0, false},
        {"no usable row, pulled", unusable, QXOBJ_GROUNDING | QXOBJ_GROUND_PULL, QXOBJ_GRAVITY, -1,
         0, 1, -2, -1, true},
    };
    update_bone_hierarchy(o_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        o_->ground_table = c.table;
        o_->placement_flags = c.placement;
        o_->motion_flags = c.motion;
        o_->vel = {0, c.vel_y, 0};
        o_->pos = {0, c.y, 0};
        o_->floor_height = c.floor;
        *RwFrameGetMatrix(o_->frame) = rigtest::translation(0, c.y, 0);
        ground_me(o_);
        EXPECT_NEAR(o_->pos.y, c.want_y, 1e-6f);
        EXPECT_NEAR(RwFrameGetMatrix(o_->frame)->pos.y, c.want_y, 1e-6f);
        EXPECT_EQ(o_->vel.y, c.want_vel_y);
        EXPECT_EQ((o_->motion_flags & QXOBJ_GRAVITY) != 0, c.gravity);
    }
}

TEST_F(BoneHierarchy, GroundingFirstPutsThePlacementBoneOnItsTarget) {
    static const ground_row unusable[] = {{99, {0, -1, 0, 0}}, {-1, {}}};
    update_bone_hierarchy(o_);
    o_->ground_table = unusable;
    o_->placement_flags = QXOBJ_GROUNDING;
    o_->floor_height = -10;
    o_->placement_bone = 3;
    o_->placement_target = {10, 0, 0};
    o_->state_flags |= QXOBJ_BONE_PLACEMENT;
    ground_me(o_);
    expect_v3(o_->pos, {9, -2, 0}, "placed");
    EXPECT_EQ(o_->state_flags & QXOBJ_BONE_PLACEMENT, 0);
}

TEST_F(BoneHierarchy, RootYawMovesToTheObject) {
    auto yaw = [](f32 a) { return RtQuat{0, std::sin(a / 2), 0, std::cos(a / 2)}; };
    root_->q_anim = yaw(0.5f);
    o_->extra_flags |= QXOBJ_ROOT_YAW_START;
    update_bone_hierarchy(o_);
    EXPECT_EQ(o_->extra_flags & (QXOBJ_ROOT_YAW_START | QXOBJ_ROOT_YAW_TRANSFER),
              QXOBJ_ROOT_YAW_TRANSFER);
    EXPECT_NEAR(o_->root_yaw_base, 0.5f, 1e-4f);
    EXPECT_NEAR(o_->last_root_yaw, 0.5f, 1e-4f);
    EXPECT_EQ(o_->ang.y, 0.0f);
    // The animation turns the root on: the object turns by as much, the root keeps its base
    // (yaws as the game's fast arc tangent reads them).
    const RtQuat q5 = yaw(0.5f), q8 = yaw(0.8f);
    const f32 y5 = quat_extract_ang_y(&q5), y8 = quat_extract_ang_y(&q8);
    root_->q_anim = q8;
    update_bone_hierarchy(o_);
    EXPECT_NEAR(o_->ang.y, y8 - y5, 1e-6f);
    EXPECT_NEAR(o_->last_root_yaw, y8, 1e-6f);
    EXPECT_NEAR(root_->objmat->at.x, std::sin(0.8f + y5 - y8), 1e-3f);
    EXPECT_NEAR(root_->objmat->at.z, std::cos(0.8f + y5 - y8), 1e-3f);
    EXPECT_NEAR(root_->objmat->up.y, 1.0f, 1e-5f);
}

TEST_F(BoneHierarchy, TheBonesProcessUpdatesTheListedLiveObjects) {
    qxproc* p = start_bone_hierarchy_proc();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pid, 0x5006u);
    EXPECT_EQ(p->priority, 17);
    EXPECT_EQ(bone_hierarchy_qxobj_list, nullptr);
    insert_bone_hierarchy_qxobj(o_);
    qxobj* dead = MakeObject({{0x1, 0, {0, 0, 0}}});
    ASSERT_EQ(build_bones_tbl(dead, human_bones), 1);
    destroy_qxobj(dead);
    root_->offset = {0, 4, 0};
    qxproc_dispatch();
    expect_v3(b2_->objmat->pos, {1, 5, 0}, "updated by the process");
    ASSERT_NE(first_qxptr(&bone_hierarchy_qxobj_list), nullptr);
    EXPECT_EQ(first_qxptr(&bone_hierarchy_qxobj_list)->object, &o_->header);
    EXPECT_EQ(next_qxptr(first_qxptr(&bone_hierarchy_qxobj_list)), nullptr);
}

TEST_F(BoneHierarchy, ZeroedRotationsAndDrivenItems) {
    root_->q_anim = kQz;
    update_bone_hierarchy(o_);
    qxobj_bones_dest_mat_no_update(o_);
    for (s32 i = 0; i < o_->num_bones; ++i)
        EXPECT_TRUE(o_->bones[i].flags & BONE_KEEP_MATRIX) << i;
    qxobj_zero_bone_rots(o_);
    for (qxbone* b : {root_, b1_, b2_}) {
        EXPECT_EQ(b->flags & BONE_KEEP_MATRIX, 0);
        EXPECT_EQ(b->q_anim.w, 1.0f);
        EXPECT_EQ(b->q_obj.z, 0.0f);
        expect_matrix(*b->objmat, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0});
        EXPECT_EQ(b->objmat->flags & 0x20003u, 0x20003u);
    }
    EXPECT_TRUE(o_->bones[1].flags & BONE_KEEP_MATRIX) << "the placeholder is left alone";
}

} // namespace
