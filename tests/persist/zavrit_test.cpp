// Player codes over the real main loop with card folders: the lookup with its choice among
// profiles sharing a code, the new profile's code confirmation, and the profile gate.
#include "persist/plyrprofile_zavrit.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "frontend/medralt.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"
#include "persist/zentharo_vault.h"
#include "render/fonts.h"
#include "render/image.h"
#include "sound/snd_req.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sound numbers in the order they were requested, filled by the hook set in SetUp. The tests use
// them as evidence of what a screen did, and clear them before a case whose counts must start at
// zero.
std::vector<u32> g_sounds;
s32 count_sound(u32 sound) {
    return s32(std::count(g_sounds.begin(), g_sounds.end(), sound));
}

using maintest::top_routine;

// Walks the message list, which is separate from the screen list below; the choice among profiles
// is looked for here.
s32 msg_objects_with(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&msg_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const screen_obj*>(p->object)->oid == oid) ++n;
    return n;
}

s32 screen_objects_with(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        if (reinterpret_cast<const screen_obj*>(p->object)->oid == oid) ++n;
    return n;
}

// The pad button of each symbol 1..12 (the code-button table through the default pad map).
const char* const kSymbolButton[13] = {"", "UP", "LEFT", "DOWN", "RIGHT", "L", "L2",
                                       "Z", "R", "Y", "B", "A", "X"};

// Presses of the code's six symbols on the port, from frame `from`, `gap` frames apart.
std::string code_presses(const u8* code, s32 port, s32 from, s32 gap) {
    // Each symbol is held for two frames and then released, so gap must be more than 2 for the
    // next press to count as new. With from 220 and gap 14 the presses fall at 220, 234, up to
    // 290, and the last release is at 292. Symbols must be 1 to 12, since entry 0 has no button
    // name.
    std::string s;
    for (s32 i = 0; i < 6; ++i) {
        const s32 f = from + gap * i;
        s += std::to_string(f) + " " + std::to_string(port) + " " + kSymbolButton[code[i]] + "\n";
        s += std::to_string(f + 2) + " " + std::to_string(port) + " -\n";
    }
    return s;
}
std::string press(s32 frame, const char* button, s32 port = 0) {
    return std::to_string(frame) + " " + std::to_string(port) + " " + button + "\n" +
           std::to_string(frame + 2) + " " + std::to_string(port) + " -\n";
}

// Starts the game with a card of four profiles in slots 0 to 3 and loads the name entry art, so
// that a test can put a single routine on top and drive it with a pad script. Tests edit the card
// image in memory directly.
class Zavrit : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        g_sounds.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        // The card goes in before the game starts, so it is already there at startup.
        put_card(0, 4);
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
        load_ssf(ssf_dir_nameentryart);
        load_section_language(17, &sec_nameentryart);
        // Refreshes storage_status from the card. The tests rely on the two values asserted next:
        // a usable card, and four profiles, which leaves slot 4 free.
        update_storage_status();
        ASSERT_EQ(storage_status[0].state, 0);
        ASSERT_EQ(storage_status[0].profile_count, 4);
    }
    void TearDown() override {
        // The hook is removed first, so nothing more is recorded while the game is taken down.
        snd_req_set_test_hook(nullptr);
        unload_player_profiles();
        CardsOverTheGame::TearDown();
    }
    // The condition is tested before each pass, so one that already holds costs no pass, and once
    // more after the last. With a condition that is always false this simply runs the given number
    // of passes.
    static bool run_until(const std::function<bool()>& done, s32 frames) {
        for (s32 i = 0; i < frames; ++i) {
            if (done()) return true;
            main_loop_pass();
        }
        return done();
    }
    // Points into the live card image, not at a copy, so a later change to the slot shows through
    // it.
    static const u8* code_of(s32 slot) { return storage_status[0].image.profile[slot].code; }
    // The old top routine is destroyed first, so that the new one takes its place under the same
    // pid instead of running beside it.
    static void top(qxproc_code code) {
        destroy_qxprocs_pid(PID_TOP);
        create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, code, 0, nullptr);
    }
};

// ---- the lookup ----

struct lookup_run {
    // Carries the request to p_lookup and the answer back, because the routine is started without
    // arguments. The code pointer must stay valid until done is set, which is why the callers use
    // static arrays.
    const u8* code;
    s32 result, card, slot;
    plyr_profile* found;
    bool done;
} g_lookup;

