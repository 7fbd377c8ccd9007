// The text tables and text routines: the tables' shape and their rules across languages, the
// lookups' answers out of range, word wrap on the disc's real font widths into the message list,
// the button-glyph rewrite and the accept and back actions.
#include "frontend/text.h"

#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "platform/os/OSSettings.h"
#include "tests/render/Flat2DFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// Gives tables with different row types one shape, so that one loop can walk them all. The lambdas
// below capture nothing and so turn into plain function pointers.
struct table_view {
    const char* name;
    s32 rows;
    s32 columns;
    const char* (*text)(s32 row, s32 column);
};

const table_view kTables[] = {
    {"zol_string_table", 181, 6, [](s32 r, s32 c) { return zol_string_table[r].text[c]; }},
    {"wox_general_text", 64, 5, [](s32 r, s32 c) { return wox_general_text[r].text[c]; }},
    {"gc_mc_msg_text", 113, 5, [](s32 r, s32 c) { return gc_mc_msg_text[r].text[c]; }},
    {"oxu_string_table", 15, 6, [](s32 r, s32 c) { return oxu_string_table[r].text[c]; }},
};

// Lists the printf conversions of a text in order, with a space after each: "TIME:
// %02.2d:%02.2d:%02.2d" gives "%02.2d %02.2d %02.2d ". Equal lists mean that two translations take
// the same arguments in the same order. "%%" is listed as well.
std::string conversions(const std::string& s) {
    static const std::regex conversion("%[-+ #0-9.]*[a-zA-Z%]");
    std::string out;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), conversion); it != std::sregex_iterator(); ++it)
        out += it->str() + ' ';
    return out;
}

// Keeps just the three characters that stand for buttons in the texts, in order: "Retry =,  Format
// {." gives "={". A translation may word things differently but must show the same buttons in the
// same order.
std::string glyphs(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c == '+' || c == '=' || c == '{') out += c;
    return out;
}

class Language : public ::testing::Test {
  protected:
    void TearDown() override {
        OSSettingsSetLanguage(OS_LANG_ENGLISH);
        initialize_language_settings();
    }
    // Sets the language on the console's side first, then has the game take it over; with the
    // calls the other way round the game would still hold the previous language.
    static void console(u8 language) {
        OSSettingsSetLanguage(language);
        initialize_language_settings();
    }
};

TEST(TextTables, ShapeAndTheRulesOfEveryTranslation) {
    EXPECT_EQ(zol_string_tbl_size, 181);
    EXPECT_EQ(oxu_string_table_size, 15);
    EXPECT_EQ(text_table_info[0].rows, gc_mc_msg_text);
    EXPECT_EQ(text_table_info[0].row_count, 113);
    EXPECT_EQ(text_table_info[1].rows, wox_general_text);
    EXPECT_EQ(text_table_info[1].row_count, 64);
    for (const table_view& t : kTables) {
        s32 same_as_english = 0;
        for (s32 r = 0; r < t.rows; ++r) {
            const std::string english = t.text(r, 0);
            for (s32 c = 0; c < t.columns; ++c) {
                const char* text = t.text(r, c);
                ASSERT_NE(text, nullptr) << t.name << " " << r << " " << c;
                // Read as unsigned char, because accented letters lie above 127: 0xED as a signed
                // char would be -19 and fail the test for 32 or more. 10 is the line feed, the one
                // control character allowed.
                for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
                    EXPECT_TRUE(*p >= 32 || *p == 10) << t.name << " " << r << " " << c;
                EXPECT_EQ(conversions(text), conversions(english)) << t.name << " " << r << " " << c;
                EXPECT_EQ(glyphs(text), glyphs(english)) << t.name << " " << r << " " << c;
            }
            // In the tables with six columns the last is a spare copy of the English. Row 146 of
            // the 181-row table is the one exception, and its two texts are checked by hand after
            // the loop.
            if (t.columns == 6 && !(t.rows == 181 && r == 146)) {
                EXPECT_STREQ(t.text(r, 5), t.text(r, 0)) << t.name << " spare " << r;
            }
            // Counts the rows whose column 1 equals the English; the bool adds 0 or 1. Fewer than
            // a fifth may match: 36 of 181 pass, as 36 * 5 = 180, and 37 do not. With 15 rows the
            // limit is 2.
            same_as_english += english == t.text(r, 1);
        }
        // Translations, not copies: only names, blanks and glyph rows stay alike.
        EXPECT_LT(same_as_english * 5, t.rows) << t.name;
    }
    EXPECT_STREQ(zol_string_table[146].text[0], "BE LOST !");
    EXPECT_STREQ(zol_string_table[146].text[5], "BE LOST");
}

