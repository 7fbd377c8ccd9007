#pragma once
// 2D screen objects: one flat image with a position, a scale and an object id, kept in the
// screen list. Positions are pixels of the 640x480 frame, origin bottom-left, y up.
//
// Until art sections and the 2D quad pool exist, objects carry no raster and no quad; the alpha
// their quad's corners would get is kept in the object. Nothing is drawn yet.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

// Bits of the most significant byte of a screen object's flag word.
inline constexpr u32 SCREEN_OBJ_MADE = 0x80000000u;
inline constexpr u32 SCREEN_OBJ_MIRRORED = 0x20000000u;
inline constexpr u32 SCREEN_OBJ_HIDDEN = 0x10000000u;
inline constexpr u32 SCREEN_OBJ_FADE_BOX = 0x08000000u;

struct screen_obj {
    qxhdr header;
    u32 oid;
    u32 flags;
    void* raster;
    s32 x, y;
    f32 scale_x, scale_y;
    void* quad;
    u8 alpha;
};

extern const qxvtbl vtbl_qxpdata_screen_obj;
extern qxlist screen_obj_list;

// The image of art id in section slot (18: any loaded section); 0 when it cannot be made.
screen_obj* load_2d_pfxobj(s32 slot, u32 oid, u32 art_id, u32 flags);
void pull_screen_obj(screen_obj* obj);
void destroy_screen_obj(screen_obj* obj);
void vdestroy_screen_obj(qxhdr* obj);
void pfx_2d_obj_set_alpha(screen_obj* obj, u8 alpha);
// The alpha of every text object of the text list whose oid equals oid.
void pfx_2d_font_set_alpha_by_id(u32 oid, u8 alpha);

// The fade objects drawn above the screen and text objects, and the fade box.
extern qxlist fade_obj_list;
extern qxitem fade_box_item;
// Empties the screen and fade lists (the heads only: the reset has freed their records).
void init_2d_obj_lists();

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

// The 2D layers of the frame render; nothing is drawn yet.
void render_screen_objs();
void render_fade_objs();
void close_2d_rw();
void create_fade_box();
void destroy_fade_box();
struct RwTexture;
// A screen object showing the texture; 0 when it cannot be made.
screen_obj* load_2d_pfxobj_with_texture(u32 oid, RwTexture* texture, u32 flags);
// Returns a quad to the pool.
void pfx2d_free_obj(void* quad);
