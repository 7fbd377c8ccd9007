// The profile mode: the name grid and its rules, the default name, the large-number format, the
// view's starting profile and erasing, and the screens over the real main loop with card folders.
#include "persist/plyrprofile_menu.h"
#include "persist/plyrprofile_nameentry.h"

#include "assets/qx_catalogue.h"
#include "assets/section.h"
#include "content/card_image.h"
#include "frontend/menu.h"
#include "frontend/modeselect.h"
#include "kernel/main.h"
#include "persist/gcmcard.h"
#include "persist/mcardmsg.h"
#include "persist/memcard.h"
#include "persist/plyrprofile_zavrit.h"
#include "platform/card/CardHost.h"
#include "render/fonts.h"
#include "render/image.h"
#include "tests/persist/CardsOverTheGame.h"
#include "tests/persist/ProfileFixture.h"
#include "tests/support/FrameGrab.h"
#include "tests/support/MainPasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using maintest::run_until;
using maintest::top_routine;

// ---- the grid ----

TEST(NameGrid, NeighboursWrapAndTheKeysStandUnderTheirColumns) {
    // Cells 0 to 35 are the digits and then the letters, ten to a row, so A is 10 and U is 30. The
    // last row has U to Z in columns 0 to 5, space in column 6, delete across 7 and 8, and done in
    // 9.
    struct step {
        const char* name;
        s32 from;
        char dir; // u d l r
        s32 to;
    };
    const step steps[] = {
        {"0 left is 9", 0, 'l', 9},          {"0 up is U", 0, 'u', 30},
        {"7 up is delete", 7, 'u', PNE_CELL_DELETE}, {"8 up is delete", 8, 'u', PNE_CELL_DELETE},
        {"6 up is space", 6, 'u', PNE_CELL_SPACE},   {"9 up is done", 9, 'u', PNE_CELL_DONE},
        {"Z right is space", 35, 'r', PNE_CELL_SPACE}, {"done right is U", PNE_CELL_DONE, 'r', 30},
        {"U left is done", 30, 'l', PNE_CELL_DONE},  {"delete down is 7", PNE_CELL_DELETE, 'd', 7},
        {"done down is 9", PNE_CELL_DONE, 'd', 9},   {"space up is Q", PNE_CELL_SPACE, 'u', 26},
        {"J right is A", 19, 'r', 10},               {"T down is done", 29, 'd', PNE_CELL_DONE},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        const pne_alpha_cell& c = pne_alpha_data_table[s.from];
        const s32 to = s.dir == 'u' ? c.up : s.dir == 'd' ? c.down : s.dir == 'l' ? c.left : c.right;
        EXPECT_EQ(to, s.to);
    }
    // Left and right undo each other everywhere; so do down and up but for delete's second
    // column.
    for (s32 i = 0; i < NUM_PNE_ALPHA_CELLS; ++i) {
        const pne_alpha_cell& c = pne_alpha_data_table[i];
        EXPECT_EQ(pne_alpha_data_table[c.right].left, i) << i;
        EXPECT_EQ(pne_alpha_data_table[c.left].right, i) << i;
        // Cell 8 goes up to delete, but delete goes down to 7, so that step cannot be undone. The
        // check skips the whole of column 8.
        if (i != 8 && i != 18 && i != 28) {
            EXPECT_EQ(pne_alpha_data_table[c.up].down, i) << i;
        }
    }
    EXPECT_EQ(pne_alpha_data_table[12].character, 'C');
    EXPECT_EQ(pne_alpha_data_table[PNE_CELL_SPACE].character, ' ');
    // The icon grid: three rows of eight, wrapping.
    EXPECT_EQ(pne_icon_data_table[0].left, 7);
    // With eight icons to a row, going up from icon 0 wraps to the bottom row at 2 * 8 = 16, and
    // going down from 23, the last column, wraps to 7.
    EXPECT_EQ(pne_icon_data_table[0].up, 16);
    EXPECT_EQ(pne_icon_data_table[23].down, 7);
    for (s32 i = 0; i < NUM_PNE_ICON_CELLS; ++i) {
        EXPECT_EQ(pne_icon_data_table[i].icon, i);
        // The grid and ppwls_icon are indexed by the same icon number, so reordering one table
        // means reordering the other.
        EXPECT_EQ(pne_icon_data_table[i].large_art, ppwls_icon[i].large_art);
    }
}