// Runs the lookup as a routine of the game, since it can last many ticks while the player chooses.
// The test polls done from outside, between passes of the main loop.
f32 p_lookup() {
    g_lookup.found = scan_storage_for_code(&g_lookup.result, 0, 0, g_lookup.code, &g_lookup.card,
                                           &g_lookup.slot, 192, 75);
    g_lookup.done = true;
    // The routine stays alive and idle after its answer; the next call to top destroys it.
    for (;;) qxproc_sleep(1.0f);
}

// The result is 1 when no profile matches, 2 when one is taken and 3 when the player backs out. A
// profile already in use is not counted, so two matches with one in use behave like a single match
// and show no choice.
TEST_F(Zavrit, TheLookupTakesTheOneMatchOffersAChoiceAmongSeveralAndCountsProfilesInUseOut) {
    struct lookup_case {
        const char* name;
        std::vector<s32> sharing; // of slots 1 and 3, those with the code looked up
        std::vector<s32> in_use;
        const char* presses;
        s32 result, slot;
        bool choice_shown;
    };
    // The presses move between the matching slots 1 and 3. For the wrapping case, RIGHT at 30 goes
    // from 1 to 3, RIGHT at 36 goes back to 1, and A at 44 takes slot 1.
    const lookup_case cases[] = {
        {"no profile has it", {}, {}, "", 1, -1, false},
        {"one has it", {3}, {}, "", 2, 3, false},
        {"two: the first, taken", {1, 3}, {}, "40 0 A\n42 0 -\n", 2, 1, true},
        {"two: right to the second", {1, 3}, {}, "30 0 RIGHT\n32 0 -\n40 0 A\n42 0 -\n", 2, 3, true},
        {"two: right twice wraps back", {1, 3}, {}, "30 0 RIGHT\n32 0 -\n36 0 RIGHT\n38 0 -\n44 0 A\n46 0 -\n", 2, 1, true},
        {"two: left from the first", {1, 3}, {}, "30 0 LEFT\n32 0 -\n40 0 A\n42 0 -\n", 2, 3, true},
        {"two: backed out", {1, 3}, {}, "40 0 B\n42 0 -\n", 3, -1, true},
        {"two, one in use: no choice", {1, 3}, {1}, "", 2, 3, false},
    };
    static const u8 shared[6] = {4, 4, 2, 2, 12, 12};
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (s32 s : {1, 3}) {
            plyr_profile& p = storage_status[0].image.profile[s];
            static const u8 own[6] = {9, 9, 9, 9, 9, 9};
            const bool shares = std::count(c.sharing.begin(), c.sharing.end(), s) > 0;
            std::memcpy(p.code, shares ? shared : own, 6);
            // A slot that does not share gets its own number as last symbol, 9 9 9 9 9 1 or 9 9 9
            // 9 9 3, so the two match neither the code looked up nor each other.
            if (!shares) p.code[5] = u8(s);
            // A successful lookup leaves its slot marked as in use, which would hide that slot
            // from the next case.
            storage_status[0].in_use[s] = 0;
        }
        for (s32 s : c.in_use) mark_profile_as_in_use(0, s);
        // Also clears done; left over from the case before, it would end the wait before the
        // lookup had run.
        g_lookup = {shared, 0, 0, 0, nullptr, false};
        // Script lines hold a frame, a port and the buttons, with a dash for none held. Both ports
        // start released, so nothing carries over from the previous case.
        ASSERT_TRUE(pad_test_set_script(std::string("0 0 -\n0 1 -\n") + c.presses));
        g_sounds.clear();
        top(p_lookup);
        bool saw_choice = false;
        ASSERT_TRUE(run_until([&] {
            // Sampled on every pass and kept, because the choice has already been removed by the
            // time the lookup reports that it is done.
            saw_choice |= msg_objects_with(OID_PROFILE_CHOICE_P1) > 0;
            return g_lookup.done;
        }, 200));
        EXPECT_EQ(g_lookup.result, c.result);
        EXPECT_EQ(g_lookup.card, c.slot < 0 ? -1 : 0);
        EXPECT_EQ(g_lookup.slot, c.slot);
        EXPECT_EQ(saw_choice, c.choice_shown);
        EXPECT_EQ(msg_objects_with(OID_PROFILE_CHOICE_P1), 0) << "the choice is gone";
        if (c.slot >= 0) {
            // The lookup returns the profile inside the card image itself and marks the slot as in
            // use.
            EXPECT_EQ(g_lookup.found, &storage_status[0].image.profile[c.slot]);
            EXPECT_EQ(storage_status[0].in_use[c.slot], 1u);
        } else {
            EXPECT_EQ(g_lookup.found, nullptr);
        }
    }
}

