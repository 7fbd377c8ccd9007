#pragma once
// The attract mode: the maker's logo, the intro movie with its subtitles, and in turn a title
// page waiting for START, a demo fight, a solo form and a fighter's biography. Every page is a
// fresh screen of the top process in game state 1; only the page index, the loop count, the next
// biography and the solo-form number outlive it.
#include "frontend/kata.h"
#include "platform/os/OSTypes.h"

struct qx_file_info;

inline constexpr u32 OID_ATTRACT_PRESS_START = 0x200B;
inline constexpr u32 OID_ATTRACT_TITLE = 0x2016;
inline constexpr u32 OID_BIO_PICTURE_LEFT = 0x4006;
inline constexpr u32 OID_BIO_PICTURE_RIGHT = 0x4007;
inline constexpr u32 OID_SUBTITLE = 0x9020;
inline constexpr u32 PID_ATTRACT_FLASHER = 0x2005;
inline constexpr u32 PID_BIO_TEXT = 0x5027;
inline constexpr s32 PRIORITY_ATTRACT = 27;

inline constexpr u32 ATM_PAGES = 47;
inline constexpr u32 ATM_TITLE_TICKS = 1800;
inline constexpr u32 ATM_BIO_TICKS = 1800;
inline constexpr s32 NUM_BIO_ROWS = 22;
inline constexpr u32 MOVIE_MAKER_LOGO = 22;
inline constexpr u32 MOVIE_INTRO = 2;
inline constexpr u32 SND_ATTRACT_ACCEPT = 1143;
inline constexpr u32 SND_ATTRACT_LEAVE_DEMO = 466;

using atm_page = f32 (*)();
// The pages in order: 0 the maker's logo, 1 the intro movie, every even index from 2 to 44 a
// title page, the odd ones from 3 a demo fight, a solo form and a biography in turn, 45 a demo
// fight and 46 the end of the list.
extern const atm_page atm_list[ATM_PAGES];

struct bio_file_row {
    const qx_file_info* file; // the biography's art section
    s32 name_sound;           // the fighter's spoken name
    s32 fighter;
};
extern const bio_file_row bio_file_table[NUM_BIO_ROWS];

// The index of the next page (0 at power-on).
extern u32 atm_current_page;
// The player whose START answered the title page, -1 while none did.
extern s32 atm_pad;
// The next biography row, -1 at power-on (drawn at random on the first biography page).
extern s32 next_bio_screen;

// The subtitle in force: its text (0 none), the movie times between which it shows, and the
// subtitle script function that sets the next one.
extern const char* current_subtitle;
extern u32 subtitle_millis_start;
extern u32 subtitle_millis_end;
extern u32 subtitle_number;

// The page's name in the debug output ("title", "demo fight", ...).
const char* atm_page_name(atm_page page);
// The top-process routine of game state 1: runs the page at atm_current_page.
f32 p_attract_mode();
void atm_init();
f32 atm_brennix_logo();
f32 atm_play_intro_movie();
f32 atm_zrvx_logo();
f32 atm_demo_game();
f32 atm_kata();
f32 atm_bio_screen();
f32 atm_loop();

// The intro movie's subtitles before the movie: font 8, the subtitle script of the player's
// language in a pool of its own, start 0, end 1, number 0.
void atm_subtitles_init();
// Script-callable: the next subtitle and its movie times in milliseconds (an end of 0 ends the
// subtitles).
void add_subtitle(const char* text, s32 start_ms, s32 end_ms);
// The intro movie's per-frame callback, with the movie time in milliseconds.
void movie_subtitle(u32 ms);
// Starts the biography text process for a fighter (alternate: the costume's biography).
void put_bio_text(s32 fighter, s32 alternate);
f32 p_bio_text();

// The switch handlers of game state 1: START, and A (which continues as START).
f32 p_atm_start_button();
f32 p_atm_rdn_button();
