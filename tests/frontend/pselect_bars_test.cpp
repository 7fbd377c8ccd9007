// Player select's side bars over the main loop: the handicap, the wager screen and the arena
// bar, with their gates against each other.
#include "frontend/pselect_bars.h"

#include "fight/game.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "persist/settings.h"
#include "platform/pad/PadHost.h"
#include "render/fonts.h"
#include "stage/bgnd.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "tests/frontend/PselectFixture.h"
#include "tests/kernel/MainFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using pseltest::count_of;
using pseltest::sounds;

std::string label(const qxitem& item) {
    const auto* t = reinterpret_cast<const string_obj*>(qxitem_get(&item));
    return t ? std::string(t->string.text) : std::string("<none>");
}

// Indices into the coins arrays of a profile. The wager screen does not page in numeric order:
// RIGHT goes from sapphire (2) to onyx (1) and then to jade (3).
constexpr s32 SAPPHIRE = 2, ONYX = 1, JADE = 3;

class SideBars : public pseltest::PselectScreen {
  protected:
    // Starts with nobody logged in and no wager, so a test that needs profiles or a stake sets
    // them up itself.
    void before_start() override {
        p1_profile_status = p2_profile_status = 0;
        reset_psel_wager();
    }
    void TearDown() override {
        p1_profile_status = p2_profile_status = 0;
        PselectScreen::TearDown();
    }
    void open(u32 mode, bool p1, bool p2) {
        PselectScreen::open(mode, p1, p2);
        run(2);
        // Opening makes sounds of its own. They are dropped here so that a test counts only what
        // its own presses cause.
        sounds().clear();
    }
    // Both players logged in with these balances, on the wager screen.
    void open_wager(const std::vector<std::pair<s32, u32>>& p1_coins,
                    const std::vector<std::pair<s32, u32>>& p2_coins) {
        // Only the kinds listed are written; the others keep what the profile already held.
        // Balances and login marks are set before open(), so the screen starts with both players
        // logged in.
        for (auto [kind, n] : p1_coins) p1_profile.coins[kind] = n;
        for (auto [kind, n] : p2_coins) p2_profile.coins[kind] = n;
        p1_profile_status = p2_profile_status = 1;
        open(MODE_VERSUS, true, true);
        pads("1 0 R\n1 1 R\n3 0 -\n3 1 -\n");
        // The screen counts as open only when the process that moves the bars has ended too. A
        // press during the slide could otherwise be lost or hit the wrong state.
        ASSERT_TRUE(run_until([] { return f_bet_screen_active == 1 && !find_qxproc_pid(PID_PSEL_BET_BAR); }, 60));
        run(30);
        sounds().clear();
    }
};

// ---- handicap ----

