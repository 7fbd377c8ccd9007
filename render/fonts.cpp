#include "render/fonts.h"

#include <cstring>

namespace {

// Provisional glyph tables until the font art is generated: letters, digits and Latin-1
// letters 3/4 of the line height wide, the space 3/10, other signs 1/2, laid out 16 to a row.
// The digit-only font has glyphs for '0'..'9' alone.
constexpr pfxfont_record make_font(u32 h, bool digits_only = false) {
    pfxfont_record r{};
    r.metrics.line_height = h;
    r.gap_rows = 1;
    u32 sum = 0, count = 0;
    for (s32 i = 0; i < PFXFONT_GLYPHS; ++i) {
        const s32 c = i + 32;
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192;
        u32 w = 0;
        if (digits_only) {
            w = digit ? h * 3 / 4 : 0;
        } else if (c == ' ') {
            w = h * 3 / 10;
        } else if (digit || letter) {
            w = h * 3 / 4;
        } else if (c < 127 || c >= 161) {
            w = h / 2;
        }
        r.metrics.glyphs[i] = {u8(i / 16), u8(w), u16(1 + (i % 16) * (h + 1))};
        if (w) {
            sum += w;
            ++count;
        }
    }
    r.metrics.average_advance = count ? f32(sum) / f32(count) : 0.0f;
    return r;
}

constexpr pfxfont_record make_wexlingray14() {
    pfxfont_record r = make_font(20);
    r.metrics.glyphs[' ' - 32] = {2, 6, 76};
    r.metrics.glyphs['A' - 32] = {0, 15, 1};
    r.metrics.glyphs['0' - 32] = {1, 15, 169};
    return r;
}

pfxfont_record font_wexlingray14_data = make_wexlingray14();
pfxfont_record font_wexlingray24_data = make_font(30);
pfxfont_record font_morviksilver20_data = make_font(26);
pfxfont_record font_morviksilver24_data = make_font(30);
pfxfont_record font_morviksilver30_data = make_font(35);
pfxfont_record font_morviksilver44_data = make_font(37);
pfxfont_record bar_numberfont_data = make_font(31, true);
pfxfont_record bar_plyrnamefont_data = make_font(15);
pfxfont_record font_journey = make_font(24);
pfxfont_record font_movelist = make_font(29);
pfxfont_record font_tempus22 = make_font(31);
pfxfont_record font_wexlingray20 = make_font(26);
pfxfont_record font_tempus22gallery = make_font(31);
pfxfont_record font_myriad16 = make_font(18);

constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

} // namespace

font_table_entry font_table[FONT_TABLE_SIZE] = {
    {&font_wexlingray14_data, art(1, 155)},
    {&font_wexlingray24_data, art(1, 156)},
    {&font_morviksilver20_data, art(1, 159)},
    {&font_morviksilver24_data, art(1, 160)},
    {&font_morviksilver30_data, art(1, 161)},
    {&font_morviksilver44_data, art(295, 4)},
    {&bar_numberfont_data, art(1, 157)},
    {&bar_plyrnamefont_data, art(1, 158)},
    {&font_journey, art(1, 162)},
    {&font_movelist, art(1, 163)},
    {&font_tempus22, art(1, 164)},
    {&font_wexlingray20, art(295, 5)},
    {&font_tempus22gallery, art(901, 11)},
    {&font_myriad16, art(901, 12)},
    {&font_myriad16, art(591, 21)},
    {&font_wexlingray20, art(2, 2)},
    {&font_myriad16, art(2, 4)},
    {&font_myriad16, art(376, 3)},
    {&font_wexlingray20, art(331, 79)},
    {&font_myriad16, art(596, 9)},
    {&font_wexlingray20, art(596, 8)},
    {&font_myriad16, art(331, 80)},
};

qxlist string_obj_list = nullptr;

const qxvtbl vtbl_qxpdata_string_obj = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                        vdestroy_string_obj};

// No art sections are loaded yet, so no font texture can be found: fonts stay unloaded.
void load_font(s32) {}

s32 is_font_loaded(s32 n) {
    if (n < 0 || n >= FONT_TABLE_SIZE) return 0;
    return font_table[n].record->texture != nullptr;
}

string_obj* load_string_pfxobj(u32 oid, const pfxfont_record* font, const char* text) {
    qxhdr* h = get_qxhdr(&vtbl_qxpdata_string_obj, sizeof(string_obj));
    if (!h) return nullptr;
    string_obj* obj = reinterpret_cast<string_obj*>(h);
    obj->oid = oid;
    obj->flags = 0;
    obj->x = obj->y = 0.0f;
    pfxfont_string& s = obj->string;
    const size_t n = text ? std::strlen(text) : 0;
    s.count = s.length = u32(n);
    s.texture = font ? font->texture : nullptr;
    s.colour[0] = s.colour[1] = s.colour[2] = s.colour[3] = 255;
    const size_t kept = n < PFXFONT_TEXT_MAX ? n : PFXFONT_TEXT_MAX - 1;
    if (kept) std::memcpy(s.text, text, kept);
    s.text[kept] = 0;
    if (!qx_insert(h, &master_clean_up_list) || !qx_insert(h, &string_obj_list)) {
        destroy_string_obj(obj);
        return nullptr;
    }
    return obj;
}

namespace {
string_obj* place(u32 oid, s32 font, const char* text, s32 x, s32 y, s32 shift) {
    if (font < 0 || font >= FONT_TABLE_SIZE) return nullptr;
    string_obj* obj = load_string_pfxobj(oid, font_table[font].record, text);
    if (!obj) return nullptr;
    obj->x = f32(x - shift);
    obj->y = f32(y);
    return obj;
}
} // namespace

string_obj* string_left_xy(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    return place(oid, font, text, x, y, 0);
}

string_obj* string_center_xy(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    if (font < 0 || font >= FONT_TABLE_SIZE) return nullptr;
    return place(oid, font, text, x, y,
                 pfxfont_get_width(&font_table[font].record->metrics, text) / 2);
}

namespace {
u32 g_del_oid;
s32 del_matching(qxhdr* obj, u32) {
    if (reinterpret_cast<string_obj*>(obj)->oid == g_del_oid)
        destroy_string_obj(reinterpret_cast<string_obj*>(obj));
    return 0;
}
} // namespace

void del_string_obj_by_id(u32 oid) {
    if (!string_obj_list) return;
    g_del_oid = oid;
    apply_to_qxlist(del_matching, &string_obj_list);
}

void pull_string_obj(string_obj* obj) {
    qx_pull_discard(&obj->header, &string_obj_list);
}

void destroy_string_obj(string_obj* obj) {
    obj->header.instance = 0;
    free_mem(obj);
}

void vdestroy_string_obj(qxhdr* obj) {
    destroy_string_obj(reinterpret_cast<string_obj*>(obj));
}

void destroy_fonts() {
    for (font_table_entry& f : font_table)
        f.record->texture = nullptr;
}

void init_font_system() {
    string_obj_list = nullptr;
}

void render_string_objs() {}
void pfxfont_system_shutdown() {}
