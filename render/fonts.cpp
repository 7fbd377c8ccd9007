/*
 * Binds texture sheets to shared font records and manages the text objects drawn with them.
 * load_font puts a section's texture into a record; the left, center and right calls go through
 * place, which builds an object, measures its text and shifts it sideways. A new object goes on
 * both the master clean-up list and string_obj_list, and render_string_objs draws from the second.
 * init_font_system hands the string layer its allocator, so it belongs before the first text
 * object.
 */
#include "render/fonts.h"

#include "assets/section.h"
#include "persist/mcardmsg.h"
#include "platform/kit3d/RwTexture.h"

#include <cstring>

namespace {

// Packs both numbers into one word: art(1, 155) is 65536 + 155 = 65691. An entry above 65535 would
// spill into the section bits.
constexpr u32 art(u32 section, u32 entry) {
    return section << 16 | entry;
}

// The record's texture while the section it came from is still loaded: a shared record keeps
// no texture of a section that went away.
bool record_texture_alive(pfxfont_record* r) {
    if (!r->texture) return false;
    // The stored pointer is compared but not read through, so it can be tested after its section
    // has gone. If the entry was loaded again at another address, the record counts as empty too.
    const sec_texture* t = get_sec_texture(18, r->texture_art_id);
    if (t && t->rwtexture == r->texture) return true;
    r->texture = nullptr;
    r->texture_art_id = 0;
    return false;
}

} // namespace

// The index is the font number callers pass, so the order matters. Entries may share a record: 13
// and 14 both name font_myriad16, so while 13's texture is alive, load_font(14) does nothing and
// is_font_loaded(14) gives 1.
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

// The table's address also serves as the type tag by which colour_matching recognises a text
// object.
const qxvtbl vtbl_qxpdata_string_obj = {not_qxproc, is_qxpdata, not_qxsobj, not_qxmaterial,
                                        vdestroy_string_obj};

void load_font(s32 n) {
    if (n < 0 || n >= FONT_TABLE_SIZE) return;
    pfxfont_record* r = font_table[n].record;
    if (record_texture_alive(r)) return;
    RwTexture* t = load_tga(18, font_table[n].art_id);
    // On failure the record stays without a texture, so a later call tries again.
    if (!t) return;
    r->texture = t;
    r->texture_art_id = font_table[n].art_id;
    RwTextureSetFilterMode(t, rwFILTERNEAREST);
    pfxfont_init_metrics(&r->metrics);
}

s32 is_font_loaded(s32 n) {
    if (n < 0 || n >= FONT_TABLE_SIZE) return 0;
    return record_texture_alive(font_table[n].record) ? 1 : 0;
}

void load_journey_fonts(s32 flag) {
    load_font(flag ? 3 : 9);
    load_font(8);
    load_font(4);
}

void load_plyrprofile_fonts() {
    // Empties the list without destroying the objects on it.
    string_obj_list = nullptr;
    load_font(0);
}

void delete_plyrprofile_fonts() {}

void destroy_fonts() {
    for (font_table_entry& f : font_table) {
        f.record->texture = nullptr;
        f.record->texture_art_id = 0;
    }
}

void* font_memory_alloc(u32 size) {
    return get_mem(size);
}

void font_memory_free(void* block) {
    // The graphics processor may still read the list in the frames in flight.
    free_mem_delayed(block, 4);
}

void init_font_system() {
    string_obj_list = nullptr;
    pfxfont_system_init(font_memory_alloc, font_memory_free);
}

string_obj* load_string_pfxobj(u32 oid, const pfxfont_record* font, const char* text) {
    qxhdr* h = get_qxhdr(&vtbl_qxpdata_string_obj, sizeof(string_obj));
    if (!h) return nullptr;
    string_obj* obj = reinterpret_cast<string_obj*>(h);
    obj->oid = oid;
    obj->flags = 0;
    obj->x = obj->y = 0.0f;
    // The string is initialised before anything can fail, because the failure path below runs its
    // clean-up through destroy_string_obj.
    pfxfont_string_init(&obj->string);
    pfxfont_string_set(&obj->string, font, text);
    if (!qx_insert(h, &master_clean_up_list) || !qx_insert(h, &string_obj_list)) {
        destroy_string_obj(obj);
        return nullptr;
    }
    return obj;
}

