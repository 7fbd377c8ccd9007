/*
 * Looks texts up by row and language, wraps them into string objects, and translates button glyphs
 * and menu actions. get_string and oxu_get_string go through get_string_ext, while wox_find_text
 * picks its table from text_table_info. For wrapping, string_to_paragraph copies the text into the
 * shared text_buffer and lay_out_paragraph cuts it up there, asking last_letter_on_this_line for
 * each line's end. A new call overwrites that buffer.
 */
#include "frontend/text.h"

#include "kernel/main.h"
#include "kernel/switch.h"
#include "persist/mcardmsg.h"
#include "render/fonts.h"

#include <cstring>

const text_table_entry text_table_info[2] = {
    {gc_mc_msg_text, 113},
    {wox_general_text, 64},
};

char text_buffer[TEXT_BUFFER_SIZE];

const char movelist_charmap[18] = "ARlrYXAB...../.:.";

namespace {

constexpr s32 LANGUAGES = 5;

bool language_known(s32 language) {
    return language >= 0 && language < LANGUAGES;
}

// Widths as pfxfont_get_width measures them, of the characters from begin up to end.
s32 piece_width(const pfxfont_metrics* font, const char* begin, const char* end) {
    s32 widest = 0, line = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(begin);
         c < reinterpret_cast<const unsigned char*>(end); ++c) {
        // A line feed restarts the running width but keeps the widest line so far, so the result
        // is the widest line, not the sum.
        if (*c == 10) line = 0;
        else if (*c >= 32) line += font->glyphs[*c - 32].width;
        if (line > widest) widest = line;
    }
    return widest;
}

// A word wider than the line: the line ends after the characters of it that fit, at least one.
const char* break_inside_word(const pfxfont_metrics* font, const char* text, s32 width) {
    const char* c = text;
    s32 running = 0;
    while (*c && *c != ' ' && *c != 10) {
        // Latin-1 letters above 127 would be negative as plain char and index before the glyph
        // table, which starts at character 32.
        const unsigned char u = static_cast<unsigned char>(*c);
        const s32 w = u >= 32 ? font->glyphs[u - 32].width : 0;
        if (c > text && running + w > width) break;
        running += w;
        ++c;
    }
    // c still equals text only when the text starts with a space, line feed or terminator; the
    // caller has excluded the last two, so a leading space is stepped over and the layout still
    // advances.
    return c == text ? text + 1 : c;
}

} // namespace

s32 get_language_index() {
    return s32(get_language_setting());
}

const char* get_string(s32 id) {
    return get_string_ext(zol_string_table, zol_string_tbl_size, id);
}

const char* get_string_ext(const lang_string_row* table, s32 row_count, s32 id) {
    const s32 language = get_language_index();
    // The fallback is row 0 of zol_string_table even when another table was asked for, so it holds
    // for a null table too.
    if (!table || id < 0 || id >= row_count || !language_known(language))
        return zol_string_table[0].text[0];
    return table[id].text[language];
}

const char* wox_find_text(s32 id, s32 table) {
    const s32 language = get_language_index();
    if (table < 0 || table > 1 || !language_known(language)) return " ";
    const text_table_entry& t = text_table_info[table];
    if (id < 0 || id >= t.row_count) return " ";
    return t.rows[id].text[language];
}

const char* oxu_get_string(s32 id) {
    return get_string_ext(oxu_string_table, oxu_string_table_size, id);
}

const char* last_letter_on_this_line(const pfxfont_metrics* font_data, const char* text,
                                     s32 width) {
    // Each piece runs from the previous break up to the next space, so it includes its leading
    // space. With words 40 wide, spaces 10 and width 100, "AAA BBB CCC" sums to 40, then 90, then
    // 140, and the line ends at the second space.
    const char* last_break = text;
    const char* c = text;
    s32 running = 0;
    const char* end = nullptr;
    for (; *c && *c != 10; ++c) {
        if (*c != ' ') continue;
        running += piece_width(font_data, last_break, c);
        if (running >= width) {
            end = last_break;
            break;
        }
        last_break = c;
    }
    if (!end) {
        // The last piece runs to the end of the whole text, past a line feed too.
        const s32 last = pfxfont_get_width(font_data, last_break);
        end = running + last > width ? last_break : c;
    }
    // The line would end where it starts: nothing before it fits.
    if (end == text && *text && *text != 10) return break_inside_word(font_data, text, width);
    return end;
}

