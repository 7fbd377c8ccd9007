// Morph targets: the play modes and seek of morph scripts, the interpolator they write, the
// morph process, and starting a morph on a part the model lacks.
#include "rig/morph.h"
#include "tests/kernel/QxObjFixture.h"

#include <gtest/gtest.h>

namespace {

s32 g_calls = 0;
void count_call(morph_pdata*, f32*) {
    ++g_calls;
}

// Frames 0 to 60 blend target 0 into 1; from 60 the pair is 1 and 2 up to the closing 120.
const morph_key kKeys[] = {{0, 0, 1, 0.0f}, {60, 0, 1, 1.0f}, {120, 1, 2, 1.0f}};
const morph_script kScript = {2, kKeys};

class Morph : public qxtest::QxObjTest {
  protected:
    void SetUp() override {
        QxObjTest::SetUp();
        ASSERT_NE(start_morph_proc(), nullptr);
        obj_ = MakeObject(0x100);
        ASSERT_NE(obj_, nullptr);
    }
    void TearDown() override {
        if (obj_ && obj_->header.instance) destroy_qxobj(obj_);
        morph_proc = nullptr;
        QxObjTest::TearDown();
    }
    qxobj* obj_ = nullptr;
};

TEST_F(Morph, ScriptTable) {
    morph_pdata* r = obj_start_morph(obj_, 0, &kScript, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->atomic, obj_get_1st_atomic(obj_));
    EXPECT_EQ(r->hi_frame, 119.0f);
    EXPECT_EQ(r->rate, 1.0f);
    r->callback = count_call;
    struct Case {
        f32 frame;
        s32 start, end;
        f32 position;
        s32 result;
    };
    const Case cases[] = {
        {0.0f, 0, 1, 0.0f, 1},   {30.0f, 0, 1, 0.5f, 1},
        {60.0f, 0, 1, 1.0f, 1}, // on a key
        {90.0f, 1, 2, 0.5f, 1},  {119.0f, 1, 2, 59.0f / 60.0f, 1},
        {45.0f, 0, 1, 0.75f, 1}, {15.0f, 0, 1, 0.25f, 1}, // backward: the seek goes back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        r->frame = c.frame;
        EXPECT_EQ(pose_morph(r), c.result);
        const RpInterpolator* in = RpAtomicGetInterpolator(r->atomic);
        EXPECT_EQ(in->startMorphTarget, c.start);
        EXPECT_EQ(in->endMorphTarget, c.end);
        EXPECT_NEAR(in->position, c.position, 1e-5);
        EXPECT_TRUE(in->flags & rpINTERPOLATORDIRTYINSTANCE);
        EXPECT_TRUE(in->flags & rpINTERPOLATORDIRTYSPHERE);
    }
    // Ping-pong: at 119.5 the frame turns back and the rate becomes negative.
    g_calls = 0;
    r->frame = 119.5f;
    EXPECT_EQ(pose_morph(r), 0);
    EXPECT_EQ(r->frame, 118.5f);
    EXPECT_EQ(r->rate, -1.0f);
    EXPECT_EQ(g_calls, 1);
}

TEST_F(Morph, PlayModes) {
    morph_pdata* r = obj_start_morph(obj_, 0, &kScript, 0);
    ASSERT_NE(r, nullptr);
    r->callback = count_call;
    struct Case {
        u32 mode;
        f32 frame, rate;
        f32 want_frame, want_rate;
        s32 result;
    };
    const Case cases[] = {
        {0, 120.0f, 1, 0.0f, 1, 0},   {0, -1.0f, -1, 118.0f, -1, 0}, // loop: hi - lo backward
        {1, 120.0f, 1, 0.0f, 1, 0},   {1, -1.0f, -1, -1.0f, -1, 0},  // 1 does not wrap back
        {3, 119.5f, 1, 119.0f, 0, 0}, {3, 50.0f, 1, 50.0f, 1, 1},    // hold stops the rate
        {4, 50.0f, 1, 50.0f, 1, 0},   {5, 150.0f, 1, 150.0f, 1, 1},  // no limit afterwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " frame " << c.frame);
        r->flags = c.mode;
        r->frame = c.frame;
        r->rate = c.rate;
        g_calls = 0;
        EXPECT_EQ(set_morph_frameno(r), c.result);
        EXPECT_EQ(r->frame, c.want_frame);
        EXPECT_EQ(r->rate, c.want_rate);
        EXPECT_EQ(g_calls, c.result ? 0 : 1);
    }
    // Hold at the end calls back once: the stopped rate keeps it there.
    r->flags = 3;
    r->frame = 118.5f;
    r->rate = 1.0f;
    g_calls = 0;
    for (int i = 0; i < 4; ++i)
        do_morph(r);
    EXPECT_EQ(r->frame, 119.0f);
    EXPECT_EQ(g_calls, 1);
}

TEST_F(Morph, ProcessPlaysEveryRecordWithoutGameSpeed) {
    morph_pdata* r = obj_start_morph(obj_, 0, &kScript, 0);
    ASSERT_NE(r, nullptr);
    game_speed = 1.2f;
    RunTicks(3);
    EXPECT_EQ(r->frame, 3.0f);
    // Switching the script starts it over and keeps the rate.
    r->rate = 2.0f;
    EXPECT_EQ(morph_set_script(r, &kScript, 2), 1);
    EXPECT_EQ(r->frame, 0.0f);
    EXPECT_EQ(r->rate, 2.0f);
    EXPECT_EQ(r->flags, 2u);
    // The record dies with its object and the process forgets it.
    destroy_qxobj(obj_);
    RunTicks(1);
    EXPECT_EQ(first_qxptr(&morph_proc->data_list), nullptr);
}

TEST_F(Morph, MissingPartGivesNoRecord) {
    const u32 before = BlocksInUse(wave_heap);
    EXPECT_EQ(obj_start_morph(obj_, 77, &kScript, 0), nullptr);
    EXPECT_EQ(BlocksInUse(wave_heap), before);
    EXPECT_EQ(first_qxptr(&morph_proc->data_list), nullptr);
    // A part the model has.
    EXPECT_NE(obj_start_morph(obj_, 2, &kScript, 0), nullptr);
}

} // namespace