TEST(TextTables, EnglishRowsAsTheGameGivesThem) {
    struct row {
        const char* table;
        s32 id;
        const char* english;
    };
    const row rows[] = {
        {"zol_string_table", 0, " "},
        {"zol_string_table", 44, "TIME: %02.2d:%02.2d:%02.2d"},
        {"zol_string_table", 46, "VEZHRAK ENDING"},
        {"zol_string_table", 66, "TA' VOSH NEMBU ENDING"},
        {"zol_string_table", 69, "WEDRIX ENDING"},
        {"zol_string_table", 159, "A PICTURE WILL BE DISPLATED FOR 5 SECONDS. IF THE PICTURE IS"},
        {"zol_string_table", 180, "%d Hz mode."},
        {"wox_general_text", 22, "PRESS     TO CREATE"},
        {"wox_general_text", 29, " BLOCK AND"},
        {"wox_general_text", 39, "MEMORY UNIT 4B"},
        {"wox_general_text", 60, ""},
        {"wox_general_text", 63, "ZRVX information"},
        {"gc_mc_msg_text", 5, "Unable to locate profile for "},
        {"gc_mc_msg_text", 65, "Retry =,  Format {."},
        {"gc_mc_msg_text", 81, ""},
        {"gc_mc_msg_text", 112, "saving"},
        {"oxu_string_table", 0, "MISSION %d/%d"},
        {"oxu_string_table", 9, "GOLD"},
    };
    for (const row& r : rows)
        for (const table_view& t : kTables) {
            // A sample finds its table by name, so a new one must spell it as in kTables; a name
            // that matches no table compares nothing.
            if (!std::strcmp(t.name, r.table)) {
                EXPECT_STREQ(t.text(r.id, 0), r.english) << r.table << " " << r.id;
            }
        }
    // The rows the game withholds are our own texts; the empty row stays empty in every language.
    EXPECT_GT(std::strlen(zol_string_table[142].text[0]), 2u);
    EXPECT_GT(std::strlen(wox_general_text[40].text[0]), 2u);
    for (s32 c = 0; c < 5; ++c) EXPECT_STREQ(wox_general_text[60].text[c], "") << c;
}

TEST_F(Language, LookupsOutOfRangeGiveASpace) {
    console(OS_LANG_ENGLISH);
    struct lookup {
        const char* what;
        const char* got;
        const char* expected;
    };
    // The lookups run while this array is filled, so the language has to be set before it. In
    // wox_find_text the second argument picks the table, 0 with 113 rows or 1 with 64, which is
    // why row 64 fails in table 1 and row 112 still answers in table 0.
    const lookup cases[] = {
        {"get_string 181", get_string(181), " "},
        {"get_string -1", get_string(-1), " "},
        {"get_string 180", get_string(180), "%d Hz mode."},
        {"oxu_get_string 15", oxu_get_string(15), " "},
        {"oxu_get_string 14", oxu_get_string(14), oxu_string_table[14].text[0]},
        {"get_string_ext null", get_string_ext(nullptr, 5, 0), " "},
        {"get_string_ext 9 of 9", get_string_ext(zol_string_table, 9, 9), " "},
        {"wox_find_text 64 1", wox_find_text(64, 1), " "},
        {"wox_find_text 63 1", wox_find_text(63, 1), "ZRVX information"},
        {"wox_find_text 113 0", wox_find_text(113, 0), " "},
        {"wox_find_text 112 0", wox_find_text(112, 0), "saving"},
        {"wox_find_text 0 2", wox_find_text(0, 2), " "},
        {"wox_find_text 0 -1", wox_find_text(0, -1), " "},
        {"wox_find_text -1 1", wox_find_text(-1, 1), " "},
    };
    for (const lookup& c : cases) EXPECT_STREQ(c.got, c.expected) << c.what;
}

