// Headless fights on the built-in disc: fighter 0's spear strikes fighter 3, then in a second
// fight is blocked by him; fighter 13 shoots both pull hooks and pulls them back. Frames are
// grabbed with the ropes out (GAME_TEST_DUMP writes them); the scenes played twice from one
// seed give the same frames.
#include "effects/blood.h"
#include "finishing/pullhook.h"
#include "finishing/spear.h"
#include "kernel/mtRand2.h"
#include "rig/plyr_create.h"
#include "tests/finishing/ProjectileFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using projtest::ProjectileFixture;

constexpr s32 kArena = 3;

class SpearScene : public ProjectileFixture {
  protected:
    struct shots {
        std::vector<std::vector<u8>> frames;
        std::vector<u32> sounds;
        s32 hooks_out = 0, hooks_back = 0;
    };

    void grab(shots* s, const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name, &rgb, &w, &h)) << name;
        s->frames.push_back(std::move(rgb));
    }
    void begin(s32 p1, s32 p2) {
        fighttest::reset_fight_globals();
        bleed_medium_counter = bleed_small_counter = 0;
        sgenrand(0x93);
        fight(p1, p2, kArena);
        // Placed, then left until the camera has settled on them: the loading's length under
        // load moves the camera's start.
        for (qxpdata_plyr* r : {p1_pdata, p2_pdata}) {
            qxobj* o = reinterpret_cast<qxobj*>(qxitem_get(&r->obj));
            const RwV3d at = {r == p1_pdata ? -1.1f : 1.1f, o->pos.y, 0.0f};
            const RwV3d ang = {0.0f, r == p1_pdata ? 1.5708f : -1.5708f, 0.0f};
            move_player(o, &at, &ang);
        }
        run(150);
        sgenrand(0x93);
    }
    // A throw of fighter 0 at a blocking or an open fighter 3.
    void spear_at(shots* s, bool blocking, const std::string& tag) {
        begin(0, 3);
        fighttest::sounds().clear();
        EXPECT_TRUE(in_p1([] {
            plyr_pdata->secondary_state = SEC_PROJECTILE_THROW;
            start_vezhrak_spear(9);
        }));
        for (s32 tick = 1; tick <= 40; ++tick) {
            if (blocking) {
                p2_pdata->computer_controlled = 1;
                p2_pdata->state = ST_BLOCK;
            }
            run(1);
            if (tick == 4 || tick == 12 || tick == 30) grab(s, "spear_" + tag + std::to_string(tick));
        }
        s->sounds.insert(s->sounds.end(), fighttest::sounds().begin(), fighttest::sounds().end());
    }
    void hooks(shots* s, const std::string& tag) {
        begin(13, 3);
        EXPECT_TRUE(in_p1([] {
            for (s32 hand : {25, 24}) {
                RwV3d target;
                set_pullhook_target(plyr_pdata, hand, &target, 2.5f);
                fire_pullhook(plyr_pdata, hand, &target, 6.0f);
            }
        }));
        for (s32 tick = 1; tick <= 60; ++tick) {
            if (tick == 30) {
                retract_pullhook(p1_pdata, 25, 10.0f);
                retract_pullhook(p1_pdata, 24, 14.0f);
            }
            run(1);
            const s32 out = live(PID_PULLHOOK);
            s->hooks_out = std::max(s->hooks_out, out);
            if (tick > 30 && out == 0) s->hooks_back = tick - 30;
            if (tick == 3 || tick == 20 || tick == 36) grab(s, "hooks_" + tag + std::to_string(tick));
            if (s->hooks_back) break;
        }
    }
    shots play(const std::string& tag) {
        shots s;
        spear_at(&s, false, tag + "hit_");
        spear_at(&s, true, tag + "block_");
        hooks(&s, tag);
        return s;
    }
};

TEST_F(SpearScene, TheSpearStrikesIsBlockedAndTheHooksGoOutAndBack) {
    const shots a = play("a_");
    EXPECT_EQ(std::count(a.sounds.begin(), a.sounds.end(), 147u), 1) << "struck once";
    EXPECT_EQ(std::count(a.sounds.begin(), a.sounds.end(), 148u), 1) << "blocked once";
    EXPECT_EQ(a.hooks_out, 2);
    EXPECT_EQ(a.hooks_back, 13) << "the slower pull, from its first tick";
    TearDown();
    SetUp();
    const shots b = play("b_");
    projtest::expect_same_frames(a.frames, b.frames);
}

} // namespace