TEST_F(SideBars, HandicapHeldAtTheTopAndDownToTheBottom) {
    open(MODE_VERSUS, true, true);
    pads("1 0 L2\n2 0 -\n");
    run(12);
    ASSERT_TRUE(p1_select_flags & SEL_HANDICAP_OPEN);
    EXPECT_EQ(count_of(SND_BAR_IN), 1);
    ASSERT_NE(psel_item_obj(psel_bar_items[0].handicap_back), nullptr);
    // The back piece stands at x 0 when the bar is out and at -197 when it is parked, as the check
    // after closing shows.
    EXPECT_EQ(psel_item_obj(psel_bar_items[0].handicap_back)->x, 0);
    EXPECT_EQ(label(psel_bar_items[0].handicap_text), "HANDICAP");

    // RIGHT at 1.0: nothing changes or sounds, but the value replaces the label.
    sounds().clear();
    // RIGHT is held for 19 frames at the upper limit. The value cannot rise, so the tick must stay
    // silent, but the press still marks the handicap as changed and swaps the label for the
    // percentage.
    pads("1 0 RIGHT\n20 0 -\n");
    run(25);
    EXPECT_EQ(p1_handicap, 1.0f);
    EXPECT_EQ(count_of(SND_BAR_TICK), 0);
    EXPECT_TRUE(p1_select_flags & SEL_HANDICAP_CHANGED);
    EXPECT_EQ(label(psel_bar_items[0].handicap_text), "100 %");

    // LEFT from 1.0: slowly at first, the bottom within two seconds, the tick sound by its count.
    sounds().clear();
    pads("1 0 LEFT\n200 0 -\n");
    std::vector<f32> values = {p1_handicap};
    std::vector<s32> sounding_changes; // 1-based among the ticks that changed the value
    s32 changes = 0;
    s32 reached = -1;
    run(200, [&](s32 tick) {
        if (p1_handicap != values.back()) {
            ++changes;
            // sounding_changes has one entry for each sound seen so far, so a larger count means a
            // new sound on this tick. What is stored is the number of the change, not the tick:
            // the rhythm is defined over changes.
            if (count_of(SND_BAR_TICK) > s32(sounding_changes.size())) sounding_changes.push_back(changes);
        }
        values.push_back(p1_handicap);
        // The exact comparison is sound because the value stops on 0.1f itself instead of passing
        // it. Only the first tick there is kept.
        if (reached < 0 && p1_handicap == 0.1f) reached = tick;
    });
    std::vector<f32> steps;
    for (size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1]) steps.push_back(values[i - 1] - values[i]);
    ASSERT_GE(steps.size(), 3u);
    // The steps grow by 0.0003 each time, so holding LEFT speeds up: from 1.0 the value goes to
    // 0.9995, 0.9987 and 0.9976.
    EXPECT_NEAR(steps[0], 0.0005f, 1e-6f);
    EXPECT_NEAR(steps[1], 0.0008f, 1e-6f);
    EXPECT_NEAR(steps[2], 0.0011f, 1e-6f);
    EXPECT_GE(reached, 0);
    EXPECT_LT(reached, 120);
    EXPECT_EQ(p1_handicap, 0.1f);
    ASSERT_GE(sounding_changes.size(), 6u);
    // Among the first 18 changes the sound falls on those whose number leaves 0 or 1 when divided
    // by 6: 1, then 6 and 7, 12 and 13, and 18.
    EXPECT_EQ(std::vector<s32>(sounding_changes.begin(), sounding_changes.begin() + 6),
              (std::vector<s32>{1, 6, 7, 12, 13, 18}));
    EXPECT_EQ(label(psel_bar_items[0].handicap_text), "10 %");

    // Closing keeps the value and the mark; opening again shows the label.
    pads("1 0 L2\n2 0 -\n");
    run(12);
    EXPECT_FALSE(p1_select_flags & SEL_HANDICAP_OPEN);
    EXPECT_EQ(psel_item_obj(psel_bar_items[0].handicap_back)->x, -197);
    EXPECT_TRUE(p1_select_flags & SEL_HANDICAP_CHANGED);
    EXPECT_EQ(p1_handicap, 0.1f);
    pads("1 0 L2\n2 0 -\n");
    run(12);
    EXPECT_TRUE(p1_select_flags & SEL_HANDICAP_OPEN);
    // The value is still 0.1, but a freshly opened bar shows its name until a direction is
    // pressed.
    EXPECT_EQ(label(psel_bar_items[0].handicap_text), "HANDICAP");
}

