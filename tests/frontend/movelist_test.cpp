/*
 * Checks the move list screen by calling its steps directly on a record that each test owns, then
 * reading back the text and picture objects they leave. The code under test finds that record
 * through the global movelist_pdata, so the fixture points it at fresh data before a test and
 * clears it afterwards. Tests fill lists first, build the screen with show() where they look at
 * it, then move the highlight or switch lists and compare heights, counter text and hidden flags.
 * Reported errors are collected through a hook in g_errors, so refused input can be counted.
 */
#include "frontend/movelist.h"

#include "content/disc_builder.h"
#include "content/manifest.h"
#include "frontend/text.h"
#include "kernel/switch.h"
#include "tests/render/Flat2DFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const content::bytes& movelist_art_bytes() {
    // Built on the first call and kept for the later tests; stays empty if no manifest member has
    // the name.
    static const content::bytes bytes = [] {
        for (const content::manifest_container& c : content::disc_manifest())
            for (const content::manifest_member& m : c.members)
                if (m.name == "movelist_art.sec") return content::build_member(m);
        return content::bytes{};
    }();
    return bytes;
}

std::vector<std::string> g_errors;

// The screen's steps over a record of their own, outside any process, with the move-list art in
// slot 16 and the game art in slot 0.
class MoveListScreen : public Flat2D {
  protected:
    // The pad map has to be filled before any move is added, because add_move_desc rewrites the
    // button text through it.
    void SetUp() override {
        Flat2D::SetUp();
        ASSERT_TRUE(load_section_bytes(16, movelist_art_bytes()));
        for (s32 font : {0, 7, 8, 9}) load_font(font);
        data_ = std::make_unique<movelist_data>();
        for (s32 n = 0; n < NUM_SWITCHES; ++n) data_->pad_map[n] = default_pad_table[n];
        movelist_pdata = data_.get();
        g_errors.clear();
        debug_error_set_test_hook([](const char* text) { g_errors.push_back(text); });
    }
    // The global pointer is cleared here, before data_ is freed along with the fixture.
    void TearDown() override {
        debug_error_set_test_hook(nullptr);
        movelist_pdata = nullptr;
        unload_section(16);
        Flat2D::TearDown();
    }
    // Names count from 1, so index 0 is "Move 1". Each name is a temporary string that dies after
    // the call, so the list has to hold its own copy.
    void add_moves(s32 list, s32 n) {
        for (s32 i = 0; i < n; ++i) add_move_desc(list, ("Move " + std::to_string(i + 1)).c_str(), "B");
    }
    // Builds the screen on the active list 0.
    void show() {
        // The steps run in this order. A failed ASSERT leaves only show(), not the test that
        // called it.
        ASSERT_EQ(init_common_movelist_items(), 1);
        ASSERT_EQ(init_style_movelists(), 1);
        ASSERT_EQ(show_move_names(), 1);
    }
    // str and pic cast without checking the kind of object, so the caller must pick the one that
    // fits the item.
    static string_obj* str(const qxitem& item) { return reinterpret_cast<string_obj*>(qxitem_get(&item)); }
    static screen_obj* pic(const qxitem& item) { return reinterpret_cast<screen_obj*>(qxitem_get(&item)); }
    std::string counter() const { return str(data_->counter)->string.text; }
    bool shown(const qxitem& arrow) const { return !(str(arrow)->flags & STRING_OBJ_HIDDEN); }
    // The shown name text at height y, or "".
    std::string name_at(s32 y) const {
        // Searches by height rather than by slot index, so a test need not know which slot holds
        // which line. Hidden or absent names count as no text.
        for (const movelist_slot& s : data_->slots) {
            const string_obj* o = str(s.name);
            if (o && !(o->flags & STRING_OBJ_HIDDEN) && s32(o->y) == y) return o->string.text;
        }
        return "";
    }
    std::unique_ptr<movelist_data> data_;
};

TEST_F(MoveListScreen, ThreeMovesCountFromOneToThreeAndRefuseToLeaveTheList) {
    add_moves(0, 3);
    show();
    EXPECT_EQ(name_at(343), "Move 1");
    EXPECT_EQ(name_at(294), "Move 2");
    EXPECT_EQ(name_at(245), "Move 3");
    // Lines lie 49 apart from 343 down, so the fourth would be at 343 - 3 * 49 = 196.
    EXPECT_EQ(name_at(196), "") << "three lines only";
    EXPECT_EQ(counter(), "1/3");
    EXPECT_FALSE(shown(data_->arrows[0])) << "no up arrow on the first";
    EXPECT_TRUE(shown(data_->arrows[1]));
    // The call still returns 1 when the move is refused; only the unchanged index and counter show
    // it.
    EXPECT_EQ(change_active_move(-1), 1);
    EXPECT_EQ(data_->lists[0].current, 0) << "up is refused on the first";
    EXPECT_EQ(counter(), "1/3");
    for (const char* want : {"2/3", "3/3"}) {
        change_active_move(1);
        EXPECT_EQ(counter(), want);
    }
    EXPECT_EQ(pic(data_->bar)->y, 321 - 2 * 49) << "the bar on the third line";
    change_active_move(1);
    EXPECT_EQ(data_->lists[0].current, 2) << "down is refused on the last";
    EXPECT_EQ(counter(), "3/3");
    EXPECT_TRUE(shown(data_->arrows[0]));
    EXPECT_FALSE(shown(data_->arrows[1])) << "no down arrow on the last";
}