// A card put in while the choice is up counts again: the new match joins the choice.
TEST_F(Zavrit, TheChoiceCountsAgainWhenTheMatchesChange) {
    static const u8 shared[6] = {4, 4, 2, 2, 12, 12};
    std::memcpy(storage_status[0].image.profile[1].code, shared, 6);
    std::memcpy(storage_status[0].image.profile[3].code, shared, 6);
    g_lookup = {shared, 0, 0, 0, nullptr, false};
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n"));
    top(p_lookup);
    // The choice must be up with two matches before the third is added; otherwise the lookup would
    // simply find three from the start.
    ASSERT_TRUE(run_until([] { return msg_objects_with(OID_PROFILE_CHOICE_P1) > 0; }, 60));
    std::memcpy(storage_status[0].image.profile[2].code, shared, 6);
    // Right twice from the first match: 1 -> 2 -> 3 now that slot 2 shares the code.
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n10 0 RIGHT\n12 0 -\n20 0 RIGHT\n22 0 -\n30 0 A\n32 0 -\n"));
    ASSERT_TRUE(run_until([] { return g_lookup.done; }, 200));
    // Slot 3 proves the new count: with the old two matches, RIGHT twice would go 1 to 3 and back
    // to 1.
    EXPECT_EQ(g_lookup.result, 2);
    EXPECT_EQ(g_lookup.slot, 3);
}

// ---- a new profile's code ----

TEST_F(Zavrit, AConfirmationWrongThreeTimesStoresNothingAndTheRightOneGoesOnToTheStorageSelect) {
    static const u8 code[6] = {1, 6, 11, 12, 5, 7};
    // Differs from the code in the last symbol alone, so a check that stopped early would accept
    // it.
    static const u8 wrong[6] = {1, 6, 11, 12, 5, 8};
    struct confirm_case {
        const char* name;
        s32 wrong_attempts;
        qxproc_code next; // the profile menu, or the storage select (in the same routine)
    };
    const confirm_case cases[] = {
        {"wrong three times", 3, p_main_profile_menu},
        {"right at the third", 2, p_player_profile_select_storage_location},
    };
    for (const confirm_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The confirmation is started directly, so the code, name and pad that the earlier screens
        // would leave behind are filled in here.
        std::memcpy(player_zavrit, code, 6);
        copy_profile_name(player_name, "WREN");
        pprofile_pad = 0;
        std::string pads = "0 0 -\n0 1 -\n";
        // The attempts start at frames 40, 120 and 200. One takes 8 * 5 + 2 = 42 frames, which
        // leaves 38 before the next for the screen to refuse it and be ready again.
        for (s32 a = 0; a < 3; ++a)
            pads += code_presses(a < c.wrong_attempts ? wrong : code, 0, 40 + 80 * a, 8);
        ASSERT_TRUE(pad_test_set_script(pads));
        g_sounds.clear();
        top(p_player_zavrit_confirmation);
        // The storage select goes on in the same top routine: its screen tells it.
        ASSERT_TRUE(run_until([&] {
            return c.next == p_main_profile_menu ? top_routine() == c.next
                                                 : screen_objects_with(12374) > 0;
        }, 600));
        if (c.next == p_main_profile_menu) {
            EXPECT_EQ(count_sound(1143), 1);
        }
        // Holds for both cases: even the right code only leads on to the storage select, and no
        // profile has been written at that point.
        EXPECT_EQ(storage_status[0].profile_count, 4);
        EXPECT_EQ(storage_status[0].image.profile[4].valid, 0u);
    }
}

// Two code buttons new in one tick: only the one listed first in the table counts.
TEST_F(Zavrit, TwoButtonsInOneTickEnterOnlyTheFirstOfTheTable) {
    // The order of the table decides, not the order in the text: A+B gives 10 because B stands
    // before A, and X+Y gives 9. START is not a code button and gives 0, the same as no press.
    struct pair_case {
        const char* buttons;
        u8 symbol;
    } cases[] = {
        {"UP", 1}, {"L2", 6}, {"A+B", 10}, {"UP+A", 1}, {"X+Y", 9}, {"L+R", 5}, {"Z+L2", 6},
        {"START", 0}, {"-", 0},
    };
    for (const pair_case& c : cases) {
        SCOPED_TRACE(c.buttons);
        ASSERT_TRUE(pad_test_set_script(std::string("0 0 -\n0 1 -\n2 0 ") + c.buttons + "\n"));
        // Three passes take the script through frames 0, 1 and 2, so the symbol is read in the
        // tick in which the buttons are new. A further pass would see them as held.
        for (s32 i = 0; i < 3; ++i) main_loop_pass();
        EXPECT_EQ(first_zavrit_symbol(0), c.symbol);
        EXPECT_EQ(first_zavrit_symbol(1), 0) << "the other controller pressed nothing";
    }
}