namespace {
string_obj* place(u32 oid, s32 font, const char* text, s32 x, s32 y, s32 divisor) {
    if (font < 0 || font >= FONT_TABLE_SIZE) return nullptr;
    pfxfont_record* r = font_table[font].record;
    string_obj* obj = load_string_pfxobj(oid, r, text);
    if (!obj) return nullptr;
    // Divisor 0 means no shift and must not reach the division. With x = 320 and a text 101 wide,
    // divisor 2 gives 320 - 50 = 270 and divisor 1 gives 219.
    const s32 shift = divisor ? pfxfont_get_width(&r->metrics, text) / divisor : 0;
    obj->x = f32(x - shift);
    obj->y = f32(y);
    return obj;
}
} // namespace

string_obj* string_left_xy(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    return place(oid, font, text, x, y, 0);
}

string_obj* string_center_xy(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    return place(oid, font, text, x, y, 2);
}

string_obj* string_right_xy(u32 oid, s32 font, const char* text, s32 x, s32 y) {
    return place(oid, font, text, x, y, 1);
}

void hide_string_obj(string_obj* obj) {
    obj->flags |= STRING_OBJ_HIDDEN;
}

void unhide_string_obj(string_obj* obj) {
    obj->flags &= ~STRING_OBJ_HIDDEN;
}

namespace {
// The list walks take just a callback and a list, so the id and colour travel through these two
// variables. A second walk started from inside a callback would overwrite them.
u32 g_oid;
u8 g_colour[4];

s32 colour_matching(qxhdr* obj, u32) {
    // The message list can hold other kinds of object, so the type is checked before the cast.
    if (obj->vtbl != &vtbl_qxpdata_string_obj) return 0;
    string_obj* s = reinterpret_cast<string_obj*>(obj);
    // A mask test: g_oid 0x6000 also matches an oid of 0x6004, and g_oid 0 matches any text
    // object.
    if ((g_oid & s->oid) == g_oid) std::memcpy(s->string.colour, g_colour, 4);
    return 0;
}

s32 del_matching(qxhdr* obj, u32) {
    // Unlike the colour call, this needs the whole oid to be equal.
    if (reinterpret_cast<string_obj*>(obj)->oid == g_oid)
        destroy_string_obj(reinterpret_cast<string_obj*>(obj));
    return 0;
}

s32 render_one(qxhdr* obj, u32) {
    render_string_obj(reinterpret_cast<string_obj*>(obj));
    return 0;
}
} // namespace

void set_msg_string_color_by_id(u32 oid, const u8 colour[4]) {
    g_oid = oid;
    std::memcpy(g_colour, colour, 4);
    apply_to_qxlist(colour_matching, &msg_obj_list);
}

void del_string_obj_by_id(u32 oid) {
    if (!string_obj_list) return;
    g_oid = oid;
    apply_to_qxlist(del_matching, &string_obj_list);
}

void pull_string_obj(string_obj* obj) {
    // Affects the text list alone, so render_string_objs no longer reaches the object; its entry
    // on the master clean-up list is not touched here.
    qx_pull_discard(&obj->header, &string_obj_list);
}

void destroy_string_obj(string_obj* obj) {
    // Also without a texture: the block was taken all the same.
    pfxfont_string_cleanup(&obj->string);
    // Cleared before the block is given back, as obj must not be touched after free_mem.
    obj->header.instance = 0;
    free_mem(obj);
}

void vdestroy_string_obj(qxhdr* obj) {
    destroy_string_obj(reinterpret_cast<string_obj*>(obj));
}

void render_string_objs() {
    if (string_obj_list) apply_to_qxlist(render_one, &string_obj_list);
}

void render_string_obj(string_obj* obj) {
    // A hidden object stays on its list and keeps its memory; one whose string has no texture is
    // skipped in the same way.
    if ((obj->flags & STRING_OBJ_HIDDEN) || !obj->string.texture) return;
    pfxfont_begin_render();
    pfxfont_string_render(&obj->string, obj->x, obj->y);
    pfxfont_end_render();
}