TEST_F(SideBars, PlayerTwosStripGrowsToTheLeft) {
    open(MODE_VERSUS, true, true);
    pads("1 1 L2\n2 1 -\n");
    run(12);
    const screen_obj* back = psel_item_obj(psel_bar_items[1].handicap_back);
    const screen_obj* strip = psel_item_obj(psel_bar_items[1].handicap_strip);
    ASSERT_TRUE(back && strip && strip->quad);
    EXPECT_EQ(back->x, 384);
    EXPECT_EQ(back->y, 80);
    p2_handicap = 0.5f;
    // The value was written by hand, so the corners have to be recomputed explicitly before they
    // are read.
    update_handicap_bar_verts();
    // Corners run top left, bottom left, bottom right, top right. The right edge stays at 615 and
    // 595, and the left one moves with the value: at 0.5 it lies 84.5 further left, at 530.5 and
    // 510.5. The 20 pixels between top and bottom give the slant.
    const f32 want[4][2] = {{384 + 231 - 84.5f, 94}, {384 + 211 - 84.5f, 125}, {595, 125}, {615, 94}};
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(strip->quad->corners[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(strip->quad->corners[i].y, want[i][1]) << i;
    }
}

// ---- the bars' gates against each other ----

TEST_F(SideBars, EachBarIsRefusedWhileAnotherHoldsTheScreen) {
    struct {
        const char* what;
        u32 mode;
        bool p2_joined;
        u32 p1_flags, p2_flags;
        const char* press; // player 1's
        u32 opens;         // player 1's flag the press would set
        // Whether the press gets through. Player 1 is the one who presses in every row; the flags
        // of the two players decide which bar already holds the screen.
        bool opened;
    } cases[] = {
        {"handicap", MODE_VERSUS, true, 0, 0, "L2", SEL_HANDICAP_OPEN, true},
        {"handicap by RRT", MODE_VERSUS, true, 0, 0, "X", SEL_HANDICAP_OPEN, true},
        {"handicap, other's arena bar out", MODE_VERSUS, true, 0, SEL_ARENA_BAR_OPEN, "L2", SEL_HANDICAP_OPEN, false},
        {"handicap, other's wager bar out", MODE_VERSUS, true, 0, SEL_BET_BAR_OPEN, "L2", SEL_HANDICAP_OPEN, false},
        {"handicap, code entry", MODE_VERSUS, true, 0, SEL_CODE_ENTRY, "L2", SEL_HANDICAP_OPEN, false},
        {"handicap in practice", MODE_PRACTICE, false, 0, 0, "L2", SEL_HANDICAP_OPEN, false},
        {"arena, two players", MODE_VERSUS, true, 0, 0, "Z", SEL_ARENA_BAR_OPEN, true},
        {"arena, one player in versus", MODE_VERSUS, false, 0, 0, "Z", SEL_ARENA_BAR_OPEN, false},
        {"arena, one player in arcade", MODE_ARCADE, false, 0, 0, "Z", SEL_ARENA_BAR_OPEN, false},
        {"arena in practice", MODE_PRACTICE, false, 0, 0, "Z", SEL_ARENA_BAR_OPEN, true},
        {"arena, own handicap out", MODE_VERSUS, true, SEL_HANDICAP_OPEN, 0, "Z", SEL_ARENA_BAR_OPEN, false},
        {"arena, other's wager bar out", MODE_VERSUS, true, 0, SEL_BET_BAR_OPEN, "Z", SEL_ARENA_BAR_OPEN, false},
        {"arena, other's arena bar out", MODE_VERSUS, true, 0, SEL_ARENA_BAR_OPEN, "Z", SEL_ARENA_BAR_OPEN, false},
        {"wager, no profiles", MODE_VERSUS, true, 0, 0, "R", SEL_BET_BAR_OPEN, false},
        {"wager, handicap out", MODE_VERSUS, true, SEL_HANDICAP_OPEN | SEL_HAS_PROFILE, SEL_HAS_PROFILE, "R",
         SEL_BET_BAR_OPEN, false},
        {"wager, other's arena bar out", MODE_VERSUS, true, SEL_HAS_PROFILE, SEL_HAS_PROFILE | SEL_ARENA_BAR_OPEN,
         "R", SEL_BET_BAR_OPEN, false},
        {"wager, both logged in", MODE_VERSUS, true, SEL_HAS_PROFILE, SEL_HAS_PROFILE, "R", SEL_BET_BAR_OPEN, true},
    };
    // Both hold the same kind of coin, so a wager row that is refused is refused by its gate and
    // not for want of coins.
    p1_profile.coins[SAPPHIRE] = p2_profile.coins[SAPPHIRE] = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.mode, true, c.p2_joined);
        // Flags are added after open() and OR-ed in, so they come on top of what the opening set
        // and cannot be reset by it.
        p1_select_flags |= c.p1_flags;
        p2_select_flags |= c.p2_flags;
        pads(std::string("1 0 ") + c.press + "\n2 0 -\n");
        run(12);
        // The mask is reduced to true or false before the comparison, since the flag's bit value
        // differs from row to row.
        EXPECT_EQ((p1_select_flags & c.opens) != 0, c.opened || (c.p1_flags & c.opens));
    }
}

TEST_F(SideBars, ArenaBarOutLocksTheOtherPlayerOut) {
    open(MODE_VERSUS, true, true);
    // Remembered before the bar opens, so that player 2's cursor can be shown not to have moved.
    const s32 p2_cell = p2_pos;
    pads("1 0 Z\n2 0 -\n");
    run(50);
    ASSERT_TRUE(p1_select_flags & SEL_ARENA_BAR_OPEN);
    EXPECT_EQ(curr_bgnd_selected, 0) << "the first opening shows row 0";
    // Player 2 tries everything in turn: moving, accepting, his own arena bar, START and the
    // handicap. Every press has its release, so each would count as a new one if it were heard.
    pads("1 1 DOWN\n3 1 -\n5 1 A\n6 1 -\n8 1 Z\n9 1 -\n11 1 START\n12 1 -\n14 1 L2\n15 1 -\n");
    run(20);
    EXPECT_EQ(p2_pos, p2_cell);
    EXPECT_EQ(p2_state, 2u);
    EXPECT_FALSE(p2_select_flags & (SEL_ARENA_BAR_OPEN | SEL_HANDICAP_OPEN));
    // Still -1: no arena has been confirmed, neither by player 2's START nor by the opening of the
    // bar.
    EXPECT_EQ(force_bgnd_num, -1);
    // Player 1 pages right and confirms with START.
    pads("1 0 RIGHT\n3 0 -\n10 0 START\n11 0 -\n");
    run(50);
    EXPECT_FALSE(p1_select_flags & SEL_ARENA_BAR_OPEN);
    EXPECT_EQ(force_bgnd_num, 1);
    EXPECT_GE(count_of(1142), 1);
    // Reopening shows the row confirmed last; R1 closes and confirms as well.
    pads("1 0 Z\n2 0 -\n");
    run(50);
    EXPECT_EQ(curr_bgnd_selected, 1);
    pads("1 0 RIGHT\n3 0 -\n10 0 Z\n11 0 -\n");
    // The bar opened on row 1. One press to the right passes the locked rows 2 and 3 and lands on
    // 4, and the second Z closes the bar and confirms that row.
    run(50);
    EXPECT_FALSE(p1_select_flags & SEL_ARENA_BAR_OPEN);
    EXPECT_EQ(force_bgnd_num, 4) << "arenas 2 and 3 are locked";
}

