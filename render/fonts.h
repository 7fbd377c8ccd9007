#pragma once
// Fonts and text objects. A text object holds one string in one font with a position (the
// bottom-left corner of its text block), a colour and an object id; it is kept in the text list
// and drawn after the screen objects.
#include "kernel/qx_struct.h"
#include "render/pfxfont.h"

struct font_table_entry {
    pfxfont_record* record;
    u32 art_id; // section id << 16 | entry
};

inline constexpr s32 FONT_TABLE_SIZE = 22;
extern font_table_entry font_table[FONT_TABLE_SIZE];

// The 14 records (glyph tables generated with the disc's font sheets).
extern pfxfont_record font_wexlingray14_data, font_wexlingray24_data, font_morviksilver20_data,
    font_morviksilver24_data, font_morviksilver30_data, font_morviksilver44_data,
    bar_numberfont_data, bar_plyrnamefont_data, font_journey, font_movelist, font_tempus22,
    font_wexlingray20, font_tempus22gallery, font_myriad16;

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

// Loads entry n's texture from any loaded section of its section id, unless its record has one.
void load_font(s32 n);
s32 is_font_loaded(s32 n);
void load_journey_fonts(s32 flag);
void load_plyrprofile_fonts();
void delete_plyrprofile_fonts();
// Forgets every record's texture (the textures belong to their sections).
void destroy_fonts();
// Empties the text list and gives the string layer its memory: the wave heap, freed 4 frames
// after it is given back.
void init_font_system();
void* font_memory_alloc(u32 size);
void font_memory_free(void* block);

string_obj* load_string_pfxobj(u32 oid, const pfxfont_record* font, const char* text);
string_obj* string_left_xy(u32 oid, s32 font, const char* text, s32 x, s32 y);
// Placed at (x - w / 2, y), w the text's width in the font, halved toward zero.
string_obj* string_center_xy(u32 oid, s32 font, const char* text, s32 x, s32 y);
// Placed at (x - w, y).
string_obj* string_right_xy(u32 oid, s32 font, const char* text, s32 x, s32 y);
void hide_string_obj(string_obj* obj);
void unhide_string_obj(string_obj* obj);
// Colours every text object of the message list whose oid holds every bit of oid.
void set_msg_string_color_by_id(u32 oid, const u8 colour[4]);
void del_string_obj_by_id(u32 oid);
void pull_string_obj(string_obj* obj);
void destroy_string_obj(string_obj* obj);
void vdestroy_string_obj(qxhdr* obj);
void render_string_objs();
void render_string_obj(string_obj* obj);
