#pragma once
// 2D screen objects: one textured quad with a position, a scale and an object id, kept in the
// screen list or the fade list. Positions are pixels of the 640x480 frame, origin bottom-left,
// y up; an object's position is the bottom-left corner of its image. Also the operations by id
// over screen and text objects, fades to and from black, the blinking cursor and the counting
// number.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwTexture.h"
#include "platform/os/OSTypes.h"
#include "render/gc_2d.h"

struct string_obj;

// Bits of the most significant byte of a screen object's flag word.
inline constexpr u32 SCREEN_OBJ_MADE = 0x80000000u;
inline constexpr u32 SCREEN_OBJ_CLEARED = 0x40000000u;
inline constexpr u32 SCREEN_OBJ_MIRRORED = 0x20000000u;
inline constexpr u32 SCREEN_OBJ_HIDDEN = 0x10000000u;
inline constexpr u32 SCREEN_OBJ_FADE_BOX = 0x08000000u;

struct screen_obj {
    qxhdr header;
    u32 oid;
    u32 flags;
    RwRaster* raster;
    s32 x, y;
    f32 scale_x, scale_y;
    pfx2d_obj* quad;
};

extern const qxvtbl vtbl_qxpdata_screen_obj;
extern qxlist screen_obj_list;
// Fade boxes and other overlays, drawn above the text.
extern qxlist fade_obj_list;
extern qxitem fade_box_item;

// The fade box: section 1's black picture, covering the frame.
inline constexpr u32 FADE_BOX_OID = 8279;
inline constexpr u32 FADE_BOX_ART = 0x10086;

// Construction: the new object (at the head of the screen list), or 0.
screen_obj* load_2d_pfxobj_with_texture(u32 oid, RwTexture* texture, u32 flags);
// The texture of art id in section slot (18: any loaded section with its section id).
screen_obj* load_2d_pfxobj(s32 slot, u32 oid, u32 art_id, u32 flags);
screen_obj* load_2d_pfxobj_xy(s32 slot, u32 oid, u32 art_id, u32 flags, s32 x, s32 y);

// Lists.
void insert_screen_obj(screen_obj* obj);
void insert_fade_obj(screen_obj* obj);
void append_fade_obj(screen_obj* obj);
void append_msg_obj(qxhdr* obj);
void pull_screen_obj(screen_obj* obj);
void pull_fade_obj(screen_obj* obj);
void pull_msg_obj(qxhdr* obj);
void screen_obj_to_front(screen_obj* obj);
// Links obj directly before (before nonzero) or after ref in the screen list; 0 when ref is not
// there or no node is free. obj must not be in the list.
s32 insert_screen_obj_position(screen_obj* obj, screen_obj* ref, s32 before);
void hide_screen_obj(screen_obj* obj);
void unhide_screen_obj(screen_obj* obj);

// Destruction: the quad back to the pool, the record freed; list nodes drop it at their walk.
void destroy_screen_obj(screen_obj* obj);
void vdestroy_screen_obj(qxhdr* obj);
void destroy_screen_objs_oid(u32 oid);

// Drawing.
void render_screen_objs();
void render_fade_objs();
void render_screen_obj(screen_obj* obj);

void init_2d_obj_lists();
void init_2d_rw();
void close_2d_rw();

// By object id.
void hide_or_show_2d_pfxobj_by_id(u32 oid, s32 hide);
void hide_or_show_font_obj_by_id(u32 oid, s32 hide);
void pfx_2d_obj_offset_position_by_id(u32 oid, s32 dx, s32 dy);
void pfx_2d_font_offset_position_by_id(u32 oid, s32 dx, s32 dy);
void pfx_2d_obj_set_alpha_by_id(u32 oid, u8 alpha);
void pfx_2d_font_set_alpha_by_id(u32 oid, u8 alpha);
void pfx_2d_obj_set_alpha(screen_obj* obj, u8 alpha);
// alpha = 255 f, clamped to 0..255; a null object is ignored.
void set_screen_obj_alpha(screen_obj* obj, f32 f);
void set_string_obj_alpha(string_obj* obj, f32 f);

// Fades, inside a process that can sleep; one tick per step of step alpha (1..255).
s32 create_fade_box();
void destroy_fade_box();
void fade_from_black(s32 step);
void fade_to_black(s32 step);
void fade_to_black_msg(s32 step);
void do_fade_to_black(s32 step, s32 to_msg);

void blink_cursor(screen_obj* obj, u32 pid, s32 show_ticks, s32 hide_ticks);
f32 p_blink_cursor();
// Counts the text object's number from `from` to from + delta inside the caller's process.
void display_numerical_change(string_obj* obj, s32 x, s32 font, s32 align, s32 from, s32 delta,
                              s32 ticks_per_update, s32 ticks_per_doubling);

// The loading picture stored in the program (generated at build time by
// render/tools/make_loading_image.cpp): 256 x 256 palette indices in row order, turned into
// tiles in place at start-up (tile_image). Once the 3D kit runs, the buffer is free for reuse.

inline constexpr u32 LOADING_IMAGE_WIDTH = 256;
inline constexpr u32 LOADING_IMAGE_HEIGHT = 256;
inline constexpr u32 LOADING_IMAGE_SIZE = LOADING_IMAGE_WIDTH * LOADING_IMAGE_HEIGHT;
inline constexpr u32 LOADING_PALETTE_ENTRIES = 256;

extern u8 loading_image[LOADING_IMAGE_SIZE];
// Red in bits 0-4, green 5-9, blue 10-14; bit 15 is ignored.
extern u16 loading_palette[LOADING_PALETTE_ENTRIES];