TEST(ArenaRows, PagingPassesOverEmptyAndLockedRowsAndWraps) {
    // The unlock bits are global and outlive this test, which has no fixture to reset them. They
    // are saved here and put back at the end.
    const u32 saved = gp_data[2];
    struct {
        // Direction 1 pages right and 0 pages left. With no bit set, 1 to the right gives 4
        // because rows 2 and 3 are locked, and 13 is the last row before the wrap to 0. With the
        // low 25 bits set, rows 14 to 17 can be reached as well. Row 8 is passed over in both
        // settings, so it is not the lock that hides it.
        const char* what;
        u32 unlocked;
        s32 from, direction, to;
    } cases[] = {
        {"defaults: 13 right wraps to 0", 0, 13, 1, 0},
        {"defaults: 0 left wraps to 13", 0, 0, 0, 13},
        {"defaults: 7 right passes row 8", 0, 7, 1, 9},
        {"defaults: 1 right passes locked 2 and 3", 0, 1, 1, 4},
        {"all: 7 right still passes row 8", 0x1FFFFFF, 7, 1, 9},
        {"all: 9 left passes row 8", 0x1FFFFFF, 9, 0, 7},
        {"all: 17 right wraps to 0", 0x1FFFFFF, 17, 1, 0},
        {"all: 13 right reaches 14", 0x1FFFFFF, 13, 1, 14},
    };
    for (const auto& c : cases) {
        gp_data[2] = c.unlocked;
        EXPECT_EQ(next_bgnd_row(c.from, c.direction), c.to) << c.what;
    }
    gp_data[2] = 0;
    // With the default locks at most 11 rows can be reached (0 to 13 without 2, 3 and 8), so forty
    // looks go round the ring at least three times. Row 8 must not turn up on any round.
    for (s32 r = 0, i = 0; i < 40; ++i, r = next_bgnd_row(r, 1)) EXPECT_NE(r, 8);
    gp_data[2] = saved;
}

// ---- wager ----

