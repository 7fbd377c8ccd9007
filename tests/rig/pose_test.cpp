// Pose evaluation: cross-fade weights, accumulating writers, mirroring, root weights, the key seek,
// pose switches, bone-matcher and reference-bone channels.
#include "RigFixture.h"

#include "assets/qx_fileinfo.h"
#include "content/anim_writer.h"
#include "kernel/gxQuat.h"
#include "rig/anim_proc.h"
#include "rig/bone_matcher.h"
#include "rig/plyr.h"
#include "rig/pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

using content::anim_channel_desc;
using content::anim_desc;
using content::anim_key_desc;

// Fills in what most channels need and leaves the other fields at their defaults; tests for yaw
// and matcher channels set those afterwards. What the word means depends on the channel kind: a
// pose number, a bone, or nothing.
anim_key_desc key(u16 frame, std::array<f32, 4> v, u16 word = 0) {
    anim_key_desc k;
    k.frame = frame;
    k.v = v;
    k.word = word;
    return k;
}

// A quarter turn about y, and about x.
constexpr f32 kH = 0.70710678f;
// The order is x, y, z, w. A quarter turn has a half angle of 45 degrees, whose sine and cosine
// are both 0.7071.
const std::array<f32, 4> kQy = {0, kH, 0, kH};
const std::array<f32, 4> kQx = {kH, 0, 0, kH};
const std::array<f32, 4> kId = {0, 0, 0, 1};

// Fixture that builds animation records in memory, plays them on a three-bone object and reads the
// bones back. Setting an animation already poses the object, so tests raise exec_tick_ctr before
// posing again; within one tick the passes would add to the weights already there. Players have no
// process here, and TearDown has to destroy them.
class Pose : public rigtest::RigTest {
  protected:
    void SetUp() override {
        RigTest::SetUp();
        exec_tick_ctr = 50;
        // Three bones: the root and two children.
        obj_ = MakeObject({{0x1000, 0, {0, 1, 0}},
                           {0x1001, rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX, {0.1f, 1, 0}},
                           {0x1002, rpHANIMPOPPARENTMATRIX, {-0.1f, 1, 0}}});
        // The ids follow the order of the nodes, so bone indices 0, 1 and 2 in the tests mean the
        // root and its two children. The zero ends the list.
        static const s32 list[] = {0x1000, 0x1001, 0x1002, 0};
        ASSERT_EQ(build_bones_tbl(obj_, list), 1);
        // Needed by the mirrored pass, which sends what is written for bone 1 to bone 2.
        obj_->mirror_bone_table = &flipped_human_bones;
    }

    const qxa_hdr* Record(u32 frames, std::vector<anim_channel_desc> channels) {
        anim_desc d;
        d.frame_count = frames;
        d.channels = std::move(channels);
        // The returned record points into this storage, which lasts as long as the fixture. Adding
        // to the end of a deque does not move the earlier elements, so records made before stay
        // valid.
        keep_.push_back(content::write_anim_record(d));
        EXPECT_EQ(qxa_check(keep_.back().data(), u32(keep_.back().size())), nullptr);
        return reinterpret_cast<const qxa_hdr*>(keep_.back().data());
    }
    // One rotation held on a bone.
    const qxa_hdr* Held(u32 bone, std::array<f32, 4> q, u32 kind = QXA_KIND_ROTATION12) {
        // Two equal keys, at the first and last frame, keep the rotation the same at whatever
        // frame the test poses.
        return Record(10, {{kind, bone, 0, {key(0, q), key(10, q)}}});
    }
    qxpdata_anim* Player(qxobj* o = nullptr) {
        qxpdata_anim* p = get_qxpdata_anim();
        // Without an argument the player drives the fixture's object, so several players can write
        // to the same bones.
        qxitem_set(&p->obj, &(o ? o : obj_)->header);
        players_.push_back(p);
        return p;
    }
    void TearDown() override {
        for (qxpdata_anim* p : players_)
            vdestroy_qxpdata_anim(&p->header);
        RigTest::TearDown();
    }
    qxbone& Bone(u32 i) { return obj_->bones[i]; }