s32 lay_out_paragraph(char* text, s32 font, s32 x, s32 y, s32 width, s32 spacing, u32 string_id,
                      void (*keep)(string_obj* line)) {
    if (!text || font < 0 || font >= FONT_TABLE_SIZE || !font_table[font].record) return 0;
    const pfxfont_metrics* metrics = &font_table[font].record->metrics;
    s32 lines = 0, offset = 0;
    char* start = text;
    while (*start) {
        // The offset from start gives a writable pointer without casting away const.
        char* end = start + (last_letter_on_this_line(metrics, start, width) - start);
        const char kept = *end;
        *end = 0;
        string_obj* line = string_left_xy(string_id, font, start, x, y - offset);
        *end = kept;
        // The cut character is already back here, so the text is whole again even when the layout
        // stops early.
        if (!line) break;
        keep(line);
        offset += spacing;
        ++lines;
        // The space or line feed the line broke at is dropped; a break inside a word keeps all.
        start = end + (kept == ' ' || kept == 10 ? 1 : 0);
    }
    return lines;
}

s32 string_to_paragraph(const char* text, s32 font, s32 x, s32 y, s32 width, s32 extra_spacing,
                        u32 string_id) {
    if (!text || font < 0 || font >= FONT_TABLE_SIZE || !font_table[font].record) return 0;
    // One byte is held back for the terminator. The copy is needed because the layout writes
    // terminators into its text, which a const text or literal could not take.
    const size_t length = strnlen(text, TEXT_BUFFER_SIZE - 1);
    std::memcpy(text_buffer, text, length);
    text_buffer[length] = 0;
    const s32 spacing = s32(font_table[font].record->metrics.line_height) + extra_spacing;
    return lay_out_paragraph(text_buffer, font, x, y, width, spacing, string_id,
                             move_string_obj_to_msg_list);
}

s32 check_switch_action(s32 player, s32 action) {
    switch (action) {
    case 0:
        return check_switch_edge(player, SW_RDN) || check_switch_edge(player, SW_START) ? 1 : 0;
    case 1:
        return check_switch_edge(player, SW_RLT) ? 1 : 0;
    default:
        return 0;
    }
}

void eat_switch_action(s32 player, s32 action) {
    switch (action) {
    case 0:
        // Both switches are eaten because either one can answer action 0 in check_switch_action.
        eat_switch_edge(player, SW_RDN);
        eat_switch_edge(player, SW_START);
        break;
    case 1:
        eat_switch_edge(player, SW_RLT);
        break;
    default:
        break;
    }
}

void rewrite_button_string(const char* key, char* text, s32 mirrored, const pad_table* pad_map) {
    if (!key || !text || !pad_map) return;
    // A position in key doubles as the row in pad_map, so the cap keeps that row below
    // NUM_SWITCHES.
    const size_t key_length = strnlen(key, NUM_SWITCHES);
    for (char* c = text; *c; ++c) {
        const void* found = std::memchr(key, *c, key_length);
        if (!found) continue;
        u32 mask = pad_map[static_cast<const char*>(found) - key].mask;
        if (mirrored) {
            // The else matters: two separate tests would swap the switch and then swap it straight
            // back.
            if (mask == 1u << SW_LRT) mask = 1u << SW_LLT;
            else if (mask == 1u << SW_LLT) mask = 1u << SW_LRT;
        }
        // mask & (mask - 1) clears the lowest set bit, so anything left means several switches.
        // With movelist_charmap, B is character 7; if row 7 holds 0x20, the bit number is 5 and B
        // becomes X.
        if (mask == 0 || (mask & (mask - 1)) != 0) continue;
        const size_t n = size_t(__builtin_ctz(mask));
        if (n < key_length) *c = key[n];
    }
}
