// The everyday effects in a real fight on the disc, through the main loop: player 1's style sign
// sliding in at a style change, player 2 frozen under the cold light, a wall crack fading behind
// player 1, and the ruins' lens flare, shown from a clear spot and hidden behind a column. With
// GAME_TEST_DUMP the frames are written as fxfight_<name>.tga.
#include "pfx/fx.h"
#include "render/image.h"
#include "stage/bgnd2.h"
#include "stage/cam.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <vector>

namespace {

class EffectsFight : public fighttest::FightFixture {
  protected:
    static void grab(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame("fxfight_" + name, &rgb, &w, &h)) << name;
    }
    static bool on_screen(const screen_obj* o) {
        return o && find_in_qxlist(const_cast<qxhdr*>(&o->header), &screen_obj_list) != nullptr;
    }
};

TEST_F(EffectsFight, SignsFreezeCrackAndFlareInTheRuins) {
    fighttest::fight_setup s;
    s.p1_fighter = 11;
    s.p2_fighter = 0;
    s.arena = 15;
    s.round_time = 99;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    run(130); // the flare's set-up waits out the arena's intro

    // A style change: the old sign slides out, the new one in.
    show_fighting_style(1, 0);
    std::vector<s32> xs;
    run(40, [&](s32 pass) {
        if (fstyle_sign_shown(0)) xs.push_back(fstyle_sign_shown(0)->x);
        if (pass == 12) grab("signs_sliding");
        return true;
    });
    ASSERT_NE(fstyle_sign_shown(0), nullptr);
    EXPECT_EQ(fstyle_sign_shown(0), reinterpret_cast<screen_obj*>(qxitem_get(&player_stances[0][1])));
    EXPECT_EQ(fstyle_sign_shown(0)->x, 20);
    EXPECT_GT(xs.size(), 5u);
    grab("signs_rest");

    // Player 2 frozen.
    qxpdata_plyr* const saved_pdata = plyr_pdata;
    qxobj* const saved_obj = plyr_obj;
    plyr_pdata = p2_pdata;
    plyr_obj = p2_obj;
    freeze_player();
    plyr_pdata = saved_pdata;
    plyr_obj = saved_obj;
    ASSERT_TRUE(p2_pdata->plyr_flags & PLYR_FLAG_FROZEN);
    EXPECT_EQ(p2_obj->light_mask, FREEZE_LIGHT_MASK);
    run(3);
    grab("frozen");

    // A wall crack behind player 1.
    fx_wall_slam(p1_obj);
    ASSERT_NE(find_qxproc_pid(PID_WALL_SLAM), nullptr);
    run(10);
    grab("crack_early");
    run(25);
    grab("crack_fading");
    run(20);
    EXPECT_EQ(find_qxproc_pid(PID_WALL_SLAM), nullptr);

    // The flare, seen toward the sun over the columns, then from behind one.
    ASSERT_GT(flare_data.count, 0);
    camera_mode = 0;
    const RwV3d clear = {0.0f, 9.0f, 0.0f};
    const RwV3d behind = {0.0f, 3.0f, 0.0f};
    // Turned some 14 degrees off the sun, so the sprites spread along their line.
    const RwV3d aside = {templeruin_sun_pos.x, templeruin_sun_pos.y, templeruin_sun_pos.z + 70.0f};
    for (const RwV3d* at : {&clear, &behind}) {
        run(3, [&](s32) {
            set_camera_position(at);
            look_at_target(&aside);
            return true;
        });
        EXPECT_EQ(on_screen(flare_data.entries[0].obj), at == &clear);
        grab(at == &clear ? "flare_clear" : "flare_hidden");
    }
}

} // namespace
