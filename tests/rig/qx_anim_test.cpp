// Animation players: play modes, weights and cross-fade steps, mirroring, root motion.
#include "AnimFixture.h"

#include "kernel/qx_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rigtest::AnimTest;

// These tests build a player by hand, write its slots directly, run one step and compare the
// slots, the object and the globals flip_factor and flipped_bones. _set_frameno and
// _set_old_frameno settle a frame already moved, by wrapping, turning or holding it, while
// advance_anim first steps the weight, then the cross-fade, then the frames. A test therefore sets
// a frame beyond its range to reach the first two, and a rate to reach the third. g_calls is
// shared, so it has to be zeroed before a step whose callbacks are counted.
s32 g_calls = 0;
// Leaves both arguments alone, so the frames and rates compared afterwards are the player's own
// work.
void count_call(qxpdata_anim*, f32*) {
    ++g_calls;
}

class QxAnim : public AnimTest {};

TEST_F(QxAnim, NewPlayerHasNoAnimationsAndFullWeight) {
    qxpdata_anim* p = get_qxpdata_anim();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->header.vtbl, &vtbl_qxpdata_anim);
    EXPECT_EQ(p->cur.anim, nullptr);
    EXPECT_EQ(p->prev.anim, nullptr);
    EXPECT_EQ(p->cur.rate, 1.0f);
    EXPECT_EQ(p->cur.root_weight, 1.0f);
    EXPECT_EQ(p->cur.obj_move_weight, 0.0f);
    EXPECT_EQ(p->xfade, 0.0f);
    EXPECT_EQ(p->weight, 1.0f);
    EXPECT_EQ(p->weight_cap, 1.0f);
    EXPECT_EQ(p->pose_blend, 1.0f);
    EXPECT_EQ(p->cursor_count, 0u);
    EXPECT_EQ(p->user[0].u, 0u);
    vdestroy_qxpdata_anim(&p->header);
}

TEST_F(QxAnim, PlayModes) {
    const qxa_hdr* a = Simple(11); // frames 0 to 10, limit 11
    // The fields up to frame are the input and the want_ fields the state after one _set_frameno
    // call; want_rate and want_result are compared for the current slot only.
    struct Case {
        u32 mode;
        f32 lo, hi, rate, frame;
        f32 want_frame, want_rate;
        s32 want_result;
        bool called;
    };
    // A forward loop wraps only at hi + 1, by hi - lo + 1: 10.5 stays, 11 becomes 0, and 7.25 in
    // the range 2 to 6 becomes 7.25 - 5 = 2.25. Ping-pong reflects at the end it passed: 2 * 10 -
    // 10.5 = 9.5.
    const Case cases[] = {
        {0, 0, 10, 1, 10.0f, 10.0f, 1, 1, false},
        {0, 0, 10, 1, 10.5f, 10.5f, 1, 1, false},
        {0, 0, 10, 1, 11.0f, 0.0f, 1, 0, true},
        {1, 0, 10, -1, -0.5f, 9.5f, -1, 0, true}, // backward wraps by hi - lo
        {0, 2, 6, 1, 7.25f, 2.25f, 1, 0, true},
        {2, 0, 10, 1, 10.5f, 9.5f, -1, 0, true}, // ping-pong turns the rate
        {2, 0, 10, -1, -0.5f, 0.5f, 1, 0, true},
        {3, 0, 10, 1, 10.5f, 10.0f, 1, 0, true}, // hold, again at every pose past the end
        {3, 0, 10, 1, 10.0f, 10.0f, 1, 1, false},
        {3, 2, 10, -1, 1.0f, 2.0f, -1, 0, true},
        {4, 0, 10, 1, 5.0f, 5.0f, 1, 0, true},     // the callback at every pose
        {5, 0, 10, 1, 12.0f, 11.0f, 1, 1, false},  // plays on, kept within the frame count
        {6, 0, 10, -1, -1.0f, 0.0f, -1, 0, true},  // below the range every mode calls back
        {0, -3, 50, 1, 10.5f, 10.5f, 1, 1, false}, // the range is limited to the record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " frame " << c.frame);
        qxpdata_anim* p = Player();
        p->cur.anim = a;
        p->cur.flags = c.mode;
        p->cur.lo_frame = c.lo;
        p->cur.hi_frame = c.hi;
        p->cur.rate = c.rate;
        p->cur.frame = c.frame;
        p->cur.callback = count_call;
        g_calls = 0;
        EXPECT_EQ(_set_frameno(p), c.want_result);
        EXPECT_FLOAT_EQ(p->cur.frame, c.want_frame);
        EXPECT_EQ(p->cur.rate, c.want_rate);
        EXPECT_EQ(g_calls, c.called ? 1 : 0);
        // The limits are written back into the slot: -3 to 50 on a record of 11 frames is stored
        // as 0 to 10.
        if (c.lo < 0) {
            EXPECT_EQ(p->cur.lo_frame, 0.0f);
            EXPECT_EQ(p->cur.hi_frame, 10.0f);
        }
        // The previous slot follows the same rules and always answers 1.
        p->prev = p->cur;
        // The copy brings over the settled frame and perhaps a turned rate, so both return to the
        // row's input; otherwise the ping-pong row would start at 9.5, already in range, and call
        // nothing.
        p->prev.frame = c.frame;
        p->prev.rate = c.rate;
        g_calls = 0;
        EXPECT_EQ(_set_old_frameno(p), 1);
        EXPECT_FLOAT_EQ(p->prev.frame, c.want_frame);
        EXPECT_EQ(g_calls, c.called ? 1 : 0);
        vdestroy_qxpdata_anim(&p->header);
    }
}