TEST_F(Language, TheConsoleLanguagePicksTheColumn) {
    console(OS_LANG_SPANISH);
    EXPECT_EQ(get_language_index(), 1);
    EXPECT_STREQ(get_string(178), "s\xED");
    EXPECT_STREQ(wox_find_text(17, 1), "S\xCD");
    EXPECT_STREQ(oxu_get_string(9), "ORO");
    EXPECT_STREQ(wox_find_text(106, 0), "Ranura A");
    EXPECT_STREQ(get_string(181), " ") << "the fallback is row 0 in English";
    console(OS_LANG_GERMAN);
    EXPECT_STREQ(get_string(179), "nein");
    console(OS_LANG_DUTCH);
    EXPECT_EQ(get_language_index(), 0);
    EXPECT_STREQ(get_string(180), "%d Hz mode.");
    // A language index the tables do not have (a damaged setting) reads no column.
    language_setting = 7;
    // Index 7 is past the last column of the five-column and the six-column tables alike, so the
    // lookups must check the column as well as the row before reading.
    EXPECT_STREQ(get_string(3), " ");
    EXPECT_STREQ(wox_find_text(17, 1), " ");
}

// Word wrap in font 8 with its real glyph widths, into the message list.
class WordWrap : public Flat2D {
  protected:
    // The base class comes first, then the font, since w() reads its metrics. A failed ASSERT in
    // SetUp skips the test body, so no width is measured without the font.
    void SetUp() override {
        Flat2D::SetUp();
        load_font(8);
        ASSERT_TRUE(is_font_loaded(8));
        msg_obj_list = nullptr;
    }
    static s32 w(const char* text) { return pfxfont_get_width(&font_journey.metrics, text); }
    struct line {
        std::string text;
        f32 x, y;
    };
    // Reads the message list back in order. The vtbl check confirms that the cast to string_obj
    // was right, and the oid check that the id passed to string_to_paragraph reached the line.
    static std::vector<line> lines() {
        std::vector<line> out;
        for (qxptr* n = first_qxptr(&msg_obj_list); n; n = next_qxptr(n)) {
            const string_obj* s = reinterpret_cast<const string_obj*>(n->object);
            EXPECT_EQ(s->header.vtbl, &vtbl_qxpdata_string_obj);
            EXPECT_EQ(s->oid, 0x9002u);
            out.push_back({s->string.text, s->x, s->y});
        }
        return out;
    }
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const line& l : lines()) out.push_back(l.text);
        return out;
    }
    static std::vector<std::string> wrap(const char* text, s32 width) {
        clear_msg_list();
        const s32 made = string_to_paragraph(text, 8, 100, 300, width, 0, 0x9002);
        std::vector<std::string> out = texts();
        EXPECT_EQ(made, s32(out.size())) << text;
        return out;
    }
};

TEST_F(WordWrap, BreaksAtSpacesLineFeedsAndTheWidth) {
    using lines_t = std::vector<std::string>;
    // An empty text makes no line at all, whereas two line feeds in a row make an empty line of
    // their own: AB, nothing, CD.
    EXPECT_EQ(wrap("", 200), lines_t{});
    EXPECT_EQ(wrap("AB\nCD", 400), (lines_t{"AB", "CD"}));
    EXPECT_EQ(wrap("AB\n\nCD", 400), (lines_t{"AB", "", "CD"}));
    EXPECT_EQ(wrap("A  B", 400), (lines_t{"A  B"}));
    // Two spaces in a row: the second is a piece of one space, kept at the end of the line.
    EXPECT_EQ(wrap("AAA  BBB", w("AAA ") + 1), (lines_t{"AAA ", "BBB"}));
    // A piece ending exactly at the width breaks before a following space...
    const s32 exact = w("MOVE FAST");
    // MOVE FAST fills the width to the pixel and a space follows, so FAST goes down a line, where
    // it fits together with NOW.
    EXPECT_EQ(wrap("MOVE FAST NOW", exact), (lines_t{"MOVE", "FAST NOW"}));
    // ... but not at the end of the text, nor before a line feed.
    EXPECT_EQ(wrap("MOVE FAST", exact), (lines_t{"MOVE FAST"}));
    EXPECT_EQ(wrap("MOVE FAST\nGO", exact), (lines_t{"MOVE FAST", "GO"}));
    // A piece before a line feed counts as wide as the widest line of the rest.
    EXPECT_EQ(wrap("MOVE FAST\nGO GO GO GO GO", exact), (lines_t{"MOVE", "FAST", "GO GO GO", "GO GO"}));
    EXPECT_EQ(wrap("Save canceled. Continue without saving?", w("Save canceled. Continue")),
              (lines_t{"Save canceled.", "Continue without", "saving?"}));
}

