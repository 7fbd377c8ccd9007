// Headless fights on the built-in disc for the props that ride a projectile: fighter 15's fans
// stick in fighter 19, fighter 3's hat glances off him and goes back on its holder's head,
// fighter 12's skull bites him, and fighter 18's fly ball bursts into its swarm on him. Frames
// are grabbed along the way (GAME_TEST_DUMP writes them).
#include "fight/move_primitives.h"
#include "kernel/mtRand2.h"
#include "rig/anim_proc.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;

class PropsScene : public ProjectileFixture {
  protected:
    // Player 1's body held at a frame of what it plays.
    static void hold_body(f32 frame) {
        auto* p = reinterpret_cast<qxproc*>(qxitem_get(&p1_pdata->body_anim));
        ASSERT_NE(p, nullptr);
        auto* a = reinterpret_cast<qxpdata_anim*>(pdata_of_proc(p));
        a->cur.rate = 0.0f;
        a->cur.frame = frame;
    }
};

TEST_F(PropsScene, FansImpale) {
    sgenrand(0x91);
    fight(15, 19, kArena);
    hold_body(12.0f);
    ASSERT_TRUE(in_p1([] { start_seluvra_fan_throw(); }));
    bool hit = false;
    shoot("props_fans_", 50, {4, 10, 30, 50}, [&](s32) {
        if (p2_life < 1.0f) hit = true;
        if (hit) p2_pdata->state = ST_REACTION_FAN;
    });
    EXPECT_TRUE(hit);
    EXPECT_NE(qxitem_get(&p2_pdata->impaled1), nullptr) << "a fan in his chest";
    EXPECT_NE(qxitem_get(&p2_pdata->impaled2), nullptr) << "and one in his neck";
}

TEST_F(PropsScene, HatGlancesOffAndReturns) {
    sgenrand(0x91);
    fight(3, 19, kArena);
    qxobj* hat = reinterpret_cast<qxobj*>(qxitem_get(&p1_pdata->aux_weapon));
    ASSERT_NE(hat, nullptr);
    const u32 own = hat->oid;
    qxpdata_plyr* saved = plyr_pdata;
    plyr_pdata = p1_pdata;
    disable_this_move_exec(MOVE_HAT_THROW, 70);
    plyr_pdata = saved;
    hold_body(20.0f);
    ASSERT_TRUE(in_p1([] { start_zehnupavro_hat_throw(); }));
    shoot("props_hat_", 80, {4, 12, 30, 60, 80});
    EXPECT_LT(p2_life, 1.0f);
    EXPECT_EQ(qxitem_get(&p1_pdata->aux_weapon), &hat->header) << "back on his head";
    EXPECT_EQ(hat->oid, own);
}

TEST_F(PropsScene, SkullBites) {
    sgenrand(0x91);
    fight(12, 19, kArena);
    ASSERT_TRUE(in_p1([] { start_duskelvehra_skull(); }));
    shoot("props_skull_", 110, {4, 12, 40, 80, 110});
    EXPECT_LT(p2_life, 1.0f);
}

TEST_F(PropsScene, FlyBallSwarms) {
    sgenrand(0x91);
    fight(18, 19, kArena);
    ASSERT_TRUE(in_p1([] { plyr_start_flyball(); }));
    shoot("props_flyball_", 60, {4, 14, 30, 45, 60});
    EXPECT_LT(p2_life, 1.0f);
}

} // namespace