TEST(NameGrid, TypingDeletingAndConfirming) {
    char name[PROFILE_NAME_BYTES];
    std::memcpy(name, "PLAYER 3__", PROFILE_NAME_BYTES);
    // While first is set, the name is still the offered default, and the next key that edits it
    // discards the whole text. The length counts typed characters and leaves out the underscores
    // that fill the ten places.
    s32 first = 1, length = 8;
    // The first delete empties the default name.
    EXPECT_TRUE(pne_type_key(PNE_CELL_DELETE, &first, &length, name));
    EXPECT_STREQ(name, "__________");
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(pne_type_key(PNE_CELL_DELETE, &first, &length, name)) << "nothing left to delete";
    // Ten characters fit, an eleventh changes nothing.
    for (s32 i = 0; i < 10; ++i) EXPECT_TRUE(pne_type_key(10 + i, &first, &length, name));
    EXPECT_STREQ(name, "ABCDEFGHIJ");
    // The return value tells whether the name changed; a refused key leaves both text and length
    // as they were.
    EXPECT_FALSE(pne_type_key(20, &first, &length, name));
    EXPECT_STREQ(name, "ABCDEFGHIJ");
    EXPECT_EQ(length, 10);
    EXPECT_FALSE(pne_type_key(PNE_CELL_DONE, &first, &length, name)) << "done types nothing";
    // A first character also empties the default name.
    std::memcpy(name, "PLAYER 3__", PROFILE_NAME_BYTES);
    first = 1, length = 8;
    EXPECT_TRUE(pne_type_key(10, &first, &length, name));
    EXPECT_TRUE(pne_type_key(11, &first, &length, name));
    EXPECT_STREQ(name, "AB________");
    // Confirming turns the filling underscores into zeros up to the end of the field. Profile
    // comparison takes in all eleven bytes, so a name has to reach the card in this form.
    pne_confirm_name(name);
    const char stored[PROFILE_NAME_BYTES] = {'A', 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(name, stored, PROFILE_NAME_BYTES), 0);
}