TEST_F(WordWrap, LinesStandLowerByTheLineHeightAndTheExtraSpacing) {
    clear_msg_list();
    ASSERT_EQ(string_to_paragraph("ONE TWO THREE", 8, 130, 320, w("THREE"), 3, 0x9002), 3);
    const std::vector<line> l = lines();
    // y counts upwards, so lines go down by subtraction. The extra 3 is added to the line height
    // once per line: the second stands at 320 - step, the third at 320 - 2 * step.
    const f32 step = f32(font_journey.metrics.line_height + 3);
    for (s32 i = 0; i < 3; ++i) {
        EXPECT_EQ(l[i].x, 130.0f);
        EXPECT_EQ(l[i].y, 320.0f - step * f32(i));
    }
    EXPECT_EQ(first_qxhdr(&string_obj_list), nullptr) << "the lines belong to the message list";
}

TEST_F(WordWrap, AWordWiderThanTheLineBreaksInsideItAndLosesNothing) {
    const std::string word = "FORMATTINGTHEMEMORYCARD";
    for (s32 width : {w("FORMAT"), w("F") - 1, 0}) {
        const std::vector<std::string> got = wrap(("A " + word + " B").c_str(), width);
        ASSERT_GE(got.size(), 3u) << width;
        std::string joined;
        for (const std::string& l : got) {
            EXPECT_FALSE(l.empty()) << width;
            // A line of one letter may be wider than the limit, since the layout must place at
            // least one letter to get on. From two letters up the width holds.
            if (l.size() > 1) {
                EXPECT_LE(w(l.c_str()), width) << l;
            }
            joined += l;
        }
        EXPECT_EQ(joined, "A" + word + "B") << width;
    }
}

TEST_F(WordWrap, OnlyTheFirst1023CharactersAreLaidOut) {
    std::string text;
    while (text.size() < 1200) text += "WORD ";
    // The text repeats WORD and a space every 5 characters, so index 1022 is the third letter of a
    // word (1022 = 5 * 204 + 2) and the last line must end in WOZ.
    text[1022] = 'Z'; // the last character laid out
    const std::vector<std::string> got = wrap(text.c_str(), 400);
    std::string joined;
    // Each break swallowed one space, so putting one back after every line rebuilds the text.
    for (const std::string& l : got) joined += l + " ";
    EXPECT_EQ(joined.substr(0, 1023), text.substr(0, 1023));
    EXPECT_EQ(got.back().back(), 'Z');
}

TEST_F(WordWrap, StopsWhenStringObjectsRunOutPartWay) {
    const char* text = "ONE TWO THREE FOUR FIVE SIX SEVEN EIGHT";
    const std::vector<std::string> all = wrap(text, w("THREE"));
    clear_msg_list();
    // Take list nodes until only a few remain: each line needs some to be made and moved.
    std::vector<qxptr*> taken;
    // The nodes taken out of the pool all point at this dummy header, which they do not own. It is
    // on the stack, so they are discarded before the test ends.
    qxhdr anchor{};
    while (free_qxptr_count() > 8) taken.push_back(get_qxptr_not_owns_qxhdr(&anchor));
    const s32 made = string_to_paragraph(text, 8, 100, 300, w("THREE"), 0, 0x9002);
    // Read the lines before the list is cleared. The taken nodes go back before the checks, so the
    // pool is restored whatever the checks find.
    const std::vector<std::string> got = texts();
    clear_msg_list();
    for (qxptr* n : taken) discard_qxptr(n);
    EXPECT_GT(made, 0);
    EXPECT_LT(made, s32(all.size()));
    EXPECT_EQ(s32(got.size()), made);
    EXPECT_EQ(got, std::vector<std::string>(all.begin(), all.begin() + made));
}