TEST_F(SideBars, StakeStopsAtTheSmallerBalanceAndSoundsByItsSteps) {
    open_wager({{SAPPHIRE, 30}}, {{SAPPHIRE, 500}});
    EXPECT_EQ(current_coin, SAPPHIRE);
    EXPECT_EQ(coin_offset, 0);
    EXPECT_EQ(count_of(1150), 0) << "cleared after opening";
    pads("1 0 UP\n400 0 -\n");
    run(300);
    // The ceiling is the smaller of the two balances, here 30 of 30 and 500. UP stays held well
    // past that point, so the stop itself is tested and not just the way there.
    EXPECT_EQ(current_bet, 30);

    // DOWN at 0: the tick sound on the first 16 steps, 15, 10 and 5 ticks apart, then silence.
    current_bet = 0;
    sounds().clear();
    std::vector<s32> at;
    pads("1 1 DOWN\n300 1 -\n");
    // Each new sound is stored with its tick. The while loop would also catch two sounds on the
    // same tick, which would then show up as a gap of 0.
    run(300, [&](s32 tick) {
        while (count_of(SND_BAR_TICK) > s32(at.size())) at.push_back(tick);
    });
    EXPECT_EQ(current_bet, 0);
    ASSERT_EQ(at.size(), 16u);
    std::vector<s32> gaps;
    for (size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
    // Sixteen sounds have fifteen gaps: five of 15, five of 10 and five of 5, together 150 ticks.
    // The remaining part of the 300 passes must be silent although DOWN is still held.
    EXPECT_EQ(gaps, (std::vector<s32>{15, 15, 15, 15, 15, 10, 10, 10, 10, 10, 5, 5, 5, 5, 5}));
    // This sound goes with a change of the stake, and at 0 there is none.
    EXPECT_EQ(count_of(1151), 0);
}

TEST_F(SideBars, StakeIncrementGrowsAfterThreeHundredSteps) {
    // Balances this high keep the ceiling out of the way while the stake climbs past three hundred
    // steps.
    open_wager({{SAPPHIRE, 5000}}, {{SAPPHIRE, 5000}});
    std::vector<s32> deltas;
    std::vector<s32> change_sound_steps;
    s32 last = current_bet;
    pads("1 0 UP\n700 0 -\n");
    run(700, [&](s32) {
        if (current_bet != last) {
            deltas.push_back(current_bet - last);
            last = current_bet;
            // Notes the number of the change on which the sound came, so the rhythm can be checked
            // apart from the ticks between steps.
            if (count_of(1151) > s32(change_sound_steps.size())) change_sound_steps.push_back(s32(deltas.size()));
        }
    });
    ASSERT_GT(deltas.size(), 310u);
    // The first three hundred changes add one coin each. From the next one on the stake grows by
    // two, as the samples at 300 and 310 show.
    EXPECT_EQ(std::count(deltas.begin(), deltas.begin() + 300, 1), 300);
    EXPECT_EQ(deltas[300], 2);
    EXPECT_EQ(deltas[310], 2);
    ASSERT_GE(change_sound_steps.size(), 19u);
    // The entries rise strictly, so a sixteenth entry of 16 means that each of the first sixteen
    // changes sounded. After that the sound thins out: 19 comes three changes later, then 23 and
    // 27 at four.
    EXPECT_EQ(change_sound_steps[15], 16);
    EXPECT_EQ(change_sound_steps[16], 19);
    EXPECT_EQ(change_sound_steps[17], 23);
    EXPECT_EQ(change_sound_steps[18], 27);
}

TEST_F(SideBars, OneAcceptFreezesTheStakeButNotTheCoinKind) {
    open_wager({{SAPPHIRE, 80}, {ONYX, 20}}, {{SAPPHIRE, 90}, {ONYX, 40}, {JADE, 7}});
    current_bet = 50;
    // Player 1 accepts at frame 1. Player 2 then holds UP from 4 to 30 while both balances would
    // allow more than 50, so only the acceptance can keep the stake where it is.
    pads("1 0 A\n2 0 -\n4 1 UP\n30 1 -\n");
    run(40);
    EXPECT_TRUE(p1_select_flags & SEL_BET_PAID);
    EXPECT_EQ(current_bet, 50);
    EXPECT_EQ(count_of(SND_BAR_TICK), 1);
    EXPECT_EQ(count_of(1138), 1);
    pads("1 1 RIGHT\n3 1 -\n");
    run(8);
    EXPECT_EQ(current_coin, ONYX);
    // The stake of 50 no longer fits the new kind: player 1 holds 20 onyx and player 2 holds 40,
    // so the smaller balance of 20 becomes the stake.
    EXPECT_EQ(current_bet, 20) << "lowered to what both hold of the new kind";
    // RIGHT again passes jade (player 1 has none) and wraps back to sapphire.
    pads("1 1 RIGHT\n3 1 -\n");
    run(8);
    // Jade is in player 2's wallet only. A kind counts for paging only when both players have some
    // of it.
    EXPECT_EQ(current_coin, SAPPHIRE);
    EXPECT_EQ(coin_offset, 0);
}

TEST_F(SideBars, BothAcceptPayInGrowingHandfulsAndReopeningGivesItBack) {
    open_wager({{SAPPHIRE, 1000}}, {{SAPPHIRE, 1000}});
    current_bet = 100;
    std::vector<s32> taken;
    u32 last = p1_profile.coins[SAPPHIRE];
    pads("1 0 A\n2 0 -\n5 1 A\n6 1 -\n");
    run(200, [&](s32) {
        if (p1_profile.coins[SAPPHIRE] != last) {
            // The balance only falls during the payment, so the unsigned difference does not wrap
            // and gives the size of the handful taken on this tick.
            taken.push_back(s32(last - p1_profile.coins[SAPPHIRE]));
            last = p1_profile.coins[SAPPHIRE];
        }
    });
    // The payment goes in handfuls: 21 of one coin, 21 of two, 12 of three and a last one with
    // what is left. That makes 21 + 42 + 36 + 1 = 100, so the last handful is cut to the remainder
    // and does not overshoot the stake.
    std::vector<s32> want(21, 1);
    want.insert(want.end(), 21, 2);
    want.insert(want.end(), 12, 3);
    want.push_back(1);
    EXPECT_EQ(taken, want);
    EXPECT_EQ(p1_profile.coins[SAPPHIRE], 900u);
    EXPECT_EQ(p2_profile.coins[SAPPHIRE], 900u);
    EXPECT_EQ(count_of(1152), 1);
    EXPECT_EQ(f_bet_screen_active, 0);
    EXPECT_TRUE((p1_select_flags & SEL_BET_PAID) && (p2_select_flags & SEL_BET_PAID));
    EXPECT_FALSE((p1_select_flags | p2_select_flags) & SEL_BET_BAR_OPEN);
    EXPECT_EQ(current_bet, 100);
    // Controls must be free again once the payment is over, or neither player could go on to
    // choose a fighter.
    EXPECT_EQ(disable_controllers, 0u);

    // Both bars out again: the paid stake goes back before the screen opens.
    pads("1 0 R\n1 1 R\n3 0 -\n3 1 -\n");
    ASSERT_TRUE(run_until([] { return f_bet_screen_active == 1; }, 60));
    // The refund comes before a new stake is made: 900 goes back to 1000, the stake to 0, and both
    // paid marks fall. Without it the first stake would be lost when a second one is agreed.
    EXPECT_EQ(p1_profile.coins[SAPPHIRE], 1000u);
    EXPECT_EQ(p2_profile.coins[SAPPHIRE], 1000u);
    EXPECT_EQ(current_bet, 0);
    EXPECT_FALSE((p1_select_flags | p2_select_flags) & SEL_BET_PAID);
}

TEST_F(SideBars, RefusalAfterOneAcceptPaysNothing) {
    open_wager({{SAPPHIRE, 60}}, {{SAPPHIRE, 60}});
    current_bet = 40;
    pads("1 0 A\n2 0 -\n10 1 B\n11 1 -\n");
    run(60);
    // After one acceptance player 1 carries the paid mark although no coin has moved, because
    // payment waits for both. The refusal has to clear that mark too, or a later refund would hand
    // out coins that were not paid.
    EXPECT_EQ(count_of(1153), 1);
    EXPECT_EQ(f_bet_screen_active, 0);
    EXPECT_EQ(current_bet, 0);
    EXPECT_FALSE((p1_select_flags | p2_select_flags) & (SEL_BET_PAID | SEL_BET_BAR_OPEN));
    EXPECT_EQ(p1_profile.coins[SAPPHIRE], 60u);
    EXPECT_EQ(p2_profile.coins[SAPPHIRE], 60u);
    EXPECT_NE(psel_item_obj(psel_bar_items[0].bet_bar), nullptr) << "the bars are parked again";
    EXPECT_EQ(psel_item_obj(psel_bar_items[0].bet_bar)->x, -197);
}

TEST_F(SideBars, NotEnoughCoinsShowsTheNoticeInstead) {
    p1_profile.coins[SAPPHIRE] = 10;
    // Each player has coins, but of different kinds. A stake needs a kind that both hold, so this
    // counts as not enough.
    p2_profile.coins[ONYX] = 10;
    p1_profile_status = p2_profile_status = 1;
    open(MODE_VERSUS, true, true);
    pads("1 0 R\n2 0 -\n");
    run(3);
    EXPECT_FALSE(p1_select_flags & SEL_BET_BAR_OPEN);
    EXPECT_NE(find_qxproc_pid(PID_PSEL_BET_NO_COINS), nullptr);
    EXPECT_EQ(count_of(466), 1);
    // The notice locks the controllers while it stands. The process that shows it also has to free
    // them, which is checked after it has ended.
    EXPECT_NE(disable_controllers, 0u);
    run(90);
    EXPECT_EQ(find_qxproc_pid(PID_PSEL_BET_NO_COINS), nullptr);
    EXPECT_EQ(disable_controllers, 0u);
    // The process being gone does not prove that its picture is, so the screen list is searched
    // for it as well.
    bool any = false;
    for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n))
        any |= reinterpret_cast<const screen_obj*>(n->object)->oid == OID_PSEL_NO_COINS;
    EXPECT_FALSE(any);
}

