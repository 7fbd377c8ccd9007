/*
 * Drives the menu code without the main loop: a test puts a menu on the stack, sets pad change
 * bits by hand, calls one handler for one frame and then reads the globals. Hooks collect the
 * sounds and error texts that the menu code raises, and recording rows swapped into main_menu_tbl
 * show which rows were controlled or drawn. The table, the stack and the pause flags are all
 * global, so the fixture resets them around each of its tests. A press stays set until clear_pads
 * or the menu code removes it, which several tests rely on.
 */
#include "frontend/menu.h"

#include "frontend/menu_pause.h"
#include "kernel/main.h"
#include "kernel/qx_proc.h"
#include "kernel/switch.h"
#include "render/fonts.h"
#include "sound/snd_req.h"
#include "sound/sound.h"
#include "tests/render/Flat2DFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<u32> g_sounds;
std::vector<std::string> g_errors;

// Rows that record what the menu does with them.
struct row_call {
    // Filled in the order row, x, y, selected by record_display; the label is dropped, as the
    // tests tell rows apart by number.
    s32 row;
    s32 x, y, selected;
};
std::vector<s32> g_controlled;
std::vector<row_call> g_drawn;
void record_control(s32 row) {
    g_controlled.push_back(row);
}
void record_display(const char*, s32 x, s32 y, s32 selected, s32 row) {
    g_drawn.push_back({row, x, y, selected});
}
// The entry with the null label ends the table, so a menu using it has three rows.
const menu_item recording_rows[] = {
    {"ONE", record_display, record_control},
    {"TWO", record_display, record_control},
    {"THREE", record_display, record_control},
    {nullptr, nullptr, nullptr},
};

// ORs the bit in, so presses add up: two calls before one handler run act as two switches going
// down in the same frame, even across both players.
void press(s32 player, s32 sw) {
    (player == 0 ? pad1_change : pad2_change) |= 1u << sw;
}

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both pads get the default button layout, so a changed controller setup cannot alter what
        // a switch number means here.
        for (s32 n = 0; n < NUM_SWITCHES; ++n) pad1_array[n] = pad2_array[n] = default_pad_table[n];
        pad_disabled[0] = pad_disabled[1] = 0;
        clear_pads();
        menu_init();
        pause_procs = 0;
        unmute_all_game_sounds();
        game_state = 0;
        // State 3 counts as playing, so both players may move a cursor during a fight; tests that
        // need an idle or simulated player overwrite it.
        p1_state = p2_state = 3;
        menu_pad = f_back_button_pressed = 0;
        g_sounds.clear();
        g_errors.clear();
        g_controlled.clear();
        g_drawn.clear();
        snd_req_set_test_hook([](u32 sound) { g_sounds.push_back(sound); });
        debug_error_set_test_hook([](const char* text) { g_errors.push_back(text); });
    }
    void TearDown() override {
        snd_req_set_test_hook(nullptr);
        debug_error_set_test_hook(nullptr);
        // Puts the real rows back after a test that swapped in recording rows, since main_menu_tbl
        // outlives the fixture.
        for (s32 id = 0; id < MENU_COUNT; ++id) main_menu_tbl[id].items = kept_[id];
        clear_pads();
        menu_init();
        pause_procs = 0;
        unmute_all_game_sounds();
        game_state = 0;
        p1_state = p2_state = 0;
    }
    static void clear_pads() {
        pad1_change = pad2_change = pad1_current = pad2_current = pad1_prev = pad2_prev = 0;
    }
    // Taken when the fixture object is constructed, before the test body can swap any rows. The
    // entries are written out by hand: with a sixth menu the last one would be null here, and
    // TearDown would store that null in the table.
    const menu_item* kept_[MENU_COUNT] = {main_menu_tbl[0].items, main_menu_tbl[1].items,
                                         main_menu_tbl[2].items, main_menu_tbl[3].items,
                                         main_menu_tbl[4].items};
};

