// The real start-up and main loop draw the built-in disc's fighter: a top process loads the
// fighter's container and model section and stands the model in front of the camera.
#include "kernel/main.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "kernel/qx_obj.h"
#include "platform/gx/GXFrame.h"
#include "platform/kit3d/RpLight.h"
#include "platform/kit3d/RpWorld.h"
#include "render/display.h"
#include "render/light.h"
#include "stage/cam.h"
#include "tests/kernel/MainFixture.h"
#include "platform/host/HostScreenshot.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};
qxitem g_fighter;

// Stands entry 1 (the fighter, a stream model) or 2 (its reflection model, packed) of the model
// section in slot 2 in front of the camera.
bool stand_model(u32 entry) {
    const section_table_entry& ste = section_slots[2].ste;
    qxobj* o = ste.processed ? load_model_from_slot(ste.id << 16 | entry, 0x1001, 2) : nullptr;
    if (!o) return false;
    o->light_mask = 0x10;
    // Its feet on y = -0.88 three units ahead: the figure fills the middle of the picture.
    o->pos = {0.0f, -0.88f, 3.0f};
    o->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(o);
    qxitem_set(&g_fighter, &o->header);
    return true;
}

f32 p_fighter_top() {
    maintest::make_lit_screen(kBg);
    load_ssf(qx_catalogue_find_directory("wedrix.ssf"));
    load_section(2, qx_catalogue_find("wedrix.sec"));
    stand_model(1);
    for (;;)
        qxproc_sleep(1.0f);
}

class MainFighter : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        qxitem_clear(&g_fighter);
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        // The model uses its section in place: it goes first, then every section's textures
        // while the kit still runs.
        if (qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&g_fighter))) destroy_qxobj(o);
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        qxitem_clear(&g_fighter);
        MainStartup::TearDown();
    }
};

// The frame shown last: the figure drawn where it stands, the rest untouched.
void check_frame(const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(grab_frame(what, &rgb, &w, &h));
    auto background = [&](int x, int y) {
        const u8* p = &rgb[(size_t(y) * w + x) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - kBg[c]) > 3) return false;
        return true;
    };
    // The drawn pixels' box: the figure, centred.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!background(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "nothing drawn";
    EXPECT_NEAR((x0 + x1) / 2, w / 2, 4);
    EXPECT_GT(y1 - y0, h / 4);
    EXPECT_LT(y1 - y0, h - 8);
    // Points of the figure (x from -0.78 to 0.78 across the hands, y from 0 to 1.76 up) mapped
    // through that box: the body parts are drawn, the space around them is not.
    auto at = [&](f32 fx, f32 fy, bool drawn) {
        const int x = int(x0 + (fx + 0.78f) / 1.56f * f32(x1 - x0) + 0.5f);
        const int y = int(y1 - fy / 1.76f * f32(y1 - y0) + 0.5f);
        EXPECT_EQ(!background(x, y), drawn) << fx << ", " << fy << " at " << x << ", " << y;
    };
    at(0.0f, 1.3f, true);    // chest
    at(0.0f, 1.62f, true);   // head
    at(0.4f, 1.44f, true);   // an arm
    at(-0.4f, 1.44f, true);  // the other
    at(0.1f, 0.3f, true);    // a shin
    at(-0.1f, 0.3f, true);   // the other
    at(0.45f, 1.0f, false);  // beside the hips, below an arm
    at(-0.45f, 1.0f, false); // the other side
    at(0.0f, 0.3f, false);   // between the shins
    at(0.5f, 1.7f, false);   // above a shoulder
    EXPECT_TRUE(background(2, 2));
    EXPECT_TRUE(background(w - 3, h - 3));
}

TEST_F(MainFighter, TheFightersModelsAreDrawnWhereTheyStand) {
    gamelogic_jump(0, p_fighter_top);
    // The section streams in over some ticks, a chunk a tick.
    for (s32 pass = 1; pass <= 120 && !qxitem_get(&g_fighter); ++pass)
        main_loop_pass();
    for (s32 pass = 1; pass <= 2; ++pass)
        main_loop_pass();
    ASSERT_NE(qxitem_get(&g_fighter), nullptr) << "the fighter's model did not load";
    ASSERT_NO_FATAL_FAILURE(check_frame("fighter"));
    destroy_qxobj(reinterpret_cast<qxobj*>(qxitem_get(&g_fighter)));
    qxitem_clear(&g_fighter);
    ASSERT_TRUE(stand_model(2)) << "the reflection model did not load";
    for (s32 pass = 1; pass <= 3; ++pass)
        main_loop_pass();
    ASSERT_NO_FATAL_FAILURE(check_frame("reflection"));
}

} // namespace