// After the match: the award and the refund of a match left unfinished.
TEST_F(SideBars, AwardAndRefundAfterTheMatch) {
    struct {
        const char* what;
        // The balances of 100 are those after a stake of 50 has left each wallet. award_bet gives
        // the winner 50, making 150, and books 50 as won on one side and lost on the other. With
        // one player it does nothing and the stake stays at 50. ck_restore_kiddy returns the 50 to
        // both only when they are marked as paid.
        bool award; // award_bet, else ck_restore_kiddy
        s32 players, winner_life; // 1 player 1 ahead, 2 player 2 ahead
        u32 paid;
        u32 p1, p2, p1_won, p2_won, p1_lost, p2_lost;
        s32 bet_after;
    } cases[] = {
        {"player 2 wins", true, 2, 2, SEL_BET_PAID, 100, 150, 0, 50, 50, 0, 0},
        {"player 1 wins", true, 2, 1, SEL_BET_PAID, 150, 100, 50, 0, 0, 50, 0},
        {"one player", true, 1, 1, SEL_BET_PAID, 100, 100, 0, 0, 0, 0, 50},
        {"left, both paid", false, 2, 1, SEL_BET_PAID, 150, 150, 0, 0, 0, 0, 0},
        {"left, unpaid", false, 2, 1, 0, 100, 100, 0, 0, 0, 0, 50},
    };
    set_mode_of_play(MODE_VERSUS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Profiles, stake, flags and lives are rebuilt for every row, because the calls under test
        // change them and the next row must not start from the result.
        p1_profile = p2_profile = p_default_profile;
        p1_profile.coins[SAPPHIRE] = p2_profile.coins[SAPPHIRE] = 100;
        current_bet = 50;
        current_coin = SAPPHIRE;
        num_plyrs = c.players;
        p1_select_flags = p2_select_flags = c.paid;
        // Only who is ahead matters here, so one life is full and the other empty.
        p1_life = c.winner_life == 1 ? 1.0f : 0.0f;
        p2_life = c.winner_life == 2 ? 1.0f : 0.0f;
        if (c.award)
            award_bet();
        else
            ck_restore_kiddy();
        EXPECT_EQ(p1_profile.coins[SAPPHIRE], c.p1);
        EXPECT_EQ(p2_profile.coins[SAPPHIRE], c.p2);
        EXPECT_EQ(p1_profile.coins_won[SAPPHIRE], c.p1_won);
        EXPECT_EQ(p2_profile.coins_won[SAPPHIRE], c.p2_won);
        EXPECT_EQ(p1_profile.coins_lost[SAPPHIRE], c.p1_lost);
        EXPECT_EQ(p2_profile.coins_lost[SAPPHIRE], c.p2_lost);
        EXPECT_EQ(current_bet, c.bet_after);
        EXPECT_EQ(p1_profile.coins_earned[SAPPHIRE], 0u) << "the win effect's award raises that";
    }
    p1_select_flags = p2_select_flags = 0;
}

