// Bone matchers between two three-bone chains (bone 1 of each a placeholder), run by the
// scheduler with the bones process before them.
#include "kernel/qx_math.h"
#include "rig/bone_matcher.h"
#include "tests/rig/RigFixture.h"

namespace {

constexpr f32 kH = 0.70710678f;

void expect_v3(const RwV3d& v, RwV3d e, const char* what) {
    EXPECT_NEAR(v.x, e.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, e.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, e.z, 1e-5f) << what;
}

class BoneMatcher : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        ASSERT_NE(start_bone_hierarchy_proc(), nullptr);
        static const s32 list[] = {0x1, -1, 0x2, 0x3, 0};
        for (qxobj** o : {&a_, &b_}) {
            *o = MakeObject({{0x1, 0, {0, 1, 0}}, {0x2, 0, {0, 2, 0}}, {0x3, 1, {1, 2, 0}}});
            ASSERT_EQ(build_bones_tbl(*o, list), 1);
            (*o)->bones[0].offset = {0, 1, 0};
        }
        // Object B's root, at (10, 1, 0), follows the tip of A's chain, at (1, 2, 0).
        b_->pos = {10, 0, 0};
        update_obj_pos(b_);
        update_bone_hierarchy(a_);
        update_bone_hierarchy(b_);
    }
    RwV3d Gap(const bone_matcher* m) {
        RwV3d pa, pb;
        // Bone A's world is kept by the bones process, which ran before the matcher moved A.
        force_calc_bone_world_mat(a_, s32(m->bone_a));
        get_bone_offset_world_pos(a_, s32(m->bone_a), &m->offset_a, &pa);
        get_bone_offset_world_pos(b_, s32(m->bone_b), &m->offset_b, &pb);
        return {pa.x - pb.x, pa.y - pb.y, pa.z - pb.z};
    }
    qxobj* a_ = nullptr;
    qxobj* b_ = nullptr;
};

TEST_F(BoneMatcher, EasesInOverTicksPlusOne) {
    bone_matcher* m = start_bone_matcher(a_, 3, b_, 0, 4.0f);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(a_->bones[3].flags & BONE_WORLD_CURRENT);
    const RwV3d d = Gap(m);
    expect_v3(d, {-9, 1, 0}, "gap");
    // Each tick closes 1 / (1 + ticks left): the gap left after tick k is (5 - k) / 5 of it.
    for (s32 k = 1; k <= 6; ++k) {
        qxproc_dispatch();
        const f32 left = k < 5 ? f32(5 - k) / 5.0f : 0.0f;
        SCOPED_TRACE(k);
        expect_v3(Gap(m), {d.x * left, d.y * left, 0}, "gap left");
        expect_v3(a_->pos, {0, 0, 0}, "object A stays");
    }
}

TEST_F(BoneMatcher, ShareHoldAndTheEndOfObjectA) {
    qxitem rec;
    bone_matcher* m = start_bone_matcher(a_, 3, b_, 0, 0.0f);
    qxitem_set(&rec, &m->header);
    m->share = 0.5f;
    qxproc_dispatch();
    expect_v3(a_->pos, {4.5f, -0.5f, 0}, "A half way");
    expect_v3(b_->pos, {5.5f, 0.5f, 0}, "B half way");
    expect_v3(Gap(m), {0, 0, 0}, "met");
    // Held, nothing moves even when the leader does.
    m->flags |= BM_HOLD;
    a_->pos = {0, 0, 0};
    update_obj_pos(a_);
    qxproc_dispatch();
    expect_v3(b_->pos, {5.5f, 0.5f, 0}, "held");
    m->flags = BM_SHARE_ENDS;
    qxproc_dispatch();
    EXPECT_EQ(m->share, 0.0f) << "the ease-in has run out";
    expect_v3(a_->pos, {0, 0, 0}, "A no longer moves");
    expect_v3(Gap(m), {0, 0, 0}, "B alone closed it");
    // Object A gone: the process ends without moving anything.
    const RwV3d at = b_->pos;
    destroy_qxobj(a_);
    qxproc_dispatch();
    EXPECT_EQ(qxitem_get(&rec), nullptr);
    expect_v3(b_->pos, at, "B left where it was");
}