TEST_F(Zavrit, TheEntryFillsASlotPerSymbolThenAsksForTheCodeAgain) {
    static const u8 code[6] = {3, 6, 11, 12, 1, 7};
    std::memset(player_zavrit, 0, 6);
    // The entry listens to the second controller here, and the presses are scripted on port 1 to
    // match.
    pprofile_pad = 1;
    ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n" + code_presses(code, 1, 200, 12)));
    top(p_player_zavrit_entry);
    // The example on the screen makes the same sound as the player's symbols, so the wait is for 6
    // + 3 = 9 of them. It stops partway through the code, while the entry screen is still up.
    ASSERT_TRUE(run_until([] { return count_sound(1135) >= 6 + 3; }, 400)) << "six example buttons, three symbols";
    EXPECT_NE(find_qxproc_pid(PID_ZAVRIT_FLASH), nullptr) << "the clear hint waits after the first symbol";
    run_until([] { return false; }, 4);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    grab_frame("zavrit_entry", &rgb, &w, &h);
    // Sound 1143, 60 ticks, the fade; then the confirmation's screen in the same routine, the
    // flash stopped before its own end.
    ASSERT_TRUE(run_until([] { return count_sound(1143) == 1; }, 300));
    // Long enough for the 60 ticks and the fade, after which the confirmation's screen should be
    // showing.
    run_until([] { return false; }, 100);
    EXPECT_EQ(std::memcmp(player_zavrit, code, 6), 0);
    EXPECT_GT(screen_objects_with(OID_ZAVRIT_SLOTS), 0) << "the confirmation";
    // The top routine has not changed, so it cannot tell the two screens apart; the checks on the
    // flash and the example show that the entry cleaned up after itself.
    EXPECT_EQ(top_routine(), p_player_zavrit_entry) << "continued in the same routine";
    EXPECT_EQ(find_qxproc_pid(PID_ZAVRIT_FLASH), nullptr);
    EXPECT_EQ(find_qxproc_pid(PID_ZAVRIT_EXAMPLE), nullptr);
    // A global that outlives the test, put back to the first controller.
    pprofile_pad = 0;
}

// ---- the gate ----