TEST(MenuTable, TheFiveMenusWithTheirPlacesAndRows) {
    struct Want {
        s32 x, y, spacing;
        std::vector<std::string> rows;
    };
    const Want want[MENU_COUNT] = {
        {232, 285, 25, {"CONTINUE", "MOVELIST/PROFILE", "PLAYER SELECT", "MAIN MENU"}},
        {20, 375, 37,
         {"ARCADE", "VERSUS", "PRACTICE", "OSTVARIN", "THE KELDROSS", "PLAYER PROFILE", "OPTIONS", "MEDRALT"}},
        {22, 335, 37, {"GAME OPTIONS", "SOUND OPTIONS", "CONTROLLER SETUP", "DISPLAY"}},
        {20, 375, 37,
         {"UNLOCKED", "ENDINGS", "DEVELOPMENT", "PRIZES", "PRODUCTS", "MAKING OF QX", "QX HISTORY", "VORLO"}},
        {232, 285, 25, {"RESUME", "MAIN MENU"}},
    };
    for (s32 id = 0; id < MENU_COUNT; ++id) {
        const menu_desc& m = main_menu_tbl[id];
        EXPECT_EQ(m.id, id);
        EXPECT_EQ(m.x, want[id].x) << id;
        EXPECT_EQ(m.y, want[id].y) << id;
        EXPECT_EQ(m.row_spacing, want[id].spacing) << id;
        std::vector<std::string> rows;
        for (const menu_item* r = m.items; r->label; ++r) {
            rows.push_back(r->label);
            EXPECT_NE(r->display, nullptr) << r->label;
            EXPECT_NE(r->control, nullptr) << r->label;
        }
        EXPECT_EQ(rows, want[id].rows) << id;
    }
    // The pause menus' first rows continue the game; their last ones leave for mode select.
    EXPECT_EQ(main_menu_tbl[MENU_PAUSE].items[0].control, menu_continue_ctrl);
    EXPECT_EQ(main_menu_tbl[MENU_MINIGAME_PAUSE].items[0].control, menu_continue_ctrl);
    EXPECT_EQ(main_menu_tbl[MENU_MINIGAME_PAUSE].items[1].control, main_menu_tbl[MENU_PAUSE].items[3].control);
}

