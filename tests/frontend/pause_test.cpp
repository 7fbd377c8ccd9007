// The pause menu and the move list over a running versus fight, driven by scripted pads.
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "frontend/menu_pause.h"
#include "frontend/movelist.h"
#include "persist/mcardmsg.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/fight/FightFixture.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fighttest::count_of;

// A versus fight of two players.
class PausedFight : public fighttest::FightFixture {
  protected:
    // current_bet outlives the fixture. It starts at 0 here so that the quit question warns of a
    // wager only in the test that sets a stake before fight().
    void SetUp() override {
        FightFixture::SetUp();
        current_bet = 0;
    }
    void TearDown() override {
        current_bet = 0;
        p1_profile_status = p2_profile_status = 0;
        FightFixture::TearDown();
    }
    // Player 1 logged in with a profile whose card is not there: saving it asks about the card.
    static void log_in_without_card() {
        p1_profile = p_default_profile;
        p1_profile.valid = 1;
        p1_profile_status = 1;
        p1_profile_device = 0;
        p1_profile_slot = 0;
    }
    // A failed ASSERT in a void helper such as this one leaves the helper, not the test, so the
    // test body still runs on after a fight that did not start.
    void fight() {
        start_fight(fighttest::fight_setup{});
        ASSERT_TRUE(run_until_fighting());
    }
    // Presses buttons ("A", "START", ...) on the ports for one frame, then runs `after` passes.
    void tap(const std::string& p0, const std::string& p1 = "-", s32 after = 6) {
        // A script line reads frame, port, buttons, with "-" for nothing held. Frame 0 releases
        // both ports first, so a button still held from an earlier script is let go before frame 1
        // presses, and frame 2 lets go again.
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 0 " + p0 + "\n1 1 " + p1 + "\n2 0 -\n2 1 -\n"));
        run(after);
    }
    // Unlike tap(), the script has no release line and no passes are run here: the buttons stay
    // down until the next script, and the caller steps the loop.
    void hold(s32 port, const std::string& buttons) {
        const std::string p = std::to_string(port);
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n1 " + p + " " + buttons + "\n"));
    }
    void open_pause(const std::string& p0 = "START", const std::string& p1 = "-") {
        tap(p0, p1, 2);
        ASSERT_TRUE(run_until([] { return menu_on != 0; }, 10));
        run(32); // the menu's opening delay
    }
    // The message overlay's objects of an id (screen objects and texts).
    static s32 overlay_count(u32 oid, bool texts) {
        s32 n = 0;
        for (qxptr* p = first_qxptr(&msg_obj_list); p; p = next_qxptr(p)) {
            // The list mixes texts and screen objects, and the vtable pointer is what tells them
            // apart. The id must be read through the matching type, so this test comes before
            // either cast.
            const bool is_text = p->object->vtbl == &vtbl_qxpdata_string_obj;
            const u32 id = is_text ? reinterpret_cast<string_obj*>(p->object)->oid
                                   : reinterpret_cast<screen_obj*>(p->object)->oid;
            n += is_text == texts && id == oid;
        }
        return n;
    }
    // The move list is built: its lines are shown.
    static bool screen_up() {
        // The pointer is checked first because this is polled from run_until() while the move list
        // may not have its data yet.
        return movelist_pdata && qxitem_get(&movelist_pdata->slots[0].name);
    }
    static void dump(const std::string& name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        grab_frame(name, &rgb, &w, &h);
    }
};

TEST_F(PausedFight, BothStartsInOneFrameOpenThePauseForPlayerTwoAndStartOnMainMenuResumes) {
    fight();
    open_pause("START", "START");
    // Pads count from 0, so 1 is player 2: with both STARTs in the same frame his wins.
    EXPECT_EQ(pause_pad, 1u);
    EXPECT_EQ(get_active_menu_id(), MENU_PAUSE);
    EXPECT_EQ(pause_procs, 1u);
    // The tick counter is read once the pause stands and compared after three taps of six passes
    // each. Had the fight gone on for any of those 18 passes, the two would differ.
    const u32 frozen = game_tick_ctr;
    dump("pause_menu");
    EXPECT_EQ(overlay_count(OID_PAUSE_MENU, false), 2) << "background and cursor over the game";
    // Three steps down from row 0 reach row 3, MAIN MENU. START on that row resumes the fight,
    // while A on the same row asks about quitting, as the next test shows.
    for (s32 i = 0; i < 3; ++i) tap("DOWN");
    EXPECT_EQ(main_menu_tbl[MENU_PAUSE].cursor_row, 3);
    EXPECT_EQ(game_tick_ctr, frozen) << "the fight stands still";
    tap("START");
    EXPECT_EQ(menu_on, 0u) << "START on MAIN MENU resumes";
    EXPECT_EQ(pause_procs, 0u);
    EXPECT_EQ(f_ask_quitmatch, 0u);
    EXPECT_EQ(overlay_count(OID_PAUSE_MENU, false), 0) << "the menu's pictures are gone";
    EXPECT_EQ(fight_on, 1u) << "the fight goes on";
}

