// The life operations, the shown bars following the lives, the warning, the medals and the
// slide off the screen.
#include "fight/pwrbar.h"

#include "fight/game.h"
#include "render/image.h"
#include "tests/fight/FightFixture.h"

#include <gtest/gtest.h>

namespace {

// Drives the life functions and the bar process directly, one call standing for one tick, so most
// cases need no running fight; the slide-off case starts a real one, because its process has to be
// run by the scheduler. Real lives, shown lives, win counts and the warning flag are globals that
// the tests and the bar code share, so each case writes the ones it depends on before calling.
// Drawn results are read back from the screen objects, either counted by id or reached through the
// items that hold them.
class LifeBars : public fighttest::FightFixture {
  protected:
    void SetUp() override {
        FightFixture::SetUp();
        set_mode_of_play(MODE_VERSUS);
        // A set game-over flag silences the low-life warning, so it must start cleared.
        f_game_over = 0;
    }
    static s32 count_oid(u32 oid) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
            n += reinterpret_cast<screen_obj*>(p->object)->oid == oid;
        return n;
    }
    // The cast is unchecked: pass only items that hold a screen_obj.
    static screen_obj* piece(const qxitem& item) {
        return reinterpret_cast<screen_obj*>(qxitem_get(&item));
    }
};

TEST_F(LifeBars, LifeChanges) {
    // The result is 1 only when the life ends at 0. Practice turns 0.2 - 0.5 into a full bar and
    // returns 0, so no knockout is reported.
    const struct {
        const char* what;
        u32 mode;
        f32 start, delta;
        s32 result;
        f32 after;
    } cases[] = {
        {"a blow", MODE_VERSUS, 0.8f, -0.3f, 0, 0.5f},
        {"the last blow", MODE_VERSUS, 0.2f, -0.3f, 1, 0.0f},
        {"exactly to 0", MODE_VERSUS, 0.25f, -0.25f, 1, 0.0f},
        {"a gain is capped at 1.0", MODE_VERSUS, 0.5f, 0.7f, 0, 1.0f},
        {"practice refills a killing blow", MODE_PRACTICE, 0.2f, -0.5f, 0, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode_of_play(c.mode);
        for (s32 player = 0; player < 2; ++player) {
            f32& life = player ? p2_life : p1_life;
            life = c.start;
            EXPECT_EQ(adjust_player_life(player, c.delta), c.result);
            EXPECT_FLOAT_EQ(life, c.after);
        }
    }
    // The cap is 1.0 even under a handicap below it.
    set_mode_of_play(MODE_VERSUS);
    p1_handicap = 0.6f;
    p1_life = 0.6f;
    // 0.6 + 0.9 = 1.5 comes back as 1.0, not as the 0.6 handicap.
    adjust_p1_life(0.9f);
    EXPECT_FLOAT_EQ(p1_life, 1.0f);
}

// A full bar emptied in one blow drains over 100 ticks; the warning sounds once at 0.06 while
// the real life is above 0, never when it is already 0.
TEST_F(LifeBars, TheShownLifeDrainsAndWarnsOnce) {
    const struct {
        const char* what;
        f32 life;
        u32 over;
        s32 warnings;
    } cases[] = {
        {"to a sliver", 0.03f, 0, 1},
        {"knocked out", 0.0f, 0, 0},
        {"match over", 0.03f, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fighttest::sounds().clear();
        f_game_over = c.over;
        p2_disp_life = 1.0f;
        p2_life = c.life;
        // The previous case leaves this flag at 1, which would keep the next one from warning.
        f_p2_warning_given = 0;
        s32 ticks = 0;
        // The count stops a shown life that never lands exactly on the real one from looping
        // forever.
        while (p2_disp_life != p2_life && ticks < 500) {
            p_power_bar_proc();
            ++ticks;
        }
        // At 0.01 a tick, a life of 0.03 takes 97 ticks and a life of 0 takes 100; the tolerance
        // of 1 absorbs float rounding.
        const s32 expected = s32((1.0f - c.life) * 100.0f + 0.5f);
        EXPECT_NEAR(ticks, expected, 1);
        // The flag is set even where no sound is expected, so it records that the threshold was
        // passed, not that the warning played.
        EXPECT_EQ(f_p2_warning_given, 1);
        for (s32 i = 0; i < 50; ++i) p_power_bar_proc();
        EXPECT_EQ(fighttest::count_of(SND_LIFE_WARNING), c.warnings);
    }
    // A refill rises 0.01 a tick, capped at the life.
    p1_disp_life = 0.0f;
    p1_life = 1.0f;
    for (s32 i = 0; i < 50; ++i) p_power_bar_proc();
    EXPECT_NEAR(p1_disp_life, 0.5f, 1e-4f);
    for (s32 i = 0; i < 60; ++i) p_power_bar_proc();
    EXPECT_FLOAT_EQ(p1_disp_life, 1.0f);
}

TEST_F(LifeBars, TheFurnitureAndTheBarCorners) {
    init_pwr_bars();
    ASSERT_NE(piece(p1_pbar_item), nullptr);
    ASSERT_NE(piece(p2_pbar_item), nullptr);
    EXPECT_NE(find_qxproc_pid(PID_PWR_BAR), nullptr);
    EXPECT_EQ(count_oid(OID_PBAR_BACK), 4);
    screen_obj* back2 = piece(p2_pbar_back_item);
    ASSERT_NE(back2, nullptr);
    EXPECT_EQ(back2->x, screen_width - back2->quad->width - 8);
    // Player 2's second piece overlaps the first by 8 units, while player 1's begins where 8 plus
    // the first one's width ends.
    EXPECT_EQ(piece(p2_pbar_backb_item)->x, back2->x - piece(p2_pbar_backb_item)->quad->width + 8);
    EXPECT_EQ(piece(p1_pbar_backb_item)->x, 8 + piece(p1_pbar_back_item)->quad->width);

    // These pointers are read again after the update below, which therefore has to move the
    // corners in place.
    const pfx2d_corner* c1 = piece(p1_pbar_item)->quad->corners;
    const pfx2d_corner* c2 = piece(p2_pbar_item)->quad->corners;
    EXPECT_FLOAT_EQ(c1[0].x, 32.0f);
    EXPECT_FLOAT_EQ(c1[1].x, 25.0f);
    EXPECT_FLOAT_EQ(c1[1].y, 433.0f);
    EXPECT_FLOAT_EQ(c2[2].x, 640.0f - 287.0f + 262.0f);
    EXPECT_FLOAT_EQ(c2[3].x, 640.0f - 294.0f + 262.0f + 1.0f);
    p1_disp_life = p2_disp_life = 0.0f;
    update_power_bar_verts();
    // Emptying moves c1[1].x from 25 to 294 and c2[2].x from 615 to 346: 269 units each, toward
    // the middle.
    EXPECT_FLOAT_EQ(c1[1].x, 294.0f);
    EXPECT_FLOAT_EQ(c2[2].x, 640.0f - 294.0f);

    // At most four medals each.
    p1_wins = 6;
    p2_wins = 2;
    update_plyr_medals();
    // Six wins show as four medals, plus player 2's two. Player 2's entries start at index 4, so
    // index 5 is its second medal.
    EXPECT_EQ(count_oid(OID_MEDAL), 6);
    EXPECT_EQ(reinterpret_cast<screen_obj*>(qxitem_get(&medal_objs[3]))->x, 264 - 24 * 3);
    EXPECT_EQ(reinterpret_cast<screen_obj*>(qxitem_get(&medal_objs[5]))->x, 640 - 299 + 24);
    p1_wins = p2_wins = 0;

    destroy_pwr_bars();
    EXPECT_EQ(count_oid(OID_PBAR_BACK), 0);
    EXPECT_EQ(count_oid(OID_PBAR), 0);
    EXPECT_EQ(find_qxproc_pid(PID_PWR_BAR), nullptr);
}

// After a finishing move starts, the furniture slides 120 units up off the screen in 20 ticks.
TEST_F(LifeBars, TheFurnitureSlidesOffInTwentyTicks) {
    fighttest::fight_setup s;
    start_fight(s);
    ASSERT_TRUE(run_until_fighting());
    screen_obj* back = piece(p1_pbar_back_item);
    ASSERT_NE(back, nullptr);
    const s32 y0 = back->y;
    create_qxproc_generic_tinystack(0x2100, 27, p_move_pbars_off_screen, sizeof(qxpdata_generic),
                                    nullptr);
    // Five ticks more than the slide needs, so the process has also ended and the offset is final.
    run(25);
    EXPECT_EQ(back->y, y0 + 120);
    EXPECT_EQ(find_qxproc_pid(0x2100), nullptr);
}

} // namespace
