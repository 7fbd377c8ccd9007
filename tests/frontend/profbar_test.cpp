// The profile bars and the code login over the real main loop, with card folders: what a bar
// shows for each flag combination, L1 on player select and in mode select.
#include "frontend/pselect_profbar.h"

#include "fight/game.h"
#include "frontend/fight_screens.h"
#include "frontend/modeselect.h"
#include "frontend/pselect.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/memcard.h"
#include "persist/plyrprofile.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Filled by the hook that SetUp installs. It lives at file scope because the hook is a lambda
// without captures and has no other way to reach it.
std::vector<u32> g_sounds;
s32 count_sound(u32 sound) {
    return s32(std::count(g_sounds.begin(), g_sounds.end(), sound));
}

// The pointers refer to objects still on the list and are not copies. After further passes fetch
// them again, as the bars may have been redrawn.
std::vector<const screen_obj*> objects_with(u32 oid) {
    std::vector<const screen_obj*> out;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const screen_obj*>(p->object)->oid == oid)
            out.push_back(reinterpret_cast<const screen_obj*>(p->object));
    return out;
}
// The frame presented last, written out under GAME_TEST_DUMP.
void dump_frame_grab(const char* name) {
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame(name, &rgb, &w, &h);
}

// Texts hang on a list of their own, so a name in the bar is counted here and does not show up in
// objects_with().
s32 texts_with(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const string_obj*>(p->object)->oid == oid) ++n;
    return n;
}

// The bar's contents, first match wins; player 2 has no profile-required picture.
TEST(ProfileBarContents, EachFlagCombinationShowsItsOnePicture) {
    const u32 req = SEL_PROFILE_REQUIRED, has = SEL_HAS_PROFILE, code = SEL_CODE_ENTRY,
              search = SEL_PROFILE_SEARCH, rej = SEL_CODE_REJECTED, hint = SEL_CLEAR_HINT;
    // The rows fix the order of precedence. For player 1 the required notice beats everything,
    // even with no profile stored: req | code | has gives REQUIRED. Next comes code entry, where
    // search beats rejected: code | search | rej gives SEARCH. A logged-in profile follows, its
    // hint replacing the name. Player 2 ignores the required flag, so req alone gives him LOGIN.
    // With nothing stored, code entry shows no picture, yet a logged-in name still shows.
    struct bar_case {
        u32 flags;
        bool stored, player1;
        u32 shows;
    } cases[] = {
        {0, true, true, PROFBAR_ART_LOGIN},
        {0, false, true, PROFBAR_ART_NONE},
        {has, false, true, PROFBAR_SHOWS_NAME}, // a profile logged in while no card holds one now
        {has, true, true, PROFBAR_SHOWS_NAME},
        {has | hint, true, true, PROFBAR_ART_CLEAR},
        {code, true, true, PROFBAR_SHOWS_CODE},
        {code | search, true, true, PROFBAR_ART_SEARCH},
        {code | rej, true, true, PROFBAR_ART_REJECTED},
        {code | search | rej, true, true, PROFBAR_ART_SEARCH},
        {code | has | hint, true, true, PROFBAR_SHOWS_CODE},
        {code | search, false, true, PROFBAR_ART_NONE},
        {req, true, true, PROFBAR_ART_REQUIRED},
        {req | code | has, false, true, PROFBAR_ART_REQUIRED},
        {req, true, false, PROFBAR_ART_LOGIN},
        {req | has, true, false, PROFBAR_SHOWS_NAME},
        {req, false, false, PROFBAR_ART_NONE},
    };
    for (const bar_case& c : cases)
        EXPECT_EQ(profile_bar_contents(c.flags, c.stored, c.player1), c.shows)
            << std::hex << "flags " << c.flags << " stored " << c.stored << " player 1 " << c.player1;
}