    qxobj* obj_ = nullptr;
    std::deque<std::vector<u8>> keep_;
    std::vector<qxpdata_anim*> players_;
};

void expect_quat(const RtQuat& q, const RtQuat& want, f32 tol = 2e-3f) {
    // q and -q are the same rotation.
    const f32 s = q.x * want.x + q.y * want.y + q.z * want.z + q.w * want.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q.x * s, want.x, tol);
    EXPECT_NEAR(q.y * s, want.y, tol);
    EXPECT_NEAR(q.z * s, want.z, tol);
    EXPECT_NEAR(q.w * s, want.w, tol);
}

TEST_F(Pose, CrossFadeWeightsFollowTheCurve) {
    const qxa_hdr* from = Held(1, kQy);
    const qxa_hdr* to = Held(1, kQx);
    const RtQuat qy = {kQy[0], kQy[1], kQy[2], kQy[3]}, qx = {kQx[0], kQx[1], kQx[2], kQx[3]};
    struct Case {
        f32 xfade, prev_weight;
    };
    // The weight of the previous animation falls as xfade rises, and the curve is symmetric:
    // 0.8018 at 0.25 and 0.1982 at 0.75 add up to 1.
    for (const Case c : {Case{0.25f, 0.8018f}, Case{0.5f, 0.5f}, Case{0.75f, 0.1982f}}) {
        SCOPED_TRACE(c.xfade);
        qxpdata_anim* p = Player();
        set_anim_script(p, from, 0);
        // The transition starts the fade, then xfade is set by hand below, so the test picks the
        // point on the curve without running the player through time.
        transition_to_anim_script(p, to, 0, 0.0f);
        // Setting and changing the animation have already written to the bones in this tick. A new
        // tick makes the next pass start from no weight.
        ++exec_tick_ctr;
        p->xfade = c.xfade;
        pose_anim(p, 0);
        // The two passes share a weight of 1 between them, so the sum stays 1 anywhere in the
        // fade.
        EXPECT_NEAR(Bone(1).rot_weight, 1.0f, 1e-5);
        // The previous animation wrote first (outright), the current one blended in.
        RtQuat want;
        gxQuatInterpQuat(&want, &qy, &qx, c.prev_weight);
        expect_quat(Bone(1).q_anim, want);
    }
}

TEST_F(Pose, WritersAccumulateByWeightAndTheFirstSetsOutright) {
    const RtQuat qy = {kQy[0], kQy[1], kQy[2], kQy[3]}, qx = {kQx[0], kQx[1], kQx[2], kQx[3]};
    struct Case {
        f32 first, second;
    };
    for (const Case c : {Case{1.0f, 0.5f}, Case{0.2f, 0.8f}}) {
        SCOPED_TRACE(c.first);
        ++exec_tick_ctr;
        qxpdata_anim* a = Player();
        qxpdata_anim* b = Player();
        set_anim_script(a, Held(1, kQy), 0);
        set_anim_script(b, Held(1, kQx), 0);
        // Both players posed the bone when their animations were set. The tick is raised again so
        // that those writes do not count in the weights measured here.
        ++exec_tick_ctr;
        a->weight = c.first;
        pose_anim(a, 1);
        // A first writer with weight 0.2 still sets the whole rotation; its weight is just
        // remembered for whoever writes next.
        EXPECT_EQ(Bone(1).rot_weight, c.first);
        expect_quat(Bone(1).q_anim, qy); // whatever its weight
        b->weight = c.second;
        pose_anim(b, 1);
        EXPECT_NEAR(Bone(1).rot_weight, c.first + c.second, 1e-6);
        RtQuat want;
        // The earlier rotation keeps its share of the total: 1.0 / 1.5 = 0.667 in the first case
        // and 0.2 / 1.0 = 0.2 in the second.
        gxQuatInterpQuat(&want, &qy, &qx, c.first / (c.first + c.second));
        expect_quat(Bone(1).q_anim, want);
        // A new tick starts the weights again.
        ++exec_tick_ctr;
        // The second player writes alone now, so its rotation replaces the blend and the weight is
        // its own, not the sum.
        pose_anim(b, 1);
        expect_quat(Bone(1).q_anim, qx);
        EXPECT_EQ(Bone(1).rot_weight, c.second);
    }
}

