#pragma once
// The content gallery: what player 1's profile has unlocked, as pages of up to 28 thumbnails
// (the vault's prizes of a page's categories, or the fighters' endings); a thumbnail opens a
// full-screen picture with its long description and, for fighters, the biography, plays a movie
// or replays an ending. Game state 19 in the top process; back to mode select on B.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_GALLERY = 19;
inline constexpr s32 GALLERY_FILTERS = 13;
inline constexpr s32 GALLERY_PAGE_ENTRIES = 28;
inline constexpr s32 GALLERY_COLUMNS = 7;
inline constexpr s32 GALLERY_ENDINGS = 5; // in the filter's first entry: the endings page
inline constexpr s32 GALLERY_NO_CATEGORY = -1;
inline constexpr s32 GALLERY_MOVIES = 18;

inline constexpr u32 GALLERY_ART_SECTION = 0x385;
inline constexpr u32 GALLERY_ART_SLOT = 16;
inline constexpr u32 GALLERY_THUMBS_SLOT = 17;
inline constexpr u32 GALLERY_PICTURE_SLOT = 15;

inline constexpr u32 OID_GALLERY_THUMB = 0x2021;
inline constexpr u32 OID_GALLERY_ARROW = 0x2026;
inline constexpr u32 OID_GALLERY_BACKGROUND = 0x2071;
inline constexpr u32 OID_GALLERY_CURSOR = 0x2072;
inline constexpr u32 OID_GALLERY_PICTURE = 0x207C;
inline constexpr u32 OID_GALLERY_TEXT = 0x207D;
inline constexpr u32 OID_GALLERY_BACK = 0x2086;
inline constexpr u32 OID_GALLERY_TEXT_PAGE = 0x208B;
inline constexpr u32 OID_GALLERY_MORE = 0x208C;
inline constexpr u32 PID_GALLERY_CURSOR = 0x2062;

inline constexpr u32 SND_GALLERY_OPEN = 1190;
inline constexpr u32 SND_GALLERY_MOVE = 1139;
inline constexpr u32 SND_GALLERY_CHOOSE = 1142;
inline constexpr u32 SND_GALLERY_BACK = 466;

struct gallery_entry {
    s32 item;  // vault cell or fighter; -1 empty
    u32 thumb; // art id
};

extern s32 gallery_filter[GALLERY_FILTERS];
extern gallery_entry current_page_data[GALLERY_PAGE_ENTRIES];
extern s32 gallery_current_item; // the next cell to examine when a page is filled
extern s32 gallery_page_number;
extern s32 num_items;
extern s32 cursor_pos;
extern s32 gallery_pad;
extern qxitem cursor_item;
extern const s32 gallery_ending_strings[24];
extern const s32 medralt_movie_tbl[GALLERY_MOVIES];

// The content menu's five pages: each sets the filter and runs the gallery.
f32 p_gallery_character_items();
f32 p_gallery_endings_items();
f32 p_gallery_background_items();
f32 p_gallery_development_items();
f32 p_gallery_extra_items();
// Sets the filter of content-menu option 0..4 (another option leaves it).
void set_gallery_filter(s32 option);

void start_medralt_item_download(s32 option);
void init_medralt_gallery();
s32 load_current_page();
void load_next_page();
void load_previous_page();
void move_back_one_page();
void display_current_page();
void show_full_screen_image(s32 cell);
f32 p_medralt_gallery();
