// Headless fights on the built-in disc for fighter 11's ground ice growing into fighter 19 and
// melting, and fighter 2's fire balls swinging out and exploding on him. Frames are grabbed along
// the way (GAME_TEST_DUMP writes them).
#include "kernel/mtRand2.h"
#include "rig/anim_proc.h"
#include "rig/qx_anim.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;

class IceAndFireScene : public ProjectileFixture {
  protected:
    static void hold_own(s32 k) {
        auto* p = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
        ASSERT_NE(p, nullptr);
        auto* a = reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p));
        set_anim_script(a, static_cast<const qxa_hdr*>(p1_pdata->own_anims[k]), ANIM_MODE_HOLD);
        a->cur.rate = 0.0f;
    }
};

TEST_F(IceAndFireScene, IceGrowsAndMelts) {
    sgenrand(0x92);
    fight(11, 19, kArena);
    hold_own(FREEZEHILL_OWN_ANIM);
    ASSERT_TRUE(in_p1([] { plyr_start_freezehill(); }));
    shoot("icefire_ice_", 100, {6, 16, 24, 36, 50, 70, 100});
    EXPECT_EQ(fighttest::count_of(213), 1) << "it struck him";
    EXPECT_EQ(live(PID_TRA_PROJECTILE), 0) << "melted away";
}

TEST_F(IceAndFireScene, FireBallsExplode) {
    sgenrand(0x92);
    fight(2, 19, kArena);
    hold_own(ELLIPSE_FIREBALL_OWN_ANIM);
    ASSERT_TRUE(in_p1([] { plyr_start_ellipse_fireballs(3.0f); }));
    shoot("icefire_fire_", 45, {8, 14, 20, 26, 32, 45}, [](s32 tick) {
        if (tick == 10) {
            qxpdata_plyr* saved = plyr_pdata;
            plyr_pdata = p1_pdata;
            plyr_launch_tra_projectile();
            plyr_pdata = saved;
        }
    });
    EXPECT_LT(p2_life, 1.0f);
}

} // namespace