TEST_F(QxAnim, LoopWrapsCarryTheRootMovement) {
    const qxa_hdr* a = Simple(11, 1, true, {0.5f, 0.0f, 0.8f});
    qxobj* obj;
    qxpdata_anim* p = Player(&obj);
    p->cur.anim = a;
    p->cur.hi_frame = 10;
    p->cur.root_last = {0.45f, 0, 0.75f};
    p->cur.yaw_last = 7.0f;
    p->cur.frame = 11.0f;
    EXPECT_EQ(_set_frameno(p), 0);
    // A forward wrap takes one whole pass of movement off the last root position: 0.45 - 0.5 =
    // -0.05 and 0.75 - 0.8 = -0.05. A difference taken from it at the new start is then a small
    // step instead of a jump back.
    EXPECT_NEAR(p->cur.root_last.x, -0.05f, 1e-4);
    EXPECT_NEAR(p->cur.root_last.z, -0.05f, 1e-5);
    EXPECT_NEAR(p->cur.yaw_last, 7.0f - kQxTwoPi, 1e-4);
    // Backward, and mirrored: x moves the other way.
    obj->state_flags |= QXOBJ_MIRRORED;
    p->cur.frame = -0.5f;
    EXPECT_EQ(_set_frameno(p), 0);
    // Backward adds the pass instead, z going from -0.05 to 0.75, but mirroring negates the x
    // part: -0.05 - 0.5 = -0.55.
    EXPECT_NEAR(p->cur.root_last.x, -0.55f, 1e-4);
    EXPECT_NEAR(p->cur.root_last.z, 0.75f, 1e-5);
    EXPECT_EQ(flip_factor, -1.0f);
}

TEST_F(QxAnim, MirroringIsTheObjectsFlagAgainstTheSlots) {
    const qxa_hdr* a = Simple(5);
    // The pointer holds its own address, which gives a unique non-null value to compare with; the
    // test itself reads no table through it.
    static const mirror_map* const kMap = reinterpret_cast<const mirror_map*>(&kMap);
    qxobj* obj;
    qxpdata_anim* p = Player(&obj);
    obj->mirror_bone_table = kMap;
    p->cur.anim = a;
    p->cur.hi_frame = 4;
    struct Case {
        bool obj_mirrored, slot_mirrored, obj_alive;
        f32 flip;
        const mirror_map* map;
    };
    const Case cases[] = {{false, false, true, 1, nullptr},
                          {true, false, true, -1, kMap},
                          {false, true, true, -1, kMap},
                          {true, true, true, 1, nullptr},
                          {false, true, false, -1, nullptr}};
    for (const Case& c : cases) {
        obj->state_flags = c.obj_mirrored ? QXOBJ_MIRRORED : 0;
        p->cur.flags = c.slot_mirrored ? ANIM_MIRRORED : 0;
        // Without the object the slot's flag alone decides the flip, and there is no table to
        // take. The link is restored only after the loop, so this row has to stay last.
        if (!c.obj_alive) qxitem_clear(&p->obj);
        _set_frameno(p);
        EXPECT_EQ(flip_factor, c.flip);
        EXPECT_EQ(flipped_bones, c.map);
    }
    // Toggling both keeps the pass as it was.
    qxitem_set(&p->obj, &obj->header);
    obj->state_flags = 0;
    p->cur.flags = ANIM_MIRRORED;
    p->prev.flags = 0;
    // Object 0 against slot 1 is mirrored, and so is 1 against 0 afterwards, hence the same
    // flip_factor of -1. The previous slot's flag turns too.
    toggle_obj_and_ani_flips(p);
    EXPECT_EQ(obj->state_flags & QXOBJ_MIRRORED, QXOBJ_MIRRORED);
    EXPECT_EQ(p->cur.flags, 0u);
    EXPECT_EQ(p->prev.flags, ANIM_MIRRORED);
    _set_frameno(p);
    EXPECT_EQ(flip_factor, -1.0f);
}