TEST_F(Zavrit, TheGateLetsALoggedInPlayerStraightThroughAndAsksTheOthersForTheirCode) {
    static const u8 shared[6] = {4, 4, 2, 2, 12, 12};
    static const u8 nobody[6] = {9, 9, 9, 9, 9, 9};
    // Slot 2 keeps the code from the card throughout this test, so it has one match, while slots 1
    // and 3 are given a shared code to bring up the choice.
    const u8* corvin = code_of(2);
    struct gate_case {
        const char* name;
        u32 mode;
        u32 pad; // the controller that opened the mode
        bool logged_in;
        std::string presses;
        qxproc_code next; // where the gate leads; the gate itself while it still waits
        const char* loaded; // the name of the player's profile afterwards, or none
        s32 symbols;        // symbol sounds heard
    };
    // A code typed from frame 220 ends at 292, so the answer at 360 reaches the question that
    // follows it. The last case types two codes, the second from 460 to 532 with its answer at
    // 600, and so expects 12 symbol sounds.
    const gate_case cases[] = {
        {"logged in: no code", MODE_VAULT, 0, true, "", p_redeem_zentharo, "WREN", 0},
        {"the code, yes: the vault", MODE_VAULT, 0, false, code_presses(corvin, 0, 220, 14) + press(360, "A"),
         p_redeem_zentharo, "CORVIN", 6},
        {"the code, yes: the gallery", MODE_CONTENT, 0, false, code_presses(corvin, 0, 220, 14) + press(360, "A"),
         p_medralt_gallery, "CORVIN", 6},
        {"the code, yes: the quest", MODE_QUEST, 0, false, code_presses(corvin, 0, 220, 14) + press(360, "A"),
         p_init_journey_mode, "CORVIN", 6},
        {"player 2's controller", MODE_VAULT, 1, false, code_presses(corvin, 1, 220, 14) + press(360, "A", 1),
         p_redeem_zentharo, "CORVIN", 6},
        {"the code, no: asked again", MODE_VAULT, 0, false, code_presses(corvin, 0, 220, 14) + press(360, "B"),
         p_player_zavrit_check, nullptr, 6},
        {"not found: asked again", MODE_VAULT, 0, false, code_presses(nobody, 0, 220, 14),
         p_player_zavrit_check, nullptr, 6},
        {"START: back to mode select", MODE_VAULT, 0, false, press(220, "UP") + press(240, "START"),
         p_mode_select, nullptr, 1},
        // Backing out of the choice among two with one code: the entry again, the code cleared.
        {"the choice backed out of", MODE_VAULT, 0, false,
         code_presses(shared, 0, 220, 14) + press(360, "B") + code_presses(corvin, 0, 460, 14) + press(600, "A"),
         p_redeem_zentharo, "CORVIN", 12},
    };
    for (const gate_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logins and in-use marks from the case before would let the player straight through or
        // hide a profile from the lookup.
        unload_player_profiles();
        for (s32 s = 0; s < PROFILES_PER_CARD; ++s) storage_status[0].in_use[s] = 0;
        std::memcpy(storage_status[0].image.profile[1].code, shared, 6);
        std::memcpy(storage_status[0].image.profile[3].code, shared, 6);
        const s32 player = c.pad ? 1 : 0;
        // This profile is filled in memory and not loaded from the card, so the gate has nothing
        // but the player's status to go by.
        if (c.logged_in) {
            plyr_profile& p = player ? p2_profile : p1_profile;
            set_profile_to_default(&p);
            copy_profile_name(p.name, "WREN");
            (player ? p2_profile_status : p1_profile_status) = 1;
        }
        // The mode decides where the gate leads, and menu_pad decides which player it asks.
        set_mode_of_play(c.mode);
        menu_pad = c.pad;
        ASSERT_TRUE(pad_test_set_script("0 0 -\n0 1 -\n" + c.presses));
        g_sounds.clear();
        gamelogic_jump(0, p_player_zavrit_check); // a clean screen, as from mode select
        // When the gate should still be waiting, its routine is on top from the start and a wait
        // for it would end at once. A fixed 560 passes carries the case well past its last press,
        // at 360 at the latest.
        if (c.next == p_player_zavrit_check) {
            for (s32 i = 0; i < 560; ++i) main_loop_pass();
            EXPECT_EQ(top_routine(), p_player_zavrit_check);
            EXPECT_EQ(count_sound(1153), 1) << "refused";
            EXPECT_GT(screen_objects_with(OID_ZAVRIT_SLOTS), 0) << "the entry again";
        } else {
            s32 since_lookup = 0;
            ASSERT_TRUE(run_until([&] {
                // The counter advances only once sound 1149 has been heard, because the test
                // before it cuts the expression short. It equals 40 on a single pass, so one frame
                // is grabbed, for the vault cases with a single code.
                if (count_sound(1149) > 0 && ++since_lookup == 40 && c.symbols == 6 && c.mode == MODE_VAULT) {
                    std::vector<u8> rgb;
                    int w = 0, h = 0;
                    grab_frame(c.pad ? "zavrit_gate_player2" : "zavrit_gate_use_this_player", &rgb, &w, &h);
                }
                return top_routine() == c.next;
            }, 900))
                << [] { std::string t; for (u32 x : g_sounds) t += std::to_string(x) + " "; return t; }()
                << " state " << game_state << " p1 " << p1_profile_status;
        }
        const s32 status = player ? p2_profile_status : p1_profile_status;
        EXPECT_EQ(status, c.loaded ? 1 : 0);
        if (c.loaded) {
            EXPECT_STREQ((player ? p2_profile : p1_profile).name, c.loaded);
        }
        EXPECT_EQ(count_sound(1148), c.symbols);
        // Heard once when a code brings a profile in, and not at all for a player who was already
        // logged in or who ends up without a profile.
        EXPECT_EQ(count_sound(1133), c.loaded && !c.logged_in ? 1 : 0);
        // The player who did not open the mode must stay logged out, whichever controller was
        // used.
        const s32 other = player ? p1_profile_status : p2_profile_status;
        EXPECT_EQ(other, 0);
    }
}

}  // namespace
