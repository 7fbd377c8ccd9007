#pragma once
// After a finished ladder: the champion screen, the winning fighter's ending (full-screen
// pictures and timed texts driven by a command script) and the scrolling credits in front of a
// solo form, then mode select. The content gallery replays single endings and gets them back.
// Every stage runs in game state 14 in the top process; the winner may cut each one short.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qx_file_info;

inline constexpr s32 GAME_STATE_ENDING = 14;
inline constexpr s32 ENDING_NONE = 24; // char_for_ending: no ending to show

inline constexpr u32 ENDING_CHAMPION_SECTION = 0x33A;
inline constexpr u32 ENDING_THUMBS_SECTION = 0x321;
inline constexpr u32 ENDING_SECTION_BASE = 0x322; // + fighter id
inline constexpr u32 ENDING_PICTURE_SLOT = 15;

inline constexpr u32 OID_ENDING_FADE = 0x2057;
inline constexpr u32 OID_ENDING_PICTURE = 0x4002; // to 0x4005
inline constexpr u32 OID_CREDIT_LINE = 0x4008;
inline constexpr u32 PID_CREDITS_SCROLL = 0x4004;
inline constexpr u32 PID_CREDITS_KATA = 0x4005;

inline constexpr u32 SND_CHAMPION = 1237;
inline constexpr s32 CREDIT_LINE_MAX = 127;
inline constexpr s32 CREDITS_KATA_NUMBER = 5;
inline constexpr s32 CREDITS_FIGHTER = 5;
inline constexpr s32 CREDITS_ARENA = 9;

// Set while the stage may be skipped.
extern s32 champion_skip_enable, ending_skip_enable, credits_skip_enable;
// 1 while an ending is replayed from the content gallery.
extern s32 ending_called_from_medralt;
extern const s32 champion_bad_guys[8];
// Row 0 the champion pictures, row 1 + f fighter f's ending (0 for a fighter without one).
extern const qx_file_info* const endings_file_table[25];
// Live credit lines, counted each tick.
extern s32 scrolling_text_string_count;

// The running stage's pictures: the first picture's halves, then the second's.
struct ending_stage_data {
    qxitem picture[4];
};
extern ending_stage_data ending_stage;

f32 p_champion_screen();
void run_champion_screen(s32 fighter);
f32 p_character_ending_sequence();
void run_ending(s32 fighter);
// The ending script's picture command (slot 222): 1 picture one in, 2 cross-fade to picture
// two, 3 the fade out.
void ending_show_image(s32 command);
// The ending script's text command (slot 223): a timed caption window; the script waits for it.
void ending_show_text(const char* text, s32 ticks);
// The caption window's time-out for a script's ticks: max(0, trunc(ticks / game speed) - 64).
s32 ending_text_timeout(s32 ticks);
void fade_ending_screen_images(s32 mode, s32 n);
void ending_fade_routine(s32 ticks, s32 fade_in);

f32 p_credits_screen();
void run_credits_screen();
// The credits script's line command (slot 224): a new line below the screen; sleeps the time
// the lines take to move up by one line.
void add_scrolling_text_line(const char* text, s32 highlight);
f32 p_scrolling_text();
s32 count_scrolling_text_strings();
f32 p_credits_kata();

// START and A in game state 14 (a switch process).
f32 p_ending_early_out();
u32 get_artid_for_ending_thumbnail(s32 n);

// Test seams: a pool that cannot be allocated, a demonstration that cannot start.
extern s32 ending_test_fail_pool;
extern s32 ending_test_fail_kata;