class ProfileBars : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        // The list is emptied before the hook goes in, so sounds of an earlier test are not
        // counted here.
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        current_bet = 0;
    }
    void TearDown() override {
        // The hook is global and would go on collecting in tests outside this fixture. The flags
        // below are global too and are cleared before the profiles are unloaded.
        snd_req_set_test_hook(nullptr);
        p1_select_flags = p2_select_flags = 0;
        unload_player_profiles();
        CardsOverTheGame::TearDown();
    }
    // The condition is tested before each pass and once more after the last. A condition that
    // already holds costs no pass, and n passes mean n + 1 tests, which matters where a test
    // counts its own calls.
    static bool run_until(const std::function<bool()>& done, s32 frames) {
        for (s32 i = 0; i < frames; ++i) {
            if (done()) return true;
            main_loop_pass();
        }
        return done();
    }
    static void run(s32 frames) {
        for (s32 i = 0; i < frames; ++i) main_loop_pass();
    }
    void open_pselect(bool p2) {
        ASSERT_EQ(start(), 1) << startup_output_;
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
        set_mode_of_play(MODE_VERSUS);
        p1_state = 2;
        // State 2 marks a joined player and 0 an absent one. Mode and states are set before the
        // jump, so the screen finds them in place when it starts.
        p2_state = p2 ? 2 : 0;
        gamelogic_jump(0, p_pselect);
        main_loop_pass();
        ASSERT_TRUE(run_until([] { return f_psel_initialized == 1 && game_state == 2; }, 200));
        // Forty further passes let the screen settle after it reports itself ready. Sounds made up
        // to that point are dropped, so later counts hold only what the test's own presses caused.
        run(40);
        g_sounds.clear();
    }
    static const screen_obj* contents_picture(u32 oid) {
        const auto v = objects_with(oid);
        // Null stands for no picture as well as for more than one, so a non-null result also
        // proves that the bar shows exactly one.
        return v.size() == 1 ? v[0] : nullptr;
    }
};

// The code's six presses on the port from frame `from`, 6 frames apart (symbols 1..12 through
// the default pad map).
std::string code_presses(const u8* code, s32 port, s32 from) {
    // Indexed by the code symbol itself. Symbols run from 1 to 12, hence the blank entry at 0; a
    // symbol outside that range must not be passed in.
    static const char* const button[13] = {"", "UP", "LEFT", "DOWN", "RIGHT", "L", "L2",
                                           "Z", "R", "Y", "B", "A", "X"};
    std::string s;
    for (s32 i = 0; i < 6; ++i) {
        std::string p = " ";
        p += std::to_string(port);
        p += ' ';
        // Each symbol is held for two frames and released for four. With from = 60 the first goes
        // down at 60 and up at 62, the second at 66 and 68, and the sixth at 90 and 92. The
        // release between them makes a repeated symbol count as a new press.
        s += std::to_string(from + 6 * i) + p + button[code[i]] + "\n" + std::to_string(from + 6 * i + 2) + p + "-\n";
    }
    return s;
}

TEST_F(ProfileBars, WithNoProfileOnAnyCardL1DoesNothingAndTheBarSaysSo) {
    open_pselect(true);
    // No card was put in, so both presses of L must fall flat: no sound, no flag for code entry or
    // search.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n5 0 L\n5 1 L\n7 0 -\n7 1 -\n"));
    run(60);
    EXPECT_EQ(count_sound(1134), 0);
    EXPECT_EQ(count_sound(1135), 0);
    EXPECT_EQ(p1_select_flags & (SEL_CODE_ENTRY | SEL_PROFILE_SEARCH), 0u);
    EXPECT_EQ(p2_select_flags & (SEL_CODE_ENTRY | SEL_PROFILE_SEARCH), 0u);
    for (u32 oid : {OID_PROFILE_BAR_P1, OID_PROFILE_BAR_P2}) {
        const screen_obj* pic = contents_picture(oid);
        ASSERT_NE(pic, nullptr) << std::hex << oid;
        // Pictures are told apart by where they stand. Here the x of 20 or 354 identifies the one
        // for an empty store, while the login and rejected pictures checked in later tests stand
        // at 0 for player 1.
        EXPECT_EQ(pic->x, oid == OID_PROFILE_BAR_P1 ? 20 : 354) << "the no-profile-stored picture";
        EXPECT_EQ(pic->y, 33);
    }
    EXPECT_EQ(objects_with(OID_PROFILE_BAR).size(), 4u) << "both players' halves";
    dump_frame_grab("profbar_no_profiles");
}