TEST(LargeNumbers, CutNotRounded) {
    // Below a million the number is printed in full; above it three digits remain, with M or G.
    // The rest is dropped: 9999999 shows 9.99 M where rounding would give 10.0 M. The last case is
    // the largest 32-bit value.
    const struct {
        u32 value;
        const char* text;
    } cases[] = {
        {0, "0"},          {999999, "999999"},    {1000000, "1.00 M"}, {1234567, "1.23 M"},
        {9999999, "9.99 M"}, {12345678, "12.3 M"}, {123456789, "123 M"}, {1000000000, "1.00 G"},
        {4294967295u, "4.29 G"},
    };
    for (const auto& c : cases) {
        char text[32];
        format_value_to_display(text, c.value);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// ---- the default name and the view's start ----

class ProfileMode : public ProfileTest {
  protected:
    void TearDown() override {
        // The language is a global that a test here changes, so it goes back to 0 for whichever
        // test runs next.
        language_setting = 0;
        ProfileTest::TearDown();
    }
};

TEST_F(ProfileMode, TheDefaultNameTakesTheLowestFreeNumber) {
    put(0, 0, "PLAYER 1");
    put(1, 3, "PLAYER 2");
    char name[PROFILE_NAME_BYTES];
    s32 length = 0;
    // PLAYER 1 and PLAYER 2 are taken, so 3 is the first free number. The length of 8 ends at the
    // digit.
    pne_set_players_name_to_default(name, &length);
    EXPECT_STREQ(name, "PLAYER 3__");
    EXPECT_EQ(length, 8);
    // A profile in use is not counted.
    mark_profile_as_in_use(0, 0);
    pne_set_players_name_to_default(name, &length);
    EXPECT_STREQ(name, "PLAYER 1__");
    // The name is passed as the entry screen holds it, with underscores, yet it matches the stored
    // PLAYER 2, so the filling is left out of the comparison.
    EXPECT_EQ(does_name_already_exist("PLAYER 2__"), 1);
    EXPECT_EQ(does_name_already_exist("PLAYER 1__"), 0);
}

TEST_F(ProfileMode, ALongWordForPlayerIsCutToTheTenPlaces) {
    language_setting = 4; // "GIOCATORE 1" has eleven characters
    // The guard follows the name directly in memory, since char arrays need no padding between
    // them. An eleventh character written past the field would change it.
    struct guarded {
        char name[PROFILE_NAME_BYTES];
        char guard[8];
    } g;
    std::memset(&g, 0x5A, sizeof g);
    s32 length = 0;
    pne_set_players_name_to_default(g.name, &length);
    // The cut takes off the digit and leaves the word with its space, ten characters, followed by
    // the terminator at index 10.
    EXPECT_EQ(length, 10);
    EXPECT_EQ(std::memcmp(g.name, "GIOCATORE ", 10), 0);
    EXPECT_EQ(g.name[10], 0);
    for (char c : g.guard) EXPECT_EQ(c, 0x5A);
}

TEST_F(ProfileMode, TheViewOpensOnTheMiddleProfile) {
    static const char* const names[2][3] = {{"ASH", "BRAND", "CINDER"}, {"DUSK", "EMBER", ""}};
    for (s32 s = 0; s < 3; ++s) put(0, s, names[0][s]);
    for (s32 s = 0; s < 2; ++s) put(1, s, names[1][s]);
    // The 9s are no valid place, so the results below must have been set by the call.
    s32 card = 9, slot = 9, total = 0, index = 0;
    pv_recalculate_profiles_and_position(&card, &slot, &total, &index);
    EXPECT_EQ(total, 5);
    // Profiles are numbered through card 0 and then card 1. The middle of five is 5 / 2 = 2, which
    // is CINDER in card 0, slot 2.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(card, 0);
    EXPECT_EQ(slot, 2);
    reset_all_storage_devices_status_structure();
    // The reset leaves the cards in state -1. Setting 0 again means the -1 results come from cards
    // without profiles, not from missing cards.
    for (storage_status_rec& st : storage_status) st.state = 0;
    pv_recalculate_profiles_and_position(&card, &slot, &total, &index);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(card, -1);
    EXPECT_EQ(slot, -1);
}

// ---- over the main loop ----

// Past the fade in and the pause before a screen reads its pad.
void settle() {
    maintest::run(45);
}

// The fade box exists only while a fade runs, so its presence in the item list answers the
// question.
bool is_fading() {
    return qxitem_get(&fade_box_item) != nullptr;
}

// Writes two script lines, the button and its release two frames later. For frame 10 and "A" that
// is "10 0 A" and then "12 0 -".
std::string press(s32 frame, const char* button, s32 port = 0) {
    return std::to_string(frame) + " " + std::to_string(port) + " " + button + "\n" +
           std::to_string(frame + 2) + " " + std::to_string(port) + " -\n";
}

class ProfileScreens : public CardsOverTheGame {
  protected:
    void SetUp() override {
        CardsOverTheGame::SetUp();
        // The game must be started before the first pass of the main loop, and a test gets its
        // screen only after both.
        ASSERT_EQ(start(), 1) << startup_output_;
        main_loop_pass();
    }
    void TearDown() override {
        // Profiles are unloaded while the game is still there; the base class takes that down
        // afterwards.
        unload_player_profiles();
        CardsOverTheGame::TearDown();
    }
    // A clean screen first, as from mode select.
    static void top(qxproc_code code) { gamelogic_jump(0, code); }
    // The idle lines come first so that every pad has a state from the start. Frames in a script
    // count from the moment it is set, which is why each new script can begin at frame 10 again.
    static void pads(const std::string& script) { ASSERT_TRUE(pad_test_set_script(maintest::kIdlePads + script)); }
    // Reads the file in the card folder and not storage_status, so it proves what was really
    // written. A bad checksum fails the test as well.
    mc_data_image on_card(s32 slot) {
        mc_data_image image{};
        bool ok = false;
        std::string error;
        EXPECT_TRUE(content::read_card_image(root(), slot, &image, &ok, &error)) << error;
        EXPECT_TRUE(ok);
        return image;
    }
    static void grab(const char* name) {
        std::vector<u8> rgb;
        int w = 0, h = 0;
        EXPECT_TRUE(grab_frame(name, &rgb, &w, &h));
    }
};

TEST_F(ProfileScreens, TheMenuRefusesCreateWithoutACard) {
    menu_pad = 0;
    pads("");
    top(p_player_name_entry_point);
    ASSERT_TRUE(run_until([] { return top_routine() == p_player_name_entry_point && game_state == 15; }, 200));
    maintest::run(60);
    grab("profile_menu");
    pads(press(10, "A"));
    bool saw28 = false;
    // Stops on the first pass that shows message 28, so that the picture below is taken with the
    // message up.
    for (s32 i = 0; i < 120; ++i) {
        saw28 |= mcard_msg_active == 28;
        if (saw28 && mcard_msg_active == 28) break;
        main_loop_pass();
    }
    EXPECT_TRUE(saw28);
    grab("profile_menu_no_card");
    pads(press(10, "A"));
    maintest::run(60);
    EXPECT_EQ(mcard_msg_active, 0u);
    // The message holds other processes while it is open; a count left above zero would keep the
    // menu frozen.
    EXPECT_EQ(pause_procs, 0u);
    // Still the menu: its cursor is up.
    s32 menu_objects = 0;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        menu_objects += reinterpret_cast<const screen_obj*>(p->object)->oid == OID_PROFILE_MENU;
    EXPECT_GT(menu_objects, 0);
}

// Screens are recognised by the ids of their objects. The wait conditions use these counts,
// because a screen's routine can be running before it has drawn anything.
s32 screen_objects(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&screen_obj_list); p; p = next_qxptr(p))
        n += reinterpret_cast<const screen_obj*>(p->object)->oid == oid;
    return n;
}
s32 string_objects(u32 oid) {
    s32 n = 0;
    for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p))
        n += reinterpret_cast<const string_obj*>(p->object)->oid == oid;
    return n;
}
// The buttons pressed one after another, 12 frames apart, from frame 10.
std::string presses(std::initializer_list<const char*> buttons, s32 port = 0) {
    // Each button is released after two frames and followed by ten idle ones, so the same button
    // twice in a row registers as two presses.
    std::string s;
    s32 f = 10;
    for (const char* b : buttons) {
        s += press(f, b, port);
        f += 12;
    }
    return s;
}