TEST(ButtonGlyphs, RewrittenThroughThePadMap) {
    pad_table map[NUM_SWITCHES];
    for (s32 n = 0; n < NUM_SWITCHES; ++n) map[n] = default_pad_table[n];
    auto rewrite = [&](const char* key, const char* text, s32 mirrored) {
        char buf[32];
        std::strncpy(buf, text, sizeof buf);
        rewrite_button_string(key, buf, mirrored, map);
        return std::string(buf);
    };
    EXPECT_EQ(rewrite(movelist_charmap, "ARlrYXAB/:.-", 0), "ARlrYXAB/:.-");
    // Mirrored: left and right on the control pad (switches 13 and 15) exchange.
    EXPECT_EQ(rewrite(movelist_charmap, "A/B:", 1), "A:B/");
    // A key holds one glyph per switch number: & stands at place 13 and @ at place 15, so
    // mirroring trades them, while + and = stay as they are.
    EXPECT_EQ(rewrite("+|[<}{+=.....&.@.", "&@+=", 1), "@&+=");
    // A remapped pad: X and B exchanged; "A" is found first at switch 0, which stays.
    std::swap(map[SW_RRT].mask, map[SW_RLT].mask);
    EXPECT_EQ(rewrite(movelist_charmap, "XB A", 0), "BX A");
    EXPECT_EQ(rewrite("+|[<}{+=.....&.@.", "+ = {", 0), "+ { =");
    // A damaged row (no bit, or two) leaves its glyph alone.
    map[SW_RLT].mask = 0;
    map[SW_RUP].mask = 0x30;
    EXPECT_EQ(rewrite(movelist_charmap, "BY", 0), "BY");
}

TEST(Actions, AcceptIsAOrStartAndBackIsB) {
    for (s32 n = 0; n < NUM_SWITCHES; ++n) pad1_array[n] = pad2_array[n] = default_pad_table[n];
    p1_state = p2_state = 3;
    pad_disabled[0] = pad_disabled[1] = 0;
    struct press {
        s32 sw;
        s32 accept, back, other;
    };
    const press cases[] = {
        {SW_RDN, 1, 0, 0}, {SW_START, 1, 0, 0}, {SW_RLT, 0, 1, 0}, {SW_RRT, 0, 0, 0}, {SW_RUP, 0, 0, 0},
    };
    for (const press& c : cases) {
        pad1_change = pad1_array[c.sw].mask;
        pad2_change = 0;
        EXPECT_EQ(check_switch_action(0, 0), c.accept) << c.sw;
        EXPECT_EQ(check_switch_action(0, 1), c.back) << c.sw;
        EXPECT_EQ(check_switch_action(0, 2), c.other) << c.sw;
        EXPECT_EQ(check_switch_action(1, 0) + check_switch_action(1, 1), 0) << "player 2 pressed nothing";
        // Eating the action hides the press from later readers in the frame.
        eat_switch_action(0, c.back ? 1 : 0);
        EXPECT_EQ(check_switch_action(0, 0) + check_switch_action(0, 1), 0) << c.sw;
    }
    // START and B go down together. Eating action 2 must take neither, and eating back must take B
    // alone; had it cleared all presses, accept would read 0.
    pad1_change = pad1_array[SW_START].mask | pad1_array[SW_RLT].mask;
    eat_switch_action(0, 2);
    eat_switch_action(0, 1);
    EXPECT_EQ(check_switch_action(0, 1), 0);
    EXPECT_EQ(check_switch_action(0, 0), 1) << "eating back leaves START";
    pad1_change = pad1_current = pad1_prev = 0;
}

} // namespace