// The art each screen shows exists on the disc at its nominal size; with GAME_TEST_DUMP set the
// three screens are written out.
TEST_F(SideBars, BarsAndScreensShowTheirArt) {
    // Checks the pointer and its raster before the size, so missing art makes the expectation
    // false instead of crashing the test.
    auto sized = [](const screen_obj* o, s32 w, s32 h) {
        return o && o->raster && s32(o->raster->originalWidth) == w && s32(o->raster->originalHeight) == h;
    };
    std::vector<u8> rgb;
    int w = 0, h = 0;
    open_wager({{SAPPHIRE, 120}, {JADE, 5}}, {{SAPPHIRE, 75}, {JADE, 9}, {ONYX, 1}});
    current_bet = 25;
    // The stake was set by hand, so its text is refreshed explicitly before the frame is grabbed.
    update_bet_bar_text();
    run(2);
    EXPECT_TRUE(sized(psel_item_obj(*p1_wallet_stuff[0].item), 256, 256));
    EXPECT_TRUE(sized(psel_item_obj(*p2_wallet_stuff[2].item), 32, 32));
    EXPECT_TRUE(sized(psel_item_obj(*plyr_info_tbl[0].accept_button), 56, 32));
    EXPECT_TRUE(sized(psel_item_obj(*plyr_info_tbl[1].refuse_button), 56, 32));
    grab_frame("psel_wager_screen", &rgb, &w, &h);

    // Player 2's B closes the wager screen first. The handicap press waits until frame 40, because
    // a bar is refused while a wager bar is out.
    pads("1 1 B\n2 1 -\n40 0 L2\n41 0 -\n");
    run(60);
    p1_handicap = 0.62f;
    // The changed mark is what makes the bar print the percentage: without it the label would read
    // HANDICAP although the value is 0.62.
    p1_select_flags |= SEL_HANDICAP_CHANGED;
    update_handicap_bar_verts();
    run(2);
    EXPECT_TRUE(sized(psel_item_obj(psel_bar_items[0].handicap_back), 256, 64));
    EXPECT_EQ(label(psel_bar_items[0].handicap_text), "62 %");
    grab_frame("psel_handicap_bar", &rgb, &w, &h);

    // Player 1 puts the handicap bar away before player 2 opens the arena bar at frame 20. RIGHT
    // comes at 80, after the bar has had time to slide out, and moves from row 0 to row 1.
    pads("1 0 L2\n2 0 -\n20 1 Z\n21 1 -\n80 1 RIGHT\n82 1 -\n");
    run(110);
    ASSERT_TRUE(p2_select_flags & SEL_ARENA_BAR_OPEN);
    EXPECT_EQ(curr_bgnd_selected, 1);
    // Gathered over the whole list, since frame and halves are separate objects and one of the
    // right size is enough for either.
    bool frame = false, halves = false;
    for (qxptr* n = first_qxptr(&screen_obj_list); n; n = next_qxptr(n)) {
        const auto* o = reinterpret_cast<const screen_obj*>(n->object);
        frame |= o->oid == OID_PSEL_ARENA_FRAME && sized(o, 288, 200);
        halves |= o->oid == OID_PSEL_ARENA_HALVES && sized(o, 128, 160);
    }
    EXPECT_TRUE(frame && halves);
    grab_frame("psel_arena_frame", &rgb, &w, &h);
}