TEST_F(MoveListScreen, ScrollingThroughTwelveKeepsTheHighlightOnTheBottomLine) {
    add_moves(0, 12);
    show();
    for (s32 i = 1; i < 12; ++i) {
        ASSERT_EQ(change_active_move(1), 1);
        const s32 line = std::min(i, 4);
        EXPECT_EQ(pic(data_->bar)->y, 321 - 49 * line) << "move " << i + 1;
        EXPECT_EQ(name_at(343 - 49 * line), "Move " + std::to_string(i + 1)) << "move " << i + 1;
        // The window: five lines, the newest at the bottom.
        EXPECT_EQ(name_at(343), "Move " + std::to_string(std::max(i - 3, 1)));
    }
    EXPECT_EQ(counter(), "12/12");
    // Back up: the window scrolls once the highlight reaches the top line.
    for (s32 i = 10; i >= 0; --i) change_active_move(-1);
    EXPECT_EQ(name_at(343), "Move 1");
    EXPECT_EQ(name_at(147), "Move 5");
    EXPECT_EQ(pic(data_->bar)->y, 321);
}

TEST_F(MoveListScreen, SwitchingListsKeepsEachListsPlaceAndShowsItsTitle) {
    add_moves(0, 7);
    add_moves(3, 2);
    show();
    // Six steps put list 0 on its seventh move, a scrolled position that must survive the visit to
    // list 3.
    for (s32 i = 0; i < 6; ++i) change_active_move(1);
    ASSERT_EQ(switch_active_movelist(-1), 1); // 0 -> 3, the common moves
    EXPECT_EQ(data_->active_list, 3);
    EXPECT_EQ(counter(), "1/2");
    EXPECT_EQ(name_at(196), "") << "the longer list's lines are gone";
    ASSERT_NE(pic(data_->lists[3].title), nullptr);
    EXPECT_FALSE(pic(data_->lists[3].title)->flags & SCREEN_OBJ_HIDDEN);
    EXPECT_EQ(str(data_->arrows[2])->x, 516.0f - 223.0f) << "the left arrow beside the title";
    ASSERT_EQ(switch_active_movelist(1), 1);
    EXPECT_EQ(counter(), "7/7");
    EXPECT_EQ(name_at(147), "Move 7");
    EXPECT_EQ(pic(data_->bar)->y, 321 - 4 * 49);
    EXPECT_TRUE(pic(data_->lists[3].title)->flags & SCREEN_OBJ_HIDDEN);
}

TEST_F(MoveListScreen, AMoveTakesItsSecondLineAfterALineFeed) {
    add_move_desc(1, "Rising Kick\n(launches the foe)", "uA");
    add_move_desc(1, "Low Kick", "dA");
    const movelist_list& l = data_->lists[1];
    ASSERT_EQ(l.count, 2);
    EXPECT_STREQ(l.moves[0].name, "Rising Kick");
    EXPECT_STREQ(l.moves[0].second_line, "(launches the foe)");
    // A move without a line feed gets a single space as its second line, not an empty string.
    EXPECT_STREQ(l.moves[1].second_line, " ");
}

// Mend: the list holds 35 moves; the script's further moves are left out with a report.
TEST_F(MoveListScreen, AListTakesThirtyFiveMovesAndReportsTheRest) {
    add_moves(2, 37);
    EXPECT_EQ(data_->lists[2].count, MOVELIST_MAX_MOVES);
    EXPECT_STREQ(data_->lists[2].moves[34].name, "Move 35");
    // One report for each move left out, 36 and 37; the two bad list numbers below add one each,
    // making four.
    ASSERT_EQ(g_errors.size(), 2u);
    EXPECT_NE(g_errors[0].find("Move 36"), std::string::npos) << g_errors[0];
    add_move_desc(4, "Nowhere", "B");
    add_move_desc(-1, "Nowhere", "B");
    EXPECT_EQ(g_errors.size(), 4u) << "a list outside 0..3 is reported";
}

// Mirroring exchanges "/" and ":", while the swapped map exchanges B and X; the last case applies
// both, turning "/B:X" into ":X/B".
TEST_F(MoveListScreen, ButtonsAreRewrittenThroughThePlayersMapAndSide) {
    struct Case {
        const char* name;
        s32 mirrored;
        bool swap_b_and_x; // the B function on the X button and the reverse
        const char* want;
    } cases[] = {
        {"default map", 0, false, "/B:X"},
        {"on the right", 1, false, ":B/X"},
        {"remapped", 0, true, "/X:B"},
        {"remapped on the right", 1, true, ":X/B"},
    };
    for (const Case& c : cases) {
        *data_ = {};
        for (s32 n = 0; n < NUM_SWITCHES; ++n) data_->pad_map[n] = default_pad_table[n];
        if (c.swap_b_and_x) std::swap(data_->pad_map[SW_RLT].mask, data_->pad_map[SW_RRT].mask);
        data_->mirrored = c.mirrored;
        // Both moves' buttons are one text of the script: each is rewritten once.
        const char shared[] = "/B:X";
        // Were the shared text rewritten in place, the second move would be converted twice: on
        // the right, ":B/X" would turn back into "/B:X".
        add_move_desc(0, "Stepping Strike", shared);
        add_move_desc(0, "Stepping Strike Again", shared);
        EXPECT_STREQ(data_->lists[0].moves[0].buttons, c.want) << c.name;
        EXPECT_STREQ(data_->lists[0].moves[1].buttons, c.want) << c.name;
        EXPECT_STREQ(shared, "/B:X") << "the script's text stays";
    }
}

TEST_F(MoveListScreen, AMissingPictureEndsTheScreen) {
    // Takes away the art that SetUp loaded, so the first building step has to report failure by
    // returning 0.
    unload_section(16);
    EXPECT_EQ(init_common_movelist_items(), 0);
}

} // namespace