// Each case makes one press on one menu and gives the row before and after. Rows wrap at both
// ends: with eight rows, down from 7 gives 0 and up from 0 gives 7. Whether a player counts
// depends on the game state as well: player 2 in state 0 is ignored in a fight but moves the
// cursor in state 11. An ignored press must also be silent, hence the empty sound lists.
TEST_F(Menus, TheCursorTable) {
    struct Case {
        const char* name;
        s32 menu;
        s32 game_state;
        u32 p1_state, p2_state;
        s32 player, sw;
        s32 from, to;
        std::vector<u32> sounds;
    };
    const Case cases[] = {
        {"down on MEDRALT gives ARCADE", MENU_MODE_SELECT, 11, 0, 0, 0, SW_LDN, 7, 0, {1133}},
        {"up on ARCADE gives MEDRALT", MENU_MODE_SELECT, 11, 0, 0, 1, SW_LUP, 0, 7, {1133}},
        {"a down in the pause menu", MENU_PAUSE, GAME_STATE_FIGHT, 3, 3, 0, SW_LDN, 1, 2, {463}},
        {"a player not playing in a fight is ignored", MENU_PAUSE, GAME_STATE_FIGHT, 3, 0, 1, SW_LDN, 1, 1, {}},
        {"the quest's simulated player is ignored", MENU_PAUSE, GAME_STATE_FIGHT, 4, 3, 0, SW_LDN, 1, 1, {}},
        {"the same player on mode select moves it", MENU_OPTIONS, 11, 3, 0, 1, SW_LDN, 1, 2, {1133}},
        {"up on the mini-game pause wraps", MENU_MINIGAME_PAUSE, GAME_STATE_STRENGTH_TEST, 3, 3, 0, SW_LUP, 0, 1,
         {463}},
        {"another switch does nothing", MENU_MEDRALT, 11, 3, 3, 0, SW_RDN, 3, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu_init();
        g_sounds.clear();
        game_state = c.game_state;
        p1_state = c.p1_state;
        p2_state = c.p2_state;
        push_menu(c.menu);
        // Has to follow push_menu, which sets the cursor back to row 0.
        main_menu_tbl[c.menu].cursor_row = c.from;
        clear_pads();
        press(c.player, c.sw);
        run_common_menu_ctrl();
        EXPECT_EQ(main_menu_tbl[c.menu].cursor_row, c.to);
        EXPECT_EQ(g_sounds, c.sounds);
    }
}

// The row ends at 3, where it began, so it alone could not tell two moves from none; the two
// sounds prove that both ran.
TEST_F(Menus, DownAndUpInOneFrameBothRunAndThePauseMenusHoldTheGame) {
    game_state = GAME_STATE_FIGHT;
    push_menu(MENU_PAUSE);
    main_menu_tbl[MENU_PAUSE].cursor_row = 3;
    press(0, SW_LDN);
    press(1, SW_LUP);
    run_common_menu_ctrl();
    EXPECT_EQ(main_menu_tbl[MENU_PAUSE].cursor_row, 3) << "down wraps to 0, up back to 3";
    EXPECT_EQ(g_sounds, (std::vector<u32>{463, 463}));
    EXPECT_EQ(sounds_muted, 1u);
    EXPECT_EQ(pause_procs, 1u);
    // Mode select does not pause.
    pop_menu();
    // Clears the mute left by the pause menu, so the zero checked below shows that the mode select
    // menu does not mute again.
    unmute_all_game_sounds();
    push_menu(MENU_MODE_SELECT);
    clear_pads();
    run_common_menu_ctrl();
    EXPECT_EQ(sounds_muted, 0u);
    EXPECT_EQ(pause_procs, 0u);
}

TEST_F(Menus, TheStackHoldsNineAndTheTenthIsReported) {
    for (s32 i = 0; i < 9; ++i) {
        // The ids repeat after five, so the ninth push is 8 % 5 = 3. The refused tenth uses a
        // different id, which lets the active id show that the top was not replaced.
        EXPECT_EQ(push_menu(i % MENU_COUNT), 1) << i;
        EXPECT_EQ(get_active_menu_id(), i % MENU_COUNT);
    }
    EXPECT_TRUE(g_errors.empty());
    EXPECT_EQ(push_menu(MENU_OPTIONS), 0);
    EXPECT_EQ(menu_stack_ptr, 9);
    EXPECT_EQ(get_active_menu_id(), 8 % MENU_COUNT) << "the ninth stays active";
    EXPECT_EQ(g_errors, std::vector<std::string>{"Menu Stack overflow! Too many nested menu's!"});
    EXPECT_EQ(menu_stack[9], -1);
    // Back down: the freed entries become -1, the last pop ends the menus and the pause.
    pause_procs = 1;
    for (s32 i = 8; i > 0; --i) {
        EXPECT_EQ(pop_menu(), 1);
        EXPECT_EQ(menu_stack[i], -1);
        EXPECT_EQ(menu_on, 1u);
        EXPECT_EQ(pause_procs, 1u) << "only the last pop resumes";
    }
    EXPECT_EQ(pop_menu(), 1);
    EXPECT_EQ(menu_on, 0u);
    EXPECT_EQ(pause_procs, 0u);
    EXPECT_EQ(get_active_menu_id(), -1);
    // Popping an empty stack.
    menu_on = pause_procs = 1;
    EXPECT_EQ(pop_menu(), 0);
    EXPECT_EQ(menu_stack_ptr, 0);
    EXPECT_EQ(menu_on, 0u);
    EXPECT_EQ(pause_procs, 0u);
}

TEST_F(Menus, APushStartsAtTheTopRowAndEnablesSelecting) {
    main_menu_tbl[MENU_OPTIONS].cursor_row = 3;
    menu_selection_off();
    EXPECT_EQ(push_menu(MENU_OPTIONS), 1);
    EXPECT_EQ(menu_on, 1u);
    EXPECT_EQ(main_menu_tbl[MENU_OPTIONS].cursor_row, 0);
    EXPECT_EQ(f_disable_menu_selecting, 0u);
    // Turned off a second time to check that a pop enables selecting too, not just a push.
    menu_selection_off();
    pop_menu();
    EXPECT_EQ(f_disable_menu_selecting, 0u);
    menu_on = 1;
    menu_init();
    EXPECT_EQ(menu_on, 0u) << "an empty stack holds no menu";
    for (s32 entry : menu_stack) EXPECT_EQ(entry, -1);
}

TEST_F(Menus, WithSelectingDisabledNeitherTheCursorNorTheRowTestsReact) {
    game_state = 11;
    push_menu(MENU_MODE_SELECT);
    main_menu_tbl[MENU_MODE_SELECT].cursor_row = 2;
    menu_selection_off();
    for (s32 sw : {SW_LDN, SW_LUP, SW_RDN, SW_START, SW_RLT}) press(0, sw);
    run_common_menu_ctrl();
    EXPECT_EQ(main_menu_tbl[MENU_MODE_SELECT].cursor_row, 2);
    EXPECT_EQ(ck_modeselect_button(), 0);
    EXPECT_EQ(ck_pad_back(), 0);
    EXPECT_EQ(f_back_button_pressed, 0u);
    EXPECT_TRUE(g_sounds.empty());
    menu_selection_on();
    // The pads were not cleared, so the presses ignored above are still pending and count as soon
    // as selecting is enabled.
    EXPECT_EQ(ck_modeselect_button(), 1);
    EXPECT_EQ(ck_pad_back(), 1);
}

TEST_F(Menus, TheRowTestsTable) {
    struct Case {
        const char* name;
        u32 p1_state, p2_state;
        s32 player, sw;
        s32 select, back;
        // Expected menu_pad. It is reset to 0 before each case, so 0 means either player 1 or not
        // written, and only the cases expecting 1 prove that it was stored.
        u32 pad;
        u32 p1_after, p2_after;
    };
    const Case cases[] = {
        {"A of player 1", 3, 3, 0, SW_RDN, 1, 0, 0, 3, 3},
        {"START of player 2", 3, 3, 1, SW_START, 1, 0, 1, 3, 3},
        {"a player not playing who selects starts playing", 0, 0, 1, SW_RDN, 1, 0, 1, 0, 2},
        {"the quest's simulated player cannot select", 3, 4, 1, SW_RDN, 0, 0, 0, 3, 4},
        {"B of player 2 backs out", 3, 3, 1, SW_RLT, 0, 1, 1, 3, 3},
        {"another button is neither", 3, 3, 0, SW_RRT, 0, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_pads();
        menu_pad = f_back_button_pressed = 0;
        p1_state = c.p1_state;
        p2_state = c.p2_state;
        press(c.player, c.sw);
        // Both tests run on the same press, so each case also checks that a select button is not
        // taken for back, and the reverse.
        EXPECT_EQ(ck_modeselect_button(), c.select);
        EXPECT_EQ(ck_pad_back(), c.back);
        EXPECT_EQ(f_back_button_pressed, u32(c.back));
        EXPECT_EQ(menu_pad, c.pad);
        EXPECT_EQ(p1_state, c.p1_after);
        EXPECT_EQ(p2_state, c.p2_after);
    }
}

TEST_F(Menus, OnlyTheActiveMenusCursorRowIsControlledAndDrawnSelected) {
    main_menu_tbl[MENU_MODE_SELECT].items = recording_rows;
    main_menu_tbl[MENU_OPTIONS].items = recording_rows;
    game_state = 11;
    push_menu(MENU_MODE_SELECT);
    main_menu_tbl[MENU_MODE_SELECT].cursor_row = 1;
    push_menu(MENU_OPTIONS);
    main_menu_tbl[MENU_OPTIONS].cursor_row = 2;
    menu_ctrl_handler();
    EXPECT_EQ(g_controlled, std::vector<s32>{2});

    // This menu's own cursor is on row 1, yet no row may be drawn selected because another menu is
    // on top of the stack.
    display_menu(MENU_MODE_SELECT);
    ASSERT_EQ(g_drawn.size(), 3u);
    for (const row_call& d : g_drawn) EXPECT_EQ(d.selected, 0) << "not the active menu";
    g_drawn.clear();
    menu_display_handler();
    ASSERT_EQ(g_drawn.size(), 3u);
    for (s32 i = 0; i < 3; ++i) {
        EXPECT_EQ(g_drawn[size_t(i)].row, i);
        EXPECT_EQ(g_drawn[size_t(i)].x, 22);
        // Rows go down the screen as y falls: 335, 298 and 261 with a spacing of 37.
        EXPECT_EQ(g_drawn[size_t(i)].y, 335 - 37 * i);
        EXPECT_EQ(g_drawn[size_t(i)].selected, i == 2 ? 1 : 0);
    }
    EXPECT_EQ(main_menu_tbl[MENU_OPTIONS].row_drawn, 2);
}

TEST_F(Menus, ContinueClosesThePauseOnThePausingPlayersStartOrA) {
    for (s32 sw : {SW_START, SW_RDN}) {
        game_state = GAME_STATE_FIGHT;
        // Pads count from 0, so player 2 holds the pause, and player 1's press below must leave
        // the menu open.
        pause_pad = 1;
        init_pause_menu();
        push_menu(MENU_PAUSE);
        // Closing the menu leaves 30 here, so without this the second round would start with the
        // first round's delay.
        menu_delay = 0;
        clear_pads();
        press(0, sw);
        menu_ctrl_handler();
        EXPECT_EQ(menu_on, 1u) << "the other player's press";
        press(1, sw);
        menu_ctrl_handler();
        EXPECT_EQ(menu_on, 0u);
        EXPECT_EQ(pause_procs, 0u);
        EXPECT_EQ(menu_delay, 30);
        EXPECT_EQ(check_switch_edge(1, sw), 0) << "the press is eaten";
    }
    // The fixture does not reset this one, so it is cleared for the tests that follow.
    menu_delay = 0;
}

// The texts a row makes for one frame go after its control has run.
class MenuTexts : public Flat2D {};

s32 g_menu_texts = 0, g_other_texts = 0;
s32 count_texts(qxhdr* obj, u32) {
    (reinterpret_cast<string_obj*>(obj)->oid == OID_MENU_TEXT ? g_menu_texts : g_other_texts)++;
    return 0;
}
void count_all_texts() {
    // Starting from zero makes each call a fresh count of the list, not a running total.
    g_menu_texts = g_other_texts = 0;
    apply_to_qxlist(count_texts, &string_obj_list);
}
// -1 means the control has not run, which keeps that apart from a control that ran and saw no
// texts.
s32 g_seen_by_control = -1;
void counting_control(s32) {
    // Counts from inside the row's control, the one point where the test can look before
    // menu_ctrl_handler deletes the frame's texts.
    count_all_texts();
    g_seen_by_control = g_menu_texts;
}
const menu_item counting_rows[] = {
    {"ONE", record_display, counting_control},
    {nullptr, nullptr, nullptr},
};

TEST_F(MenuTexts, TheFramesTextsAreDeletedAfterTheRowsControl) {
    load_font(8);
    // Saved and restored by hand, because this test does not use the Menus fixture, whose TearDown
    // does it for the others.
    const menu_item* kept = main_menu_tbl[MENU_OPTIONS].items;
    main_menu_tbl[MENU_OPTIONS].items = counting_rows;
    menu_init();
    push_menu(MENU_OPTIONS);
    ASSERT_NE(string_left_xy(OID_MENU_TEXT, 8, "GAME OPTIONS", 40, 300), nullptr);
    // A text with another object id, to show that the deletion picks texts by id and does not
    // empty the whole list.
    ASSERT_NE(string_left_xy(0x2035, 8, "KEPT", 40, 200), nullptr);
    menu_ctrl_handler();
    EXPECT_EQ(g_seen_by_control, 1) << "the control still sees them";
    count_all_texts();
    EXPECT_EQ(g_menu_texts, 0);
    EXPECT_EQ(g_other_texts, 1);
    main_menu_tbl[MENU_OPTIONS].items = kept;
    menu_init();
}

} // namespace
