#pragma once
// Fonts and text objects. A text object holds one string in one font with a position (the
// bottom-left corner of its text block), a colour and an object id; it is kept in the text list.
//
// Until the font art exists, fonts stay unloaded (no texture) and nothing is drawn; a text
// object keeps a copy of its text so that what it shows can be inspected.
#include "kernel/qx_struct.h"
#include "render/pfxfont.h"

struct pfxfont_record {
    void* texture; // 0 until loaded
    pfxfont_metrics metrics;
    u32 gap_rows;
};

struct font_table_entry {
    pfxfont_record* record;
    u32 art_id; // section id << 16 | entry
};

inline constexpr s32 FONT_TABLE_SIZE = 22;
extern font_table_entry font_table[FONT_TABLE_SIZE];

inline constexpr u32 PFXFONT_TEXT_MAX = 64;

struct pfxfont_string {
    u32 count;
    u32 length;
    void* texture;
    u8 colour[4]; // r, g, b, a
    char text[PFXFONT_TEXT_MAX];
};

// Bit of the most significant byte of a text object's flag word.
inline constexpr u32 STRING_OBJ_HIDDEN = 0x80000000u;

struct string_obj {
    qxhdr header;
    u32 oid;
    u32 flags;
    f32 x, y;
    pfxfont_string string;
};

extern const qxvtbl vtbl_qxpdata_string_obj;
extern qxlist string_obj_list;

void load_font(s32 n);
s32 is_font_loaded(s32 n);

string_obj* load_string_pfxobj(u32 oid, const pfxfont_record* font, const char* text);
string_obj* string_left_xy(u32 oid, s32 font, const char* text, s32 x, s32 y);
// Placed at (x - w / 2, y), w the text's width in the font, halved toward zero.
string_obj* string_center_xy(u32 oid, s32 font, const char* text, s32 x, s32 y);
void del_string_obj_by_id(u32 oid);
void pull_string_obj(string_obj* obj);
void destroy_string_obj(string_obj* obj);
void vdestroy_string_obj(qxhdr* obj);

// Unloads every font.
void destroy_fonts();
// Empties the text list (the head only: the reset has freed its records).
void init_font_system();

// Draws the text objects (nothing yet: fonts have no texture).
void render_string_objs();
// Unloads the fonts at a screen change.
void pfxfont_system_shutdown();