TEST_F(BoneMatcher, AMirroredLeaderUsesTheOppositeBoneAndTheMirroredRotation) {
    static const s32 swap[4] = {0, 1, 3, 2};
    static const mirror_map map = {4, swap};
    a_->mirror_bone_table = &map;
    a_->state_flags |= QXOBJ_MIRRORED;
    qxobj_bones_dest_mat_no_update(b_);
    bone_matcher* m = start_bone_matcher(a_, 2, b_, 0, 0.0f);
    m->offset_a = {0.5f, 0, 0};
    qxproc_dispatch();
    // Bone 3 (1, 2, 0) with the offset's x negated.
    RwV3d pb;
    get_bone_world_pos(b_, 0, &pb);
    expect_v3(pb, {0.5f, 2, 0}, "B's root");
    const RwMatrix& r = *b_->bones[0].objmat;
    expect_v3(r.right, {-1, 0, 0}, "mirrored right");
    expect_v3(r.up, {0, -1, 0}, "mirrored up");
    // A bone on the centre line leaves bone B's rotation as it is.
    m->bone_a = 0;
    b_->bones[0].objmat->right = {0, 0, 1};
    qxproc_dispatch();
    expect_v3(b_->bones[0].objmat->right, {0, 0, 1}, "untouched");
    // Ignoring A's mirroring forces the captured rotation.
    m->flags2 = BM_IGNORE_A_MIRROR;
    qxproc_dispatch();
    expect_v3(b_->bones[0].objmat->right, {1, 0, 0}, "rot_b");
}

TEST_F(BoneMatcher, EasingTowardBoneAYieldsToTheAnimation) {
    bone_matcher* m = start_bone_matcher(a_, 3, b_, 0, 0.0f);
    m->flags = BM_EASE_TO_A | BM_KEEP_ROT_B;
    m->offset_b_target = {1, 0, 0};
    qxbone& root = b_->bones[0];
    const RtQuat turned = {0, 0, kH, kH};
    // Written by an animation this tick: left alone.
    root.q_anim = turned;
    root.weight_tick = exec_tick_ctr;
    qxproc_dispatch();
    EXPECT_EQ(root.q_anim.z, kH);
    expect_v3(m->offset_b, {0, 0, 0}, "offset kept");
    // Not animated: a fifth of the way toward bone A's rotation times the captured one.
    root.weight_tick = exec_tick_ctr - 1;
    qxproc_dispatch();
    RtQuat want;
    const RtQuat id = {0, 0, 0, 1};
    interp_quat(&want, &id, &turned, 0.2f);
    EXPECT_NEAR(root.q_anim.z, want.z, 1e-5f);
    EXPECT_NEAR(root.q_anim.w, want.w, 1e-5f);
    expect_v3(m->offset_b, {0.2f, 0, 0}, "offset eased");
}

// Bone indices from animation data may name no bone or a placeholder: the matcher holds.
TEST_F(BoneMatcher, BadBonesHoldTheMatcher) {
    const struct {
        u32 bone_a, bone_b;
    } cases[] = {{3, 1}, {3, 4}, {3, 0xFFFFFFFFu}, {1, 0}, {99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bone_a << " " << c.bone_b);
        bone_matcher* m = start_bone_matcher(a_, c.bone_a, b_, c.bone_b, 0.0f);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->q_b.w, 1.0f);
        qxproc_dispatch();
        expect_v3(b_->pos, {10, 0, 0}, "held");
        // A valid pair given later (as a channel does) runs.
        m->bone_a = 3;
        m->bone_b = 0;
        qxproc_dispatch();
        expect_v3(Gap(m), {0, 0, 0}, "closed");
        qxhdr_destroy(&m->header);
        b_->pos = {10, 0, 0};
        update_obj_pos(b_);
        update_bone_hierarchy(b_);
    }
}

} // namespace
