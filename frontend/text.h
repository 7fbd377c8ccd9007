#pragma once
// The game's texts: tables of one row per text and one column per language (0 English,
// 1 Spanish, 2 German, 3 French, 4 Italian) looked up in the language the console is set to,
// word wrap into text objects of the memory-card message list, button glyphs rewritten through
// a player's pad map, and the front end's accept and back actions. Texts are Latin-1.
//
// The four tables are generated from frontend/text_tables/*.txt.
#include "platform/os/OSTypes.h"

struct pad_table;
struct pfxfont_metrics;
struct string_obj;

// Six columns: the five languages and a spare English column that no lookup selects.
struct lang_string_row {
    const char* text[6];
};
// Five columns, one per language.
struct text_table_row {
    const char* text[5];
};
struct text_table_entry {
    const text_table_row* rows;
    s32 row_count;
};

// The general texts; row 0 is a single space, the fallback of every lookup.
extern const lang_string_row zol_string_table[181];
extern const s32 zol_string_tbl_size;
// Text table 1, the general menu words.
extern const text_table_row wox_general_text[64];
// Text table 0, the memory-card messages.
extern const text_table_row gc_mc_msg_text[113];
// Entry 0 gc_mc_msg_text, entry 1 wox_general_text.
extern const text_table_entry text_table_info[2];
// The quest-mission and coin texts.
extern const lang_string_row oxu_string_table[15];
extern const s32 oxu_string_table_size;

// string_to_paragraph's copy of its text: at most 1023 characters and the terminator.
inline constexpr s32 TEXT_BUFFER_SIZE = 1024;
extern char text_buffer[TEXT_BUFFER_SIZE];

// The move list's glyph key: character n is the glyph of switch n.
extern const char movelist_charmap[18];

// The language index, fixed at start-up from the console's setting; any language the game
// does not have is 0.
s32 get_language_index();

// The text of row id in the language index; an id (or a language index) outside the table
// gives " ".
const char* get_string(s32 id);
const char* get_string_ext(const lang_string_row* table, s32 row_count, s32 id);
// Row id of text table 0 or 1; another table, an id outside it or a language index outside
// 0..4 gives " ".
const char* wox_find_text(s32 id, s32 table);
const char* oxu_get_string(s32 id);

// Lays the text out as left-aligned lines of string objects in the message list, the first
// line's bottom at (x, y) and each further line lower by the font's line height plus
// extra_spacing; every line gets object id string_id. Only the first 1023 characters are laid
// out. Returns the lines made; it stops early when no string object can be made.
s32 string_to_paragraph(const char* text, s32 font, s32 x, s32 y, s32 width, s32 extra_spacing,
                        u32 string_id);
// The layout of string_to_paragraph over a writable text (put back as it was), each line
// handed to keep, spacing pixels apart. Returns the lines made.
s32 lay_out_paragraph(char* text, s32 font, s32 x, s32 y, s32 width, s32 spacing, u32 string_id,
                      void (*keep)(string_obj* line));
// Where the line starting at text ends for a line width of width pixels: at a space, a line
// feed or the terminator, or inside a word too wide for any line (never at text itself unless
// text is empty or starts with a line feed).
const char* last_letter_on_this_line(const pfxfont_metrics* font_data, const char* text,
                                     s32 width);

// Actions: 0 accept (a new press of switch 6 or 11), 1 back (switch 7); others never answer.
s32 check_switch_action(s32 player, s32 action);
void eat_switch_action(s32 player, s32 action);

// Replaces each glyph of key (17 characters, by switch number) in text by the glyph of the
// switch that pad_map binds to it; mirrored exchanges switches 13 and 15. A character not in
// key, or whose pad-map row does not hold exactly one switch bit, stays as it is.
void rewrite_button_string(const char* key, char* text, s32 mirrored, const pad_table* pad_map);