TEST_F(QxAnim, AdvanceStepsWeightsFadeAndFrames) {
    qxobj* obj;
    qxpdata_anim* p = Player(&obj);
    p->cur.anim = Simple(20);
    p->cur.hi_frame = 19;
    p->cur.frame = 3;
    p->cur.rate = 1;
    p->prev.frame = 7;
    p->prev.rate = 2;
    p->xfade = 0.75f;
    p->xfade_rate = 0.2f;
    p->cur.flags = ANIM_FROM_CAPTURE;
    p->weight = 0.5f;
    p->weight_rate = -0.25f;
    EXPECT_EQ(advance_anim(p), 1);
    EXPECT_EQ(p->weight, 0.25f);
    EXPECT_FLOAT_EQ(p->xfade, 0.95f);
    EXPECT_EQ(p->prev.frame, 9.0f);
    EXPECT_EQ(p->cur.frame, 4.0f);
    // The fade reaching 0 stops everything else.
    EXPECT_EQ(advance_anim(p), 1);
    // The weight is stepped first, 0.25 - 0.25 = 0, and the step ends there, so the fade and both
    // frames keep their values.
    EXPECT_EQ(p->weight, 0.0f);
    EXPECT_FLOAT_EQ(p->xfade, 0.95f);
    EXPECT_EQ(p->prev.frame, 9.0f);
    EXPECT_EQ(p->cur.frame, 4.0f);
    // The cross-fade completes: the previous animation stops, the capture flag goes.
    p->weight = 1.0f;
    p->weight_rate = 0.5f; // capped
    EXPECT_EQ(advance_anim(p), 1);
    EXPECT_EQ(p->weight, 1.0f);
    EXPECT_EQ(p->xfade, 1.0f);
    EXPECT_EQ(p->xfade_rate, 0.0f);
    EXPECT_EQ(p->cur.flags & ANIM_FROM_CAPTURE, 0u);
    // The fade is settled before the previous frame would move: 0.95 + 0.2 is cut to 1, and the
    // previous slot already stands still in that same step.
    EXPECT_EQ(p->prev.frame, 9.0f);
    // Game speed scales the steps unless the object ignores it; the range gives the result.
    set_game_speed(1.2f);
    p->cur.frame = 17.0f;
    EXPECT_EQ(advance_anim(p), 1);
    EXPECT_FLOAT_EQ(p->cur.frame, 18.2f);
    // 18.2 + 1.2 = 19.4 is past hi_frame 19 but short of the loop's wrap at 20, so this result
    // follows the range and not the wrap.
    EXPECT_EQ(advance_anim(p), 0); // past hi_frame
    obj->extra_flags |= QXOBJ_NO_GAME_SPEED;
    p->cur.frame = 2.0f;
    advance_anim(p);
    EXPECT_EQ(p->cur.frame, 3.0f);
}

TEST_F(QxAnim, HighFrameAndMovement) {
    qxobj* obj;
    qxpdata_anim* p = Player(&obj);
    p->cur.anim = Simple(60, 1, true, {0.3f, 0, 1.5f});
    // The high frame is held between 1 and the last frame, here 60 - 1 = 59.
    anim_set_hiframe(p, 0.5f);
    EXPECT_EQ(p->cur.hi_frame, 1.0f);
    anim_set_hiframe(p, 1000.0f);
    EXPECT_EQ(p->cur.hi_frame, 59.0f);
    RwV3d m;
    get_animation_movement(p, &m);
    EXPECT_NEAR(m.x, 0.3f, 1e-4);
    EXPECT_NEAR(m.z, 1.5f, 1e-4);
    obj->state_flags |= QXOBJ_MIRRORED;
    get_animation_movement(p, &m);
    EXPECT_NEAR(m.x, -0.3f, 1e-4);
}

TEST_F(QxAnim, RootWeightMovesTheLastRootPositionIntoTheObject) {
    qxobj* obj;
    qxpdata_anim* p = Player(&obj);
    y_angle_to_RwMatrix(RwFrameGetMatrix(obj->frame), kQxHalfPi);
    obj->pos = {1, 0, 2};
    p->cur.root_last = {0.5f, 1.0f, 0.25f};
    set_root_and_obj_movement_weights(p, 0.0f, 1.0f);
    EXPECT_EQ(p->cur.root_weight, 0.0f);
    EXPECT_EQ(p->cur.obj_move_weight, 1.0f);
    // The root's last position, turned a quarter about y: x' = z, z' = -x.
    EXPECT_NEAR(obj->pos.x, 1.0f + 0.25f, 1e-5);
    EXPECT_NEAR(obj->pos.y, 1.0f, 1e-5);
    EXPECT_NEAR(obj->pos.z, 2.0f - 0.5f, 1e-5);
    // Nothing without the object.
    qxitem_clear(&p->obj);
    // Without the object the call changes nothing at all: root_weight stays 0 although 1 is asked
    // for.
    set_root_and_obj_movement_weights(p, 1.0f, 0.0f);
    EXPECT_EQ(p->cur.root_weight, 0.0f);
}

} // namespace