// From player select to the fight and back: both players wager 50 sapphire, player 1 lowers
// his handicap and picks the arena, and player 2 wins: he then has the loser's stake and both
// profiles count it.
TEST_F(SideBars, WageredVersusMatchPaysTheWinner) {
    for (s32 slot = 0; slot < 2; ++slot) {
        // Writes straight into the loaded image of card 0: slot 0 gets 120 sapphire and slot 1
        // gets 300, under different identifiers.
        plyr_profile& p = storage_status[0].image.profile[slot];
        p = p_default_profile;
        copy_profile_name(p.name, slot ? "VESK" : "ORLA");
        p.identifier = 40u + u32(slot);
        p.valid = 1;
        p.coins[SAPPHIRE] = slot ? 300 : 120;
    }
    // The image was edited directly, so the figures derived from it are brought up to date before
    // the profiles are taken from it.
    storage_status_change_calculations(0);
    p1_profile = storage_status[0].image.profile[0];
    p2_profile = storage_status[0].image.profile[1];
    p1_profile_device = p2_profile_device = 0;
    p1_profile_slot = 0;
    p2_profile_slot = 1;
    // A login would also tie player and slot together. Since it is passed over here, device, slot
    // and in-use marks are set by hand along with the copies above.
    mark_profile_as_in_use(0, 0);
    mark_profile_as_in_use(0, 1);
    p1_profile_status = p2_profile_status = 1;
    open(MODE_VERSUS, true, true);
    // One short round decides the match, which keeps the wait for the return to player select
    // within its limit.
    game_settings.round_time = 20;
    game_settings.rounds_to_win = 1;

    pads("1 0 R\n1 1 R\n3 0 -\n3 1 -\n");
    ASSERT_TRUE(run_until([] { return f_bet_screen_active == 1 && !find_qxproc_pid(PID_PSEL_BET_BAR); }, 60));
    run(25);
    // UP has no release line and stays held. The stake climbs by single coins in this range, so
    // polling on every pass catches it at 50 before it runs on.
    pads("1 0 UP\n");
    ASSERT_TRUE(run_until([] { return current_bet >= 50; }, 400));
    pads("");
    run(5);
    ASSERT_EQ(current_bet, 50);
    pads("1 0 A\n2 0 -\n5 1 A\n6 1 -\n");
    ASSERT_TRUE(run_until([] { return !f_bet_screen_active && (p2_select_flags & SEL_BET_PAID); }, 400));
    // 120 - 50 = 70 and 300 - 50 = 250: both stakes have left the wallets before the fight begins.
    EXPECT_EQ(p1_profile.coins[SAPPHIRE], 70u);
    EXPECT_EQ(p2_profile.coins[SAPPHIRE], 250u);

    // The handicap bar opens at frame 1, LEFT is held from 14 to 60 and the bar is closed at 70.
    // It has to be away before the arena bar can be opened by the next script.
    pads("1 0 L2\n2 0 -\n14 0 LEFT\n60 0 -\n70 0 L2\n71 0 -\n");
    run(90);
    // The exact value depends on how long LEFT was heard, so it is read back and only its range is
    // checked. The fight must later start player 1 with this very life.
    const f32 handicap = p1_handicap;
    EXPECT_LT(handicap, 1.0f);
    EXPECT_GE(handicap, 0.1f);
    pads("1 0 Z\n2 0 -\n50 0 RIGHT\n52 0 -\n60 0 START\n61 0 -\n");
    run(110);
    EXPECT_EQ(force_bgnd_num, 1);
    // The card round trip of the profiles is the card layer's own; here the profiles stay in memory.
    p1_profile_status = p2_profile_status = 0;
    pads("1 0 A\n2 0 -\n3 1 A\n4 1 -\n");
    // The match has taken over once the top process runs p_gamelogic instead of the player select
    // routine.
    ASSERT_TRUE(run_until([] {
        const qxproc* top = find_qxproc_pid(PID_TOP);
        return top && top->code == p_gamelogic;
    }, 900));

    ASSERT_TRUE(run_until([] { return fight_on == 1; }, 3000));
    EXPECT_EQ(current_bgnd, 1) << "the arena chosen";
    EXPECT_FLOAT_EQ(p1_life, handicap);
    EXPECT_FLOAT_EQ(p2_life, 1.0f);
    // With almost no life left and one second on the clock, the round ends by time with player 2
    // ahead. No blow has to land, so the result does not hang on the fighters' behaviour.
    p1_life = 0.05f;
    game_time_sec = 1;
    ASSERT_TRUE(run_until([] {
        const qxproc* top = find_qxproc_pid(PID_TOP);
        return top && top->code == p_pselect && f_psel_initialized;
    }, 3000));
    EXPECT_EQ(p1_profile.coins[SAPPHIRE], 70u);
    // The winner gets both stakes: 250 + 50 + 50 = 350. His count of coins won rises by 50 only,
    // the part that came from the loser, whose own balance stays at 70.
    EXPECT_EQ(p2_profile.coins[SAPPHIRE], 350u);
    EXPECT_EQ(p2_profile.coins_won[SAPPHIRE], 50u);
    EXPECT_EQ(p1_profile.coins_lost[SAPPHIRE], 50u);
    EXPECT_EQ(p1_profile.versus_losses, 1u);
    EXPECT_EQ(current_bet, 0);
}

} // namespace