// A new profile made on the screens, looked at and erased again, each step driven on the pads
// once its screen is up.
TEST_F(ProfileScreens, KaiIsCreatedViewedAndErased) {
    // A card without profiles, so the offered name will be PLAYER 1.
    put_card(0, 0);
    menu_pad = 0;
    pads("");
    top(p_player_name_entry_point);
    // The objects exist before the fade in has ended, so both conditions are needed before a press
    // can count.
    auto on_menu = [] { return screen_objects(OID_PROFILE_MENU) > 0 && !is_fading(); };
    ASSERT_TRUE(run_until(on_menu, 300));
    settle();
    // Create: the name entry with the first free default name.
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return string_objects(OID_NAME_TEXT) > 0 && !is_fading(); }, 300));
    settle();
    EXPECT_STREQ(player_name, "PLAYER 1__");
    maintest::run(20);
    grab("name_entry_default");
    // From done: up and right to K; up to A; left twice to I; down, down, right to done.
    pads(presses({"UP", "RIGHT", "A", "UP", "A", "LEFT", "LEFT", "A", "DOWN", "DOWN", "RIGHT"}));
    // Eleven presses at twelve frames each after a lead of ten take 142 passes; ten more let the
    // last one act.
    maintest::run(10 + 12 * 11 + 10);
    EXPECT_STREQ(player_name, "KAI_______");
    EXPECT_EQ(current_pne_cursor_pos, PNE_CELL_DONE);
    grab("name_entry_kai");
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return string_objects(OID_NAME_CONFIRM_TEXT) > 0 && !is_fading(); }, 300));
    settle();
    maintest::run(30);
    grab("name_confirmation");
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return screen_objects(OID_ICON_SCREEN) > 0 && !is_fading(); }, 300));
    settle();
    const char kai[PROFILE_NAME_BYTES] = {'K', 'A', 'I', 0, 0, 0, 0, 0, 0, 0, 0};
    // Leaving the confirmation has replaced the underscores by zeros, the form in which the name
    // is saved.
    EXPECT_EQ(std::memcmp(player_name, kai, PROFILE_NAME_BYTES), 0);
    pads(presses({"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT"}));
    // The fifth press comes at frame 58, so 90 passes leave the cursor at rest on icon 5.
    maintest::run(90);
    grab("icon_selection");
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return screen_objects(OID_ZAVRIT_SLOTS) > 0 && !is_fading(); }, 300));
    settle();
    EXPECT_EQ(player_icon, 5);
    // The code (up, left, down, right, L, L2), then again.
    auto code_screen_up = [] { return screen_objects(OID_ZAVRIT_SLOTS) > 0 && !is_fading(); };
    pads(presses({"UP", "LEFT", "DOWN", "RIGHT", "L", "L2"}));
    // Both code entries use the same objects, so waiting for them right away would succeed on the
    // first screen. The fixed number of passes gets beyond its fade out before the wait for the
    // second begins.
    maintest::run(10 + 12 * 6 + 60 + 30); // the last symbol, the pause, the fade out
    settle();
    ASSERT_TRUE(run_until(code_screen_up, 300));
    settle();
    pads(presses({"UP", "LEFT", "DOWN", "RIGHT", "L", "L2"}));
    // The storage select: slot A.
    ASSERT_TRUE(run_until([] { return !is_fading() && ppwssl_chosen_slot == -1 && screen_objects(12377) > 0; }, 300));
    settle();
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return top_routine() == p_player_zavrit_remember; }, 600));
    settle();
    // Compared from the folder, since the copy in memory would look right even if the save had
    // failed.
    const mc_data_image stored = on_card(0);
    EXPECT_EQ(stored.profile[0].valid, 1u);
    EXPECT_STREQ(stored.profile[0].name, "KAI");
    EXPECT_EQ(stored.profile[0].icon, 5);
    // The symbols are stored by number, in the order pressed above: up 1, left 2, down 3, right 4,
    // L 5, L2 6.
    static const u8 code[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(stored.profile[0].code, code, 6), 0);
    ASSERT_TRUE(run_until([] { return !is_fading() && screen_objects(OID_ZAVRIT_SCREEN) > 0; }, 300));
    settle();
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return top_routine() == p_main_profile_menu; }, 300));
    settle();
    ASSERT_TRUE(run_until(on_menu, 300));
    settle();
    // View: KAI with the statistics.
    storage_status[0].image.profile[0].versus_wins = 3;
    // The statistics are set in memory alone, which is where the view takes them from. Three wins
    // and one loss make 3 / 4, shown as 75.0 %, and the coin value is cut to 1.23 M.
    storage_status[0].image.profile[0].versus_losses = 1;
    storage_status[0].image.profile[0].coins[5] = 1234567;
    pads(presses({"DOWN", "A"}));
    ASSERT_TRUE(run_until([] { return string_objects(OID_SHOWN_PROFILE) > 0 && !is_fading(); }, 300));
    settle();
    maintest::run(30);
    grab("view_profile");
    // Looks through the strings on screen for an exact text, limited to the shown profile and its
    // labels so that other texts cannot match.
    auto shows = [](const char* text) {
        for (qxptr* p = first_qxptr(&string_obj_list); p; p = next_qxptr(p)) {
            const string_obj* o = reinterpret_cast<const string_obj*>(p->object);
            if ((o->oid == OID_SHOWN_PROFILE || o->oid == OID_PROFILE_LABELS) &&
                std::strcmp(o->string.text, text) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(shows("KAI"));
    EXPECT_TRUE(shows("75.0 %"));
    EXPECT_TRUE(shows("1.23 M"));
    EXPECT_TRUE(shows("0/218"));
    pads(presses({"B"}));
    ASSERT_TRUE(run_until([] { return top_routine() == p_main_profile_menu; }, 300));
    settle();
    ASSERT_TRUE(run_until(on_menu, 300));
    settle();
    // Erase, with the confirmation.
    pads(presses({"DOWN", "DOWN", "A"}));
    ASSERT_TRUE(run_until([] { return screen_objects(OID_ERASE_BACKGROUND) > 0 && !is_fading() && string_objects(OID_SHOWN_PROFILE) > 0; }, 300));
    settle();
    maintest::run(20);
    grab("erase_profile");
    // The first press just opens the question; the profile is still there until the second one
    // confirms.
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return screen_objects(OID_ERASE_CONFIRM) > 0; }, 300));
    settle();
    maintest::run(40);
    grab("erase_confirmation");
    pads(presses({"A"}));
    // The erase screen stays up with nothing to show, so its routine and background must remain
    // while the question, the fade and any card message are gone.
    ASSERT_TRUE(run_until([] { return top_routine() == p_player_erase_profile && screen_objects(OID_ERASE_CONFIRM) == 0 &&
                                      screen_objects(OID_ERASE_BACKGROUND) > 0 && !is_fading() && mcard_msg_active == 0; }, 600));
    maintest::run(20);
    grab("erase_none_left");
    EXPECT_EQ(storage_status[0].profile_count, 0);
    EXPECT_EQ(on_card(0).profile[0].valid, 0u);
    // The flag marks a write in progress and must be down again, or the game would believe the
    // card is still busy.
    EXPECT_EQ(f_writing_to_memcard, 0u);
}