TEST_F(PausedFight, QuittingAsksWarnsOfTheWagerSavesAndGoesToModeSelect) {
    log_in_without_card();
    // The stake has to be non-zero before the question is asked: it is what adds the two warning
    // texts counted below.
    current_bet = 50;
    fight();
    open_pause();
    for (s32 i = 0; i < 3; ++i) tap("DOWN");
    tap("A");
    EXPECT_EQ(f_ask_quitmatch, 1u);
    EXPECT_EQ(overlay_count(OID_QUIT_QUESTION, true), 2) << "WAGERS WILL / BE LOST !";
    EXPECT_EQ(overlay_count(OID_QUIT_QUESTION, false), 1) << "the question's backdrop";
    dump("quit_question_wager");
    tap("B");
    EXPECT_EQ(f_ask_quitmatch, 0u) << "B withdraws the question";
    EXPECT_EQ(overlay_count(OID_QUIT_QUESTION, true), 0) << "and the warning";
    EXPECT_EQ(overlay_count(OID_QUIT_QUESTION, false), 0);
    EXPECT_GE(count_of(466), 1);
    EXPECT_EQ(menu_on, 1u);

    tap("A");
    ASSERT_EQ(f_ask_quitmatch, 1u);
    const u32 saves = profile_saves_made;
    const u32 frozen = game_tick_ctr;
    // Only three passes follow the press, so that the process carrying the fade is still there to
    // be found by the assertion after next.
    tap("A", "-", 3);
    EXPECT_EQ(f_do_quitmatch, 1u);
    ASSERT_NE(find_qxproc_pid(PID_FADE_TO_MENU), nullptr);
    // Mend: the save's message does not lift the pause the leaving holds.
    bool unpaused = false;
    u32 ticks_while_leaving = frozen;
    // Samples the pause and the tick counter only while the fade process lives. After it ends the
    // last sample stays, so ticks counted on the next screen cannot spoil the comparison with the
    // frozen value.
    const auto watch = [&] {
        if (!find_qxproc_pid(PID_FADE_TO_MENU)) return;
        if (!pause_procs) unpaused = true;
        ticks_while_leaving = game_tick_ctr;
    };
    ASSERT_TRUE(run_until([&] { watch(); return mcard_msg_active != 0; }, 120)) << "the card message";
    run(10);
    dump("leaving_card_message");
    // The card is not there: go on without it (B), then take note of the failed save (A).
    s32 answers = 0;
    // A round is either one pass or an answer of twelve. With at most four answers the loop ends
    // after 396 + 4 * 12 = 444 passes at the latest, even if mode select is never reached.
    for (s32 pass = 0; pass < 400 && top_routine() != p_mode_select; ++pass) {
        watch();
        if (mcard_hault_msg_active && answers < 4) {
            // Message 2 is answered with B, another one with A. The twelve passes after the press
            // give the message time to react before the next look, so one message is not answered
            // twice in a row by consecutive passes.
            tap(mcard_msg_active == 2 ? "B" : "A", "-", 12);
            ++answers;
        } else {
            run(1);
        }
    }
    ASSERT_EQ(top_routine(), p_mode_select);
    EXPECT_GE(answers, 1);
    EXPECT_FALSE(unpaused) << "the game stayed paused through the save";
    EXPECT_EQ(profile_saves_made, saves + 1);
    EXPECT_EQ(ticks_while_leaving, frozen) << "the fight did not run under the save";
    EXPECT_EQ(menu_on, 0u);
}

