// The main loop's frame render draws the game objects: a top process places the mini clump in
// front of the screen's camera and turns it, and the shown frames are read back.
#include "kernel/main.h"

#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "platform/gx/GXFrame.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "render/display.h"
#include "render/light.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "tests/kernel/MiniClump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr u8 kBg[3] = {40, 40, 40};
constexpr f32 kDistance = 2.5f;
constexpr f32 kStep = kQxPi / 60.0f; // a half turn every 60 ticks

qxitem g_turned;

// The lit screen with the mini clump as a foreground object straight ahead of the camera, turned
// about its vertical axis each tick.
f32 p_turning_clump_top() {
    maintest::make_lit_screen(kBg);
    qxtest::MiniClump m = qxtest::make_mini_clump(nullptr, nullptr);
    qxobj* o = get_qxobj(0x1001, m.clump);
    if (o) {
        QXOBJDATA(m.clump)->obj = o;
        o->light_mask = 0x10;
        o->pos = {0.0f, 0.0f, kDistance};
        // Turns start in the next pass and are drawn from the one after, so starting two steps
        // in, pass n draws n steps: half a turn at pass 60, a whole one at 120.
        o->ang.y = 2.0f * kStep;
        o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
        RpWorldAddClump(World, m.clump);
        insert_fgnd_qxobj(o);
        qxitem_set(&g_turned, &o->header);
    }
    for (;;) {
        qxproc_sleep(1.0f);
        if (qxobj* t = reinterpret_cast<qxobj*>(qxitem_get(&g_turned))) {
            t->ang.y += kStep;
            t->motion_flags |= QXOBJ_ANG_DIRTY;
        }
    }
}

struct Shot {
    std::vector<u8> rgb;
    int w = 0, h = 0;

    const u8* at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
    bool background(int x, int y) const {
        const u8* p = at(x, y);
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - kBg[c]) > 3) return false;
        return true;
    }
    bool red(int x, int y) const {
        const u8* p = at(x, y);
        return p[0] > 150 && p[1] < 80 && p[2] < 80;
    }
    // Columns of the red quad on the middle row: first and last, or -1.
    void red_span(int* first, int* last) const {
        *first = *last = -1;
        for (int x = 0; x < w; ++x)
            if (red(x, h / 2)) {
                if (*first < 0) *first = x;
                *last = x;
            }
    }
    // Pixels of the centre column band, above or below the middle, that pass the test.
    template <typename F> int count_band(bool above, F test) const {
        int n = 0;
        for (int y = above ? 0 : h / 2; y < (above ? h / 2 : h); ++y)
            for (int x = w / 2 - 8; x < w / 2 + 8; ++x)
                if (test(at(x, y))) ++n;
        return n;
    }
};

class MainObjects : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        qxitem_clear(&g_turned);
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        qxitem_clear(&g_turned);
        MainStartup::TearDown();
    }

    static Shot Read() {
        Shot s;
        EXPECT_TRUE(gx_read_frame_rgb(&s.rgb, &s.w, &s.h));
        return s;
    }
};

TEST_F(MainObjects, TheFrameRenderDrawsTheTurningObjectInTheShownFrames) {
    gamelogic_jump(0, p_turning_clump_top);
    std::vector<Shot> shots;
    for (s32 pass = 1; pass <= 120; ++pass) {
        main_loop_pass();
        if (pass % 60 == 0) shots.push_back(Read());
    }
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_NE(qxitem_get(&g_turned), nullptr);
    const Shot& half = shots[0];
    const Shot& full = shots[1];
    ASSERT_GT(half.w, 64);
    ASSERT_GT(half.h, 64);
    ASSERT_EQ(half.w, full.w);
    ASSERT_EQ(half.h, full.h);

    for (const Shot* s : {&half, &full}) {
        // Drawn: the corners stay background, the quads do not.
        EXPECT_TRUE(s->background(2, 2));
        EXPECT_TRUE(s->background(s->w - 3, s->h - 3));
        // Green opaque part below the middle, translucent blue blended over the background above.
        EXPECT_GT(s->count_band(false, [](const u8* p) { return p[1] > 180 && p[0] < 60; }), 40);
        EXPECT_GT(s->count_band(true,
                                [](const u8* p) {
                                    return p[2] > 110 && p[2] < 160 && p[0] < 50 && p[1] < 50;
                                }),
                  40);
    }

    // Turned: the red part, right of the object's origin, lies on the left of the picture when
    // unturned and on the right after half a turn, at the mirrored columns.
    int half_first, half_last, full_first, full_last;
    half.red_span(&half_first, &half_last);
    full.red_span(&full_first, &full_last);
    ASSERT_GE(half_first, 0) << "no red part half a turn in";
    ASSERT_GE(full_first, 0) << "no red part a whole turn in";
    EXPECT_GT(half_first, half.w / 2);
    EXPECT_LT(full_last, full.w / 2);
    EXPECT_NEAR(half_first, full.w - 1 - full_last, 2);
    EXPECT_NEAR(half_last, full.w - 1 - full_first, 2);
    EXPECT_GT(full_last - full_first, 20) << "the quad is seen face on";
    EXPECT_TRUE(half.background(full_first, half.h / 2));
    EXPECT_TRUE(full.background(half_last, full.h / 2));
}

} // namespace
