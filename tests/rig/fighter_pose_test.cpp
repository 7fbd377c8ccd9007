// The real start-up and main loop with the built-in disc's fighter: its model gets a bones
// table, and writing two bones' rotations poses the drawn figure (the bones process skins it).
#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostScreenshot.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FighterLights.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr u8 kBg[3] = {20, 30, 90};
qxitem g_fighter;

f32 p_posed_fighter_top() {
    maintest::make_lit_screen(kBg);
    fighterlights::light_screen_for_fighters();
    load_ssf(qx_catalogue_find_directory("wedrix.ssf"));
    load_section(2, qx_catalogue_find("wedrix.sec"));
    const section_table_entry& ste = section_slots[2].ste;
    qxobj* o = ste.processed ? load_model_from_slot(ste.id << 16 | 1, 0x1001, 2) : nullptr;
    if (o && build_bones_tbl(o, human_face10_bones)) {
        o->light_mask = 0x10;
        // Its feet on y = -0.88 three units ahead, as the model test stands it.
        o->pos = {0.0f, -0.88f, 3.0f};
        o->motion_flags |= QXOBJ_POS_DIRTY;
        // The root translation an animation would write: the pelvis at its bind position.
        o->bones[0].offset = o->bones[0].bind_pos;
        insert_fgnd_qxobj(o);
        qxitem_set(&g_fighter, &o->header);
    }
    for (;;)
        qxproc_sleep(1.0f);
}

class FighterPose : public maintest::MainStartup {
  protected:
    void SetUp() override {
        MainStartup::SetUp();
        qxitem_clear(&g_fighter);
        ASSERT_EQ(start(), 1) << startup_output_;
    }
    void TearDown() override {
        if (qxobj* o = fighter()) destroy_qxobj(o);
        for (u32 slot = 0; slot < NUM_SECTION_SLOTS; ++slot)
            unload_section(slot);
        destroy_qxptrs(ambient_light_list);
        ambient_light_list = nullptr;
        qxitem_clear(&g_fighter);
        MainStartup::TearDown();
    }
    static qxobj* fighter() { return reinterpret_cast<qxobj*>(qxitem_get(&g_fighter)); }
};

struct frame {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    bool background(int x, int y) const {
        const u8* p = &rgb[(size_t(y) * w + x) * 3];
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - kBg[c]) > 3) return false;
        return true;
    }
};

frame grab(const std::string& what) {
    frame f;
    EXPECT_TRUE(grab_frame(what, &f.rgb, &f.w, &f.h));
    return f;
}

// Quarter turns about z: the left upper arm (+x) and the right one (-x) both onto +y.
constexpr f32 kH = 0.70710678f;

TEST_F(FighterPose, TwoBonesRotationsRaiseTheArms) {
    gamelogic_jump(0, p_posed_fighter_top);
    // The section streams in over some ticks, a chunk a tick.
    for (s32 pass = 1; pass <= 120 && !fighter(); ++pass)
        main_loop_pass();
    for (s32 pass = 1; pass <= 2; ++pass)
        main_loop_pass();
    qxobj* o = fighter();
    ASSERT_NE(o, nullptr) << "the fighter's model or its bones table did not load";
    ASSERT_EQ(o->num_bones, 94);
    const frame rest = grab("fighter_rest");

    // The figure's box at rest maps its coordinates (x -0.78 to 0.78 across the hands, y 0 to
    // 1.76) to pixels; the posed figure is drawn through the same camera.
    int x0 = rest.w, x1 = -1, y0 = rest.h, y1 = -1;
    for (int y = 0; y < rest.h; ++y)
        for (int x = 0; x < rest.w; ++x)
            if (!rest.background(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "nothing drawn";
    auto px = [&](f32 fx) { return int(x0 + (fx + 0.78f) / 1.56f * f32(x1 - x0) + 0.5f); };
    auto py = [&](f32 fy) { return int(y1 - fy / 1.76f * f32(y1 - y0) + 0.5f); };

    o->bones[15].q_anim = {0, 0, kH, kH};
    o->bones[17].q_anim = {0, 0, -kH, kH};
    for (s32 pass = 1; pass <= 2; ++pass)
        main_loop_pass();
    const frame posed = grab("fighter_posed");
    const struct {
        f32 x, y;
        bool at_rest, when_posed;
        const char* what;
    } points[] = {
        {0.0f, 1.3f, true, true, "chest"},
        {0.0f, 1.62f, true, true, "head"},
        {0.1f, 0.3f, true, true, "a shin"},
        {0.5f, 1.44f, true, false, "the left forearm at rest"},
        {-0.5f, 1.44f, true, false, "the right forearm at rest"},
        {0.22f, 1.79f, false, true, "the raised left forearm"},
        {-0.22f, 1.79f, false, true, "the raised right forearm"},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(!rest.background(px(p.x), py(p.y)), p.at_rest);
        EXPECT_EQ(!posed.background(px(p.x), py(p.y)), p.when_posed);
    }
}

} // namespace