TEST_F(PausedFight, NoPauseOpensWhileACardMessageIsUp) {
    fight();
    // The flag is set by hand and no message is drawn: the flag alone must block START. After it
    // is cleared the same press opens the menu, which shows that the first refusal came from the
    // flag and not from the script.
    mcard_msg_active = 5;
    tap("START", "START", 4);
    EXPECT_EQ(menu_on, 0u);
    mcard_msg_active = 0;
    tap("START", "-", 4);
    EXPECT_EQ(menu_on, 1u);
}

TEST_F(PausedFight, TheMoveListScrollsPagesAndGivesTheFightBack) {
    // Player 1 is logged in; his map has B and X exchanged.
    p1_profile = p_default_profile;
    p1_profile_status = 1;
    std::swap(p1_profile.pad_map[SW_RLT].mask, p1_profile.pad_map[SW_RRT].mask);
    fight();
    // The node at the head of the fight's overlay list is kept for comparison by address at the
    // end, where the same node must be at the head again.
    const qxptr* first_bar = first_qxptr(&screen_obj_list);
    ASSERT_NE(first_bar, nullptr);
    open_pause();
    tap("DOWN");
    tap("A", "-", 4);
    ASSERT_EQ(movelist_active, 1u);
    EXPECT_EQ(game_state, 10);
    EXPECT_EQ(menu_on, 0u);
    ASSERT_TRUE(run_until(screen_up, 300)) << "the art and the moves are loaded";
    movelist_data* d = movelist_pdata;
    EXPECT_EQ(d->mirrored, 0) << "player 1 stands on the left";
    // A reference into the live data, not a copy: l.current below follows the paging while R is
    // held. It must not be used once B has closed the list.
    const movelist_list& l = d->lists[d->active_list];
    ASSERT_GE(l.count, 15);
    // Button 1 (the B function) reads as X for this player.
    EXPECT_NE(std::string(l.moves[0].buttons).find('X'), std::string::npos) << l.moves[0].buttons;
    EXPECT_EQ(std::string(l.moves[0].buttons).find('B'), std::string::npos) << l.moves[0].buttons;
    dump("movelist");

    // R held pages down five moves every ten ticks.
    std::vector<std::pair<s32, s32>> steps;
    hold(0, "R");
    s32 last = l.current;
    // The callback runs once per tick and notes only the ticks on which the current line moved, as
    // pairs of tick and distance. In 34 ticks at least two jumps fit, enough to measure one
    // interval of ten.
    run(34, [&](s32 t) {
        if (l.current != last) steps.push_back({t, l.current - last});
        last = l.current;
        return true;
    });
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(steps[0].second, 5);
    EXPECT_EQ(steps[1].first - steps[0].first, 10);
    tap("-");
    dump("movelist_paged");

    tap("B", "-", 4);
    ASSERT_TRUE(run_until([] { return menu_on != 0; }, 10));
    EXPECT_EQ(movelist_active, 0u);
    EXPECT_EQ(game_state, GAME_STATE_FIGHT);
    EXPECT_EQ(get_active_menu_id(), MENU_PAUSE) << "the pause menu is back";
    EXPECT_EQ(first_qxptr(&screen_obj_list), first_bar) << "the fight's overlay is back";
    EXPECT_GE(count_of(466), 1);
}

TEST_F(PausedFight, TheFighterOnTheRightSeesTowardAndAwayExchanged) {
    fight();
    // The menu was opened from port 1, so the taps that follow go to port 1 as well.
    open_pause("-", "START");
    tap("-", "DOWN");
    tap("-", "A", 8);
    ASSERT_TRUE(run_until(screen_up, 300));
    EXPECT_EQ(movelist_pdata->mirrored, 1);
    EXPECT_EQ(movelist_pdata->side, 1);
    // The common list's dash in reads away-away for him.
    const movelist_list& common = movelist_pdata->lists[MOVELIST_COMMON];
    bool found = false;
    for (s32 i = 0; i < common.count; ++i)
        if (std::string(common.moves[i].name) == "Dash In") {
            EXPECT_STREQ(common.moves[i].buttons, "::");
            found = true;
        }
    // Without this the test would pass when no move of that name is in the list, since the
    // comparison in the loop would not run.
    EXPECT_TRUE(found);
}

} // namespace