TEST_F(ProfileBars, L1LogsInWithTheCodeAndOutAgainAfterTheSave) {
    put_card(0, 3);
    open_pselect(true);
    // Points into the loaded card image at slot 1. The code is taken from there instead of being
    // written out, so the test follows the card's contents.
    const u8* brell = storage_status[0].image.profile[1].code;
    // L goes down at frame 5 and the first symbol only at 60. The gap leaves time for the search
    // to finish, because symbols are meant to arrive once code entry is open.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n5 1 L\n7 1 -\n" + code_presses(brell, 1, 60)));
    // Code entry and search are raised together at first, so waiting for the entry flag alone
    // could stop too early. The places for the code appear when the search flag has gone.
    ASSERT_TRUE(run_until([] { return (p2_select_flags & SEL_CODE_ENTRY) && !(p2_select_flags & SEL_PROFILE_SEARCH); }, 60));
    run(36); // some symbols in
    EXPECT_EQ(objects_with(OID_PROFILE_BAR_P2).size(), 6u) << "six code places";
    dump_frame_grab("profbar_code_entry");
    ASSERT_TRUE(run_until([] { return (p2_select_flags & SEL_HAS_PROFILE) != 0; }, 200));
    run(2);
    EXPECT_EQ(texts_with(OID_PROFILE_BAR_P2), 1) << "the name";
    dump_frame_grab("profbar_logged_in");
    EXPECT_EQ(p2_profile_status, 1);
    EXPECT_STREQ(p2_profile.name, "BRELL");
    EXPECT_EQ(count_sound(1135), 1) << "player 2's L1";
    EXPECT_EQ(count_sound(1140), 6) << "player 2's cursor sound per symbol";
    EXPECT_EQ(count_sound(1138), 1);
    // The entry flag stays up for a while after the profile is in. The alternation of hint and
    // name is timed only after it has dropped.
    ASSERT_TRUE(run_until([] { return (p2_select_flags & SEL_CODE_ENTRY) == 0; }, 60));
    // Then the logout hint for 120 ticks and the name for 240, in turn.
    ASSERT_TRUE(run_until([] { return (p2_select_flags & SEL_CLEAR_HINT) != 0; }, 60));
    // Both counts start on the pass where the flag has just changed, so they cover a full phase.
    // The lambda adds one before it tests, and run_until() tests once before its first pass: 120
    // ticks therefore read as about 121, and 240 as about 241.
    s32 hint = 0;
    ASSERT_TRUE(run_until([&] { ++hint; return (p2_select_flags & SEL_CLEAR_HINT) == 0; }, 200));
    s32 name = 0;
    ASSERT_TRUE(run_until([&] { ++name; return (p2_select_flags & SEL_CLEAR_HINT) != 0; }, 300));
    EXPECT_NEAR(hint, 121, 2);
    EXPECT_NEAR(name, 241, 2);

    // Out again, with a stake both had paid: it goes back first; the save runs before the logout.
    p1_select_flags |= SEL_BET_PAID;
    // The marks are set by hand while current_bet is still 0 from SetUp, so what is checked below
    // is that the marks fall, not that coins move.
    p2_select_flags |= SEL_BET_PAID;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n5 1 L\n7 1 -\n"));
    ASSERT_TRUE(run_until([] { return p2_profile_status == 0; }, 300));
    EXPECT_EQ(p1_select_flags & SEL_BET_PAID, 0u);
    EXPECT_EQ(p2_select_flags & SEL_BET_PAID, 0u);
    EXPECT_EQ(p2_select_flags & (SEL_HAS_PROFILE | SEL_PROFILE_SAVING | SEL_CLEAR_HINT), 0u);
    // A process left behind under this id could raise the hint again for a player who is no longer
    // logged in.
    EXPECT_EQ(find_qxproc_pid(PID_PSEL_CLEAR_HINT_P2), nullptr);
    EXPECT_EQ(f_psel_initialized, 1);
    // The slot is given up with the logout, which makes the profile free to be chosen again.
    EXPECT_EQ(storage_status[0].in_use[1], 0u);
}