TEST_F(Pose, MirroredPassWritesTheOtherSideWithSignFlips) {
    const qxa_hdr* a =
        Record(10, {{QXA_KIND_ROTATION12,
                     1,
                     0,
                     {key(0, {0.1f, 0.2f, 0.3f, 0.927f}), key(10, {0.1f, 0.2f, 0.3f, 0.927f})}},
                    {QXA_KIND_POSITION,
                     1,
                     0,
                     {key(0, {0.25f, 0.5f, 0.75f, 0}), key(10, {0.25f, 0.5f, 0.75f, 0})}}});
    qxpdata_anim* p = Player();
    set_anim_script(p, a, ANIM_MIRRORED);
    // Read straight after setting the animation, which poses at once. Mirroring across the plane x
    // = 0 negates y and z of the quaternion and x of the position, and the data for bone 1 lands
    // on bone 2.
    expect_quat(Bone(2).q_anim, {0.1f, -0.2f, -0.3f, 0.927f});
    EXPECT_NEAR(Bone(2).offset.x, -0.25f, 1e-3);
    EXPECT_NEAR(Bone(2).offset.y, 0.5f, 1e-3);
    EXPECT_NEAR(Bone(2).offset.z, 0.75f, 1e-3);
    expect_quat(Bone(1).q_anim, {0, 0, 0, 1}); // untouched
    // The object's own mirroring against the slot's: not mirrored, straight onto bone 1.
    obj_->state_flags |= QXOBJ_MIRRORED;
    ++exec_tick_ctr;
    pose_anim(p, 0);
    expect_quat(Bone(1).q_anim, {0.1f, 0.2f, 0.3f, 0.927f});
}