// ---- erasing, and the name entry's refusals ----

bool g_erased = false;
// Erasing runs inside a process of the main loop, so the test creates one and turns passes until
// the flag reports the end. The endless sleep keeps the routine from returning.
f32 p_erase_first() {
    erase_player_profile(0, 0);
    g_erased = true;
    for (;;) qxproc_sleep(1.0f);
}

TEST_F(ProfileScreens, ErasingPacksTheCardAndFreesTheDefaultName) {
    put_card(0, 3);
    update_storage_status();
    ASSERT_EQ(storage_status[0].profile_count, 3);
    // The names are changed in memory alone. Finding them on the card afterwards shows that
    // erasing writes out the whole image from storage_status.
    mc_data_image& image = storage_status[0].image;
    copy_profile_name(image.profile[0].name, "PLAYER 1");
    copy_profile_name(image.profile[1].name, "PLAYER 2");
    copy_profile_name(image.profile[2].name, "CINDER");
    char name[PROFILE_NAME_BYTES];
    s32 length = 0;
    pne_set_players_name_to_default(name, &length);
    EXPECT_STREQ(name, "PLAYER 3__");
    g_erased = false;
    pads("");
    create_qxproc_generic_bigstack(PID_TOP, PRIORITY_TOP, p_erase_first, 0, nullptr);
    ASSERT_TRUE(run_until([] { return g_erased; }, 600));
    EXPECT_EQ(f_writing_to_memcard, 0u);
    const mc_data_image card = on_card(0);
    // Erasing slot 0 moves the later profiles down one place, 1 to 0 and 2 to 1, and empties slot
    // 2, so the used slots stay together at the front.
    EXPECT_STREQ(card.profile[0].name, "PLAYER 2");
    EXPECT_STREQ(card.profile[1].name, "CINDER");
    EXPECT_EQ(card.profile[0].valid, 1u);
    EXPECT_EQ(card.profile[1].valid, 1u);
    EXPECT_EQ(card.profile[2].valid, 0u);
    EXPECT_EQ(storage_status[0].profile_count, 2);
    EXPECT_EQ(storage_status[0].in_use[7], 0u);
    // With PLAYER 1 erased, the lowest free number is 1 again, even though PLAYER 2 still exists.
    pne_set_players_name_to_default(name, &length);
    EXPECT_STREQ(name, "PLAYER 1__");
}