TEST_F(ProfileBars, AWrongCodeIsRejectedForSixtyTicks) {
    put_card(0, 3);
    open_pselect(false);
    // Symbol 9 is the Y button in the table above. The test depends on none of the three profiles
    // on the card having six of them as its code.
    static const u8 nobody[6] = {9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n5 0 L\n7 0 -\n" + code_presses(nobody, 0, 60)));
    ASSERT_TRUE(run_until([] { return (p1_select_flags & SEL_CODE_REJECTED) != 0; }, 200));
    EXPECT_EQ(count_sound(1137), 1);
    run(2);
    const screen_obj* pic = contents_picture(OID_PROFILE_BAR_P1);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->x, 0);
    s32 ticks = 0;
    ASSERT_TRUE(run_until([&] { ++ticks; return (p1_select_flags & SEL_CODE_ENTRY) == 0; }, 100));
    // The count begins a few passes after the rejection, since two passes were run to let the
    // picture appear. The lower bound is 55 and not 60 for that reason.
    EXPECT_GE(ticks, 55);
    EXPECT_EQ(p1_select_flags & (SEL_CODE_REJECTED | SEL_HAS_PROFILE), 0u);
    EXPECT_EQ(p1_profile_status, 0);
}

// Mode select shows player 1's bar only, whatever player 2's state and flags.
TEST_F(ProfileBars, InModeSelectOnlyPlayerOnesBarIsDrawn) {
    put_card(0, 3);
    ASSERT_EQ(start(), 1) << startup_output_;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
    // Player 2 is marked as joined on purpose, and below he is given flags that would fill his bar
    // on player select. Mode select has to ignore both.
    p2_state = 2;
    gamelogic_jump(0, p_mode_select);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_MODE_SELECT; }, 200));
    run(60);
    p2_select_flags = SEL_PROFILE_REQUIRED | SEL_CODE_ENTRY;
    // Called directly, so the flags just written are drawn at once and no pass of the main loop
    // can change them first.
    update_profile_bars();
    // One player's bar is made of two halves; on player select with both players the same count is
    // four.
    EXPECT_EQ(objects_with(OID_PROFILE_BAR).size(), 2u);
    EXPECT_EQ(objects_with(OID_PROFILE_BAR_P2).size(), 0u);
    EXPECT_EQ(texts_with(OID_PROFILE_BAR_P2), 0);
    const screen_obj* pic = contents_picture(OID_PROFILE_BAR_P1);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->x, 0) << "player 1 is invited to log in";
    // The required notice is player 1's, for 180 ticks.
    create_qxproc_generic_tinystack(PID_PROFILE_REQUIRED, PRIORITY_TOP, p_flash_profile_required_message, 0, nullptr);
    run(2);
    EXPECT_NE(p1_select_flags & SEL_PROFILE_REQUIRED, 0u);
    dump_frame_grab("profbar_required");
    // Together with the two passes before, this makes 187, just past the 180 ticks of the notice.
    run(185);
    EXPECT_EQ(p1_select_flags & SEL_PROFILE_REQUIRED, 0u);
    // TearDown of this fixture clears the flags but does not name p2_state, so the joined mark is
    // taken back here.
    p2_state = 0;
    p2_select_flags = 0;
}

// The login of mode select reads player 2's controller when player 2 pressed L1.
TEST_F(ProfileBars, ModeSelectLogsPlayerOneInFromTheControllerThatPressed) {
    put_card(0, 3);
    ASSERT_EQ(start(), 1) << startup_output_;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
    gamelogic_jump(0, p_mode_select);
    ASSERT_TRUE(run_until([] { return game_state == GAME_STATE_MODE_SELECT; }, 200));
    run(60);
    const u8* corvin = storage_status[0].image.profile[2].code;
    // The presses all come from port 1, yet the profile must land in p1_profile. The code belongs
    // to slot 2 of the card.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n5 1 L\n7 1 -\n" + code_presses(corvin, 1, 60)));
    ASSERT_TRUE(run_until([] { return p1_profile_status == 1; }, 300));
    EXPECT_STREQ(p1_profile.name, "CORVIN");
    // The name replaces the code in the bar only after code entry has closed, so the text is
    // counted after this wait and a few passes for the redraw.
    ASSERT_TRUE(run_until([] { return (p1_select_flags & SEL_CODE_ENTRY) == 0; }, 60));
    run(5);
    EXPECT_EQ(texts_with(OID_PROFILE_BAR_P1), 1) << "the name in the bar";
    dump_frame_grab("profbar_mode_select");
}

} // namespace