TEST_F(Pose, RootChannelWeightsAndObjectMovement) {
    // The root moves one unit along z in 10 frames, so frame 5 stands for 0.5 and frame 7 for 0.7.
    const qxa_hdr* walk =
        Record(10, {{QXA_KIND_POSITION, 0, 0, {key(0, {0, 1, 0, 0}), key(10, {0, 1, 1, 0})}}});
    struct Case {
        u32 flags;
        f32 weight, move;
        f32 want_pos_weight;
    };
    // The player's weight is 0.5 throughout. Without a flag the root ignores it and gets 1, the
    // first flag passes it on, and the second forces 0. The object therefore moves 0.5, 0.25 and
    // 0.
    const Case cases[] = {{0, 0.5f, 1.0f, 1.0f},
                          {ANIM_ROOT_PASS_WEIGHT, 0.5f, 1.0f, 0.5f},
                          {ANIM_ROOT_ZERO_WEIGHT, 0.5f, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        qxpdata_anim* p = Player();
        set_anim_script(p, walk, c.flags);
        p->cur.obj_move_weight = c.move;
        // The three cases share one object, so its position goes back to the origin before each
        // measurement.
        obj_->pos = {0, 0, 0};
        p->weight = c.weight;
        p->cur.frame = 5.0f;
        ++exec_tick_ctr;
        pose_anim(p, 1);
        EXPECT_NEAR(Bone(0).pos_weight, c.want_pos_weight, 1e-6);
        EXPECT_NEAR(p->cur.root_last.z, 0.5f, 1e-3);
        // The root moved 0.5 since the set's pose at frame 0; the object follows by its weight.
        EXPECT_NEAR(obj_->pos.z, 0.5f * c.want_pos_weight * c.move, 1e-3);
        // Without move_object (set and transition) the current animation leaves the object.
        p->cur.frame = 7.0f;
        ++exec_tick_ctr;
        // The root has gone on to frame 7, but the second argument is 0, so the object must stay
        // where the previous pass left it.
        pose_anim(p, 0);
        EXPECT_NEAR(obj_->pos.z, 0.5f * c.want_pos_weight * c.move, 1e-3);
    }
}

// A channel of 4-byte keys at the given frames.
struct channel_bytes {
    std::vector<u8> b;
    // A key is its frame number with the high byte first, then two zero bytes: frame 300 would be
    // stored as 0x01, 0x2C, 0, 0.
    explicit channel_bytes(std::initializer_list<u16> frames) {
        for (u16 f : frames)
            b.insert(b.end(), {u8(f >> 8), u8(f), 0, 0});
    }
    const u8* key(u32 i) const { return b.data() + 4 * i; }
    // Loads the global search state that find_frame reads, so it must be called before a search
    // and again for another channel. The last pointer names the start of the final key, not the
    // end of the data: with five keys it is byte 16 of 20.
    void seek(f32 frame) {
        key_seek.frame = frame;
        key_seek.first = b.data();
        key_seek.last = b.data() + b.size() - 4;
        key_seek.stride = 4;
        key_seek.frame_of = qxa_key_frame;
    }
};

TEST_F(Pose, SeekRestartsFromTheFirstKeyOrWalksBack) {
    // Twin keys tell the paths apart: a forward scan stops at the first of two equal frames, a
    // backward one at the second.
    channel_bytes c({0, 3, 3, 40, 50});
    c.seek(3.0f);
    // The cursor stands at frame 40 and the target 3 is below half of that, so the scan runs
    // forward from the start and meets the first twin, key 1.
    EXPECT_EQ(find_frame(c.key(3)), c.key(1)) << "3 < 40 / 2: from the first key";
    channel_bytes d({0, 10, 30, 30, 40, 50});
    d.seek(30.0f);
    // From frame 40 the target 30 is not below 20, so the search walks back and meets the later
    // twin, key 3, first.
    EXPECT_EQ(find_frame(d.key(4)), d.key(3)) << "back from the cursor";
    // Forward, near and far, and between keys.
    channel_bytes e({0, 10, 20, 30, 40, 50, 60, 70, 80});
    e.seek(12.0f);
    // The forward search returns the key after frame 12, at frame 20, while before and after hold
    // the two keys that enclose it.
    EXPECT_EQ(find_frame(e.key(1)), e.key(2));
    EXPECT_EQ(key_seek.before, e.key(1));
    EXPECT_EQ(key_seek.frame_before, 10.0f);
    EXPECT_EQ(key_seek.frame_after, 20.0f);
    e.seek(75.0f);
    // A backward search stops at the key below the target, frame 70 here, where a forward one
    // would return the key above. Code that interpolates must use before and after, not the
    // returned key.
    EXPECT_EQ(find_frame(e.key(0)), e.key(7)) << "far ahead: back from the last key";
    EXPECT_EQ(key_seek.after, e.key(8));
    e.seek(40.0f);
    EXPECT_EQ(find_frame(e.key(4)), e.key(4));
    // On an exact hit both neighbours are the same key, so there is no interval to divide by.
    EXPECT_EQ(key_seek.before, key_seek.after);
}

TEST_F(Pose, SeekStaysInsideItsChannel) {
    channel_bytes c({0, 10, 20});
    c.seek(25.0f);
    // Beyond the last frame the search stays on the final key and reports it as both neighbours,
    // so nothing is extrapolated. Below the first frame the same holds for key 0.
    EXPECT_EQ(find_frame(c.key(1)), c.key(2));
    EXPECT_EQ(key_seek.before, c.key(2));
    EXPECT_EQ(key_seek.after, c.key(2));
    c.seek(200.0f);
    EXPECT_EQ(find_frame(c.key(0)), c.key(2));
    c.seek(-3.0f);
    EXPECT_EQ(find_frame(c.key(2)), c.key(0));
    EXPECT_EQ(key_seek.after, c.key(0));
    // A record without a key at its end: played on past the last key, the pose holds it.
    const qxa_hdr* a = Record(30, {{QXA_KIND_ROTATION12, 1, 0, {key(0, kId), key(10, kQy)}}});
    // The record is 30 frames long, but its last key is at frame 10, so frame 29 has no key after
    // it.
    qxpdata_anim* p = Player();
    set_anim_script(p, a, 5); // plays on
    p->cur.frame = 29.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    expect_quat(Bone(1).q_anim, {kQy[0], kQy[1], kQy[2], kQy[3]});
    // A cursor that points outside its channel starts again at the first key.
    p->cursors[0] = reinterpret_cast<const u8*>(&p);
    p->cur.frame = 3.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    // Frame 3 lies between the keys at 0 and 10. The search ends on the upper one, which is the
    // second key, 8 bytes after the first.
    EXPECT_EQ(p->cursors[0], qxa_first_key(a, 0) + 8);
}

TEST_F(Pose, CapturedPoseAndTurnedPreviousAnimation) {
    const RtQuat qy = {kQy[0], kQy[1], kQy[2], kQy[3]}, qx = {kQx[0], kQx[1], kQx[2], kQx[3]};
    qxpdata_anim* p = Player();
    set_anim_script(p, Held(1, kId), 0);
    transition_to_anim_script(p, Held(1, kId), 0, 0.0f);
    // An unfinished fade is what makes the next transition capture the bones; with xfade at 1
    // there would be no mixed pose to keep.
    p->xfade = 0.5f;
    // A transition in a running cross-fade captures the bones: the previous pass holds them.
    Bone(1).q_anim = qy;
    transition_to_anim_script(p, Held(1, kQx), 0, 0.0f);
    ASSERT_TRUE(p->cur.flags & ANIM_FROM_CAPTURE);
    p->xfade = 0.25f;
    ++exec_tick_ctr;
    pose_anim(p, 0);
    RtQuat want;
    // At xfade 0.25 the captured pose has the same weight, 0.8018, as a previous animation has in
    // an ordinary fade.
    gxQuatInterpQuat(&want, &qy, &qx, 0.8018f);
    expect_quat(Bone(1).q_anim, want);
    // A previous animation flagged 0x1000 turns the root half a turn while it fades out.
    qxpdata_anim* r = Player();
    set_anim_script(r, Held(0, kId), 0);
    // The new animation moves bone 2 and leaves the root alone, so the root shows the previous
    // pass by itself: the identity, turned by half a turn.
    transition_to_anim_script(r, Held(2, kId), 0, 0.0f);
    r->prev.flags |= ANIM_PREV_TURNED;
    r->xfade = 0.5f;
    ++exec_tick_ctr;
    pose_anim(r, 0);
    expect_quat(Bone(0).q_anim, qy180);
}

TEST_F(Pose, YawChannelTurnsTheObjectWhenAsked) {
    // A quarter turn's yaw from frame 0 to 10, the rotation itself the identity.
    anim_key_desc a = key(0, kId), b = key(10, kId);
    // The yaw rises from 0 to 1 over 10 frames, 0.1 per frame, so frame 5 gives 0.5 and frame 8
    // gives 0.8.
    a.yaw = 0.0f;
    b.yaw = 1.0f;
    const qxa_hdr* turn = Record(10, {{QXA_KIND_YAW_ROTATION, 1, 0, {a, b}}});
    qxpdata_anim* p = Player();
    set_anim_script(p, turn, 0);
    p->cur.frame = 5.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    EXPECT_NEAR(p->cur.yaw_last, 0.5f, 1e-4);
    // Without the flag the base follows the yaw, and the object does not turn.
    EXPECT_NEAR(p->cur.yaw_base, 0.5f, 1e-4);
    EXPECT_EQ(obj_->ang.y, 0.0f);
    // With 0x200 the object turns by what the yaw moved, and the bone keeps the base yaw.
    p->cur.flags |= ANIM_YAW_TURNS_OBJECT;
    p->cur.frame = 8.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    // The object takes up the change since the last pass, 0.8 - 0.5 = 0.3, while the base stays at
    // 0.5.
    EXPECT_NEAR(obj_->ang.y, 0.3f, 1e-4);
    EXPECT_NEAR(p->cur.yaw_last, 0.8f, 1e-4);
    EXPECT_NEAR(p->cur.yaw_base, 0.5f, 1e-4);
    // The bone's rotation: about the vertical by base - yaw = -0.3.
    EXPECT_NEAR(std::fabs(Bone(1).q_anim.y), std::sin(0.15f), 2e-3);
}

// Adds a fighter with a left hand player to the fixture. A switch channel on a body animation does
// not pose the hand itself: it stores the poses, blend and flags in the hand player and moves its
// process to p_pose_handanim, which does the posing at the next dispatch. The tests check these
// two halves separately.
class PoseSwitch : public Pose {
  protected:
    void SetUp() override {
        Pose::SetUp();
        // Pose channels name bones 16, 24 and 25: a skeleton of 26 bones, all on the root.
        std::vector<rigtest::node> nodes = {{0x1000, 0, {0, 1, 0}}};
        // There are 27 entries for 26 bones. The last is never written and stays 0, as static
        // storage starts out zeroed, and so ends the list.
        static s32 list[27];
        list[0] = 0x1000;
        for (s32 i = 1; i < 26; ++i) {
            // Bones 1 to 24 both push and pop the parent matrix, and the last one just pops it.
            // That makes all 25 siblings under the root.
            nodes.push_back(
                {0x1000 + i,
                 i < 25 ? rpHANIMPUSHPARENTMATRIX | rpHANIMPOPPARENTMATRIX : rpHANIMPOPPARENTMATRIX,
                 {0, 1, 0}});
            list[i] = 0x1000 + i;
        }
        // Replaces the three-bone object of the base class, so Player and Bone work on this
        // skeleton from here on.
        obj_ = MakeObject(nodes);
        ASSERT_EQ(build_bones_tbl(obj_, list), 1);
        // The hand poses are found through the global shared table. Their contents are identical,
        // so the tests tell them apart by address.
        for (u32 i = 0; i < HAND_POSES; ++i) {
            hands_[i] = Held(1, kQy);
            shared_ani[SHARED_ANI_HAND_FIRST + i] = const_cast<qxa_hdr*>(hands_[i]);
        }
        fighter_ = reinterpret_cast<qxpdata_plyr*>(get_qxpdata_generic(sizeof(qxpdata_plyr)));
        qxpdata_anim* hand = nullptr;
        qxproc* proc = create_qxproc_hand_anim(0x5002, p_anim_idle, &hand);
        ASSERT_NE(proc, nullptr);
        hand_ = hand;
        qxitem_set(&hand->obj, &obj_->header);
        qxitem_set(&fighter_->lefthand_anim, &hand->header);
    }
    void TearDown() override {
        // The records belong to this fixture and end with it, so the global table must not keep
        // their addresses.
        for (u32 i = 0; i < HAND_POSES; ++i)
            shared_ani[SHARED_ANI_HAND_FIRST + i] = nullptr;
        vdestroy_qxpdata_generic(&fighter_->header);
        Pose::TearDown();
    }
    qxpdata_anim* Body(u16 first, u16 second) {
        const qxa_hdr* a =
            Record(20, {{QXA_KIND_POSE_SWITCH,
                         POSE_CHANNEL_LEFT_HAND,
                         0,
                         {key(0, {}, first), key(8, {}, second), key(20, {}, second)}}});
        qxpdata_anim* p = Player();
        // The fighter has to be linked before the animation is set, because setting it already
        // runs the switch channel, which finds the hand through the fighter.
        qxitem_set(&p->plyr, &fighter_->header);
        set_anim_script(p, a, 0);
        return p;
    }
    const qxa_hdr* hands_[HAND_POSES] = {};
    qxpdata_plyr* fighter_ = nullptr;
    qxpdata_anim* hand_ = nullptr;
};

TEST_F(PoseSwitch, TwoKeysBlendAndNoneDoesNothing) {
    // 0xFFFF at the exact frame: nothing.
    qxpdata_anim* p = Body(QXA_NO_POSE, 5);
    EXPECT_EQ(hand_->proc->code, p_anim_idle);
    EXPECT_EQ(hand_->pose_b, nullptr);
    // Between poses 2 and 5 at t = 0.25: 2 blends toward 5 with 0.75.
    p = Body(2, 0x105); // the low byte selects
    // Frame 6 lies between the keys at 0 and 8, and 6 / 8 = 0.75 is the share of the second pose.
    // The word 0x105 selects pose 5 through its low byte.
    p->cur.frame = 6.0f;
    p->weight = 0.5f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    // Just the request is checked: the hand process has been given its routine, but it has not
    // been dispatched yet.
    EXPECT_EQ(hand_->proc->code, p_pose_handanim);
    EXPECT_FLOAT_EQ(hand_->pose_blend, 0.75f);
    EXPECT_EQ(hand_->pose_a, hands_[2]);
    EXPECT_EQ(hand_->pose_b, hands_[5]);
    EXPECT_EQ(hand_->weight, 1.0f) << "the pass weight, not the player's";
    EXPECT_EQ(hand_->pose_flags, 0u);
    // At a key: that pose outright.
    p->cur.frame = 8.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    EXPECT_EQ(hand_->pose_blend, 1.0f);
    EXPECT_EQ(hand_->pose_b, hands_[5]);
}

TEST_F(PoseSwitch, PoseProcessBlendsItsTwoPosesAndIdles) {
    // The request is written by hand, which tests the process routine without a body animation.
    hand_->pose_a = hands_[2];
    hand_->pose_b = hands_[5];
    hand_->pose_blend = 0.75f;
    xfer_proc(hand_->proc, p_pose_handanim);
    ++exec_tick_ctr;
    qxproc_dispatch();
    // The blend becomes an ordinary cross-fade: the second pose is current, the first is previous,
    // and the blend value is xfade.
    EXPECT_EQ(hand_->cur.anim, hands_[5]);
    EXPECT_EQ(hand_->prev.anim, hands_[2]);
    EXPECT_FLOAT_EQ(hand_->xfade, 0.75f);
    EXPECT_EQ(hand_->cur.flags, ANIM_NO_CAPTURE);
    // The routine returns to idle after one run, so a request is carried out once and a new one is
    // needed to pose again.
    EXPECT_EQ(hand_->proc->code, p_anim_idle);
    EXPECT_EQ(hand_->posed_tick, exec_tick_ctr);
}

TEST_F(PoseSwitch, OnePoseIsSetAndAHeldPoseIsPosedAgain) {
    // One round of a request: hand over the routine, open a new tick, dispatch, and make sure that
    // the process is idle again.
    auto run = [&] {
        xfer_proc(hand_->proc, p_pose_handanim);
        ++exec_tick_ctr;
        qxproc_dispatch();
        EXPECT_EQ(hand_->proc->code, p_anim_idle);
    };
    // One pose, fully: set outright.
    hand_->pose_b = hands_[7];
    hand_->pose_blend = 1.0f;
    hand_->pose_flags = ANIM_MIRRORED;
    run();
    EXPECT_EQ(hand_->cur.anim, hands_[7]);
    EXPECT_EQ(hand_->cur.flags, ANIM_MIRRORED | ANIM_NO_CAPTURE);
    EXPECT_EQ(hand_->xfade, 1.0f);
    // The same pose again: posed where it is, frames back at 0.
    hand_->cur.frame = 0.5f;
    run();
    EXPECT_EQ(hand_->cur.frame, 0.0f);
    EXPECT_EQ(hand_->xfade, 1.0f);
    EXPECT_EQ(hand_->posed_tick, exec_tick_ctr);
    // Weight 0: nothing but the return to idle.
    hand_->weight = 0.0f;
    hand_->pose_b = hands_[9];
    run();
    // Pose 9 was requested, but with no weight the player still has pose 7.
    EXPECT_EQ(hand_->cur.anim, hands_[7]);
}

TEST_F(Pose, MatcherKeysAndReferenceBones) {
    qxobj* weapon = MakeObject({{0x1000, 0, {0, 0, 0}}});
    static const s32 one[] = {0x1000, 0};
    ASSERT_EQ(build_bones_tbl(weapon, one), 1);
    qxpdata_plyr* fighter =
        reinterpret_cast<qxpdata_plyr*>(get_qxpdata_generic(sizeof(qxpdata_plyr)));
    // Matcher and fighter are plain generic data of the right size, since the channels just follow
    // handles and write fields.
    bone_matcher* m = reinterpret_cast<bone_matcher*>(get_qxpdata_generic(sizeof(bone_matcher)));
    qxitem_set(&fighter->held_obj, &weapon->header);
    qxitem_set(&fighter->hold_matcher, &m->header);
    // The key carries both ends of the match: word and offset_a go to bone_a and offset_a of the
    // matcher, while bone_b and the main values go to bone_b and offset_b.
    anim_key_desc k = key(0, {0.5f, 0, 0, 0}, 9);
    k.bone_b = 0x123;
    k.offset_a = {0, 0.25f, 0};
    const qxa_hdr* a =
        Record(10, {{QXA_KIND_MATCHER, 0, 3, {k, k}},
                    {QXA_KIND_REFERENCE_BONE, 0, 0, {key(0, {}, 2), key(10, {}, 2)}}});
    qxpdata_anim* p = Player();
    // Linked before the animation is set, since that call already writes the key into the matcher
    // through the fighter's hold handle.
    qxitem_set(&p->plyr, &fighter->header);
    set_anim_script(p, a, 0);
    EXPECT_EQ(m->bone_b, 0x123u);
    EXPECT_EQ(m->bone_a, 9u);
    EXPECT_NEAR(m->offset_b.x, 0.5f, 1e-3);
    EXPECT_NEAR(m->offset_a.y, 0.25f, 1e-3);
    EXPECT_EQ(m->flags & BM_HOLD, 0);
    EXPECT_EQ(obj_->state_flags & QXOBJ_BONE_PLACEMENT, 0) << "reference bones need 0x400";
    // In a cross-fade the held opponent's matcher holds.
    transition_to_anim_script(p, a, ANIM_REFERENCE_BONES, 0.5f);
    EXPECT_EQ(m->flags & BM_HOLD, BM_HOLD);
    p->xfade = 1.0f;
    ++exec_tick_ctr;
    pose_anim(p, 1);
    EXPECT_EQ(m->flags & BM_HOLD, 0);
    EXPECT_EQ(obj_->state_flags & QXOBJ_BONE_PLACEMENT, QXOBJ_BONE_PLACEMENT);
    // The reference bone is the word of the key, 2. The placement target is that bone's position
    // in the world, compared with one computed afresh.
    EXPECT_EQ(obj_->placement_bone, 2);
    RwV3d at;
    get_bone_world_pos(obj_, 2, &at);
    EXPECT_EQ(obj_->placement_target.x, at.x);
    // The test created these two without a process, so it has to release them itself; the player
    // is left to TearDown.
    vdestroy_qxpdata_generic(&m->header);
    vdestroy_qxpdata_generic(&fighter->header);
}

} // namespace
