// A fight in the acid bath through the real start-up and main loop: player 1 is held on statue
// 0's trigger spot from the start of the round.
#include "effects/zyp_vomit.h"
#include "fight/game.h"
#include "pfx/qx_particle.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/bgnd2_acid.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

namespace {

class ArenaAcidRun : public fighttest::FightFixture {};

TEST_F(ArenaAcidRun, FighterOnTheSpotIsBurnedByOneStreamAtATime) {
    fighttest::fight_setup s;
    s.arena = 0;
    start_fight(s);
    ASSERT_TRUE(run_until([] { return current_bgnd == 0 && p1_obj && p2_obj; }));
    const RwV3d spot = buddah_positions[0].point_a;
    auto keep_on_spot = [&] {
        p1_obj->pos.x = spot.x;
        p1_obj->pos.z = spot.z;
    };
    // On the spot through the round's intro: nothing flows before the round is fought.
    ASSERT_TRUE(run_until([&] {
        keep_on_spot();
        EXPECT_EQ(b_buddah_barfing, 0);
        return fight_on == 1;
    }));
    std::vector<u8> rgb;
    int w = 0, h = 0;
    EXPECT_TRUE(grab_frame("acid_bath_fight_start", &rgb, &w, &h));
    s32 t = 0;
    ASSERT_TRUE(run_until([&] {
        keep_on_spot();
        ++t;
        return b_buddah_barfing == 1;
    }, 10));
    EXPECT_LE(t, 6); // the hazard's first pass of the round
    EXPECT_EQ(buddah_positions[0].live, 1);
    const f32 life_at_start = p1_life;
    const f32 p2_at_start = p2_life;
    s32 flowing = 0;
    run_until([&] {
        keep_on_spot();
        ++flowing;
        return b_buddah_barfing == 0;
    }, 400);
    EXPECT_NEAR(flowing, 180, 3);
    // The stream ends on its 180th run: passes 3 to 177 ticks after its start burn.
    EXPECT_NEAR(life_at_start - p1_life, 59 * BUDDAH_BURN, 1e-4f);
    EXPECT_FLOAT_EQ(p2_life, p2_at_start);
    // Still on the spot: the next stream waits for the splash to die out.
    s32 splash = 0, splats = 0;
    run_until([&] {
        keep_on_spot();
        ++splash;
        if (const qxhdr* h = qxitem_get(&buddah_splat_item))
            splats = std::max(splats, reinterpret_cast<const pfx*>(h)->instance.live_count);
        EXPECT_EQ(b_buddah_barfing, 0);
        return b_buddah_splatting == 0;
    }, 300);
    EXPECT_GT(splash, 1);
    EXPECT_GT(splats, 50); // the pool spread while the stream ran
    s32 wait = 0;
    EXPECT_TRUE(run_until([&] {
        keep_on_spot();
        ++wait;
        return b_buddah_barfing == 1;
    }, 10));
    EXPECT_LE(wait, 4);
}

} // namespace