TEST_F(ProfileScreens, DoneRefusesAnEmptyNameAndATakenOne) {
    put_card(0, 1);
    update_storage_status();
    // Kept as a copy, because this name is typed in again below to provoke the refusal.
    const std::string taken = storage_status[0].image.profile[0].name;
    pprofile_pad = 0;
    pads("");
    top(p_player_name_entry);
    ASSERT_TRUE(run_until([] { return string_objects(OID_NAME_TEXT) > 0 && !is_fading(); }, 300));
    settle();
    // Delete empties the default name; done with nothing typed does nothing.
    pads(presses({"LEFT", "A", "RIGHT", "A"}));
    // The cursor starts on done, so left reaches delete and right comes back. The fourth press
    // falls at frame 46, and 80 passes leave time for a message or a change of screen to show
    // itself.
    maintest::run(80);
    EXPECT_STREQ(player_name, "__________");
    EXPECT_EQ(mcard_msg_active, 0u);
    EXPECT_EQ(top_routine(), p_player_name_entry);
    EXPECT_GT(string_objects(OID_NAME_TEXT), 0) << "still the name entry";
    // A name a profile on the card has: message 27, then the entry again.
    copy_profile_name(player_name, taken.c_str());
    // Copying a name fills its field with zeros, but the entry works with underscores in the
    // unused places, so they are put back and the length is set to match.
    for (size_t i = taken.size(); i < PROFILE_NAME_BYTES - 1; ++i) player_name[i] = '_';
    player_name_length = s32(taken.size());
    // The cursor is still on done from the step before, so one press is enough to confirm.
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return mcard_msg_active == 27; }, 100));
    pads(presses({"A"}));
    ASSERT_TRUE(run_until([] { return mcard_msg_active == 0; }, 200));
    maintest::run(60);
    EXPECT_EQ(top_routine(), p_player_name_entry);
    EXPECT_GT(string_objects(OID_NAME_TEXT), 0);
    // The refusal must also let go of the processes it paused, or the entry would stay on screen
    // without reacting.
    EXPECT_EQ(pause_procs, 0u);
}

} // namespace
