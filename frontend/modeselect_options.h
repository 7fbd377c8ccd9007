#pragma once
// Two screens of mode select's options list, each the top process in game state 18: the game
// options (computer difficulty, rounds to win, round time, mini-game frequency and blood level
// edited on working copies, saved to the card only on confirm) and the screen adjust (the
// picture shifted on the television until the console is reset). Both return to mode select,
// which reopens the options list. Also the options list's own rows.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_OPTIONS = 18;

// The working copies, taken from the game settings when the screen starts.
extern s32 tmp_cpu_diff;
extern s32 tmp_rounds_to_win;
extern s32 tmp_round_time;
extern s32 tmp_hgv_lvk_adj;
extern s32 tmp_blood_level_adj;
// 0 to 4 the rows, 5 the defaults button, 6 the confirm button.
extern s32 cursor_position;
inline constexpr s32 GOPTIONS_DEFAULTS_ROW = 5;
inline constexpr s32 GOPTIONS_CONFIRM_ROW = 6;
// Ticks player 0 has held Y and down together.
extern s32 ver_count;
extern qxitem done_cursor_item;

extern const char velk_version_string[];

struct game_options_row {
    s32 label; // general text row
    void (*raise)();
    void (*lower)();
    void (*display)();
};
inline constexpr s32 GOPTIONS_ROWS = 5;
extern const game_options_row game_options_tbl[GOPTIONS_ROWS];

// Object ids.
inline constexpr u32 OID_GOPTIONS_SCREEN = 0x2075;
inline constexpr u32 OID_GOPTIONS_HEADINGS = 0x2076;
inline constexpr u32 OID_GOPTIONS_DIFFICULTY = 0x2077;
inline constexpr u32 OID_GOPTIONS_ROUNDS = 0x2078;
inline constexpr u32 OID_GOPTIONS_ROUND_TIME = 0x2079;
inline constexpr u32 OID_GOPTIONS_MINI_GAME = 0x2082;
inline constexpr u32 OID_GOPTIONS_BLOOD = 0x2087;
inline constexpr u32 OID_VERSION = 0x200B;
inline constexpr u32 OID_SCREEN_ADJUST = 0x207A;
inline constexpr u32 PID_CLEAR_VERSION = 5;

// Sounds.
inline constexpr u32 SND_OPTIONS_MUSIC = 1128;
inline constexpr u32 SND_OPTIONS_CLICK = 1139;
inline constexpr u32 SND_OPTIONS_CONFIRM = 1138;

f32 p_game_options();
void goptions_build_headings();
void adj_difficulty_up();
void adj_difficulty_down();
void adj_rtw_up();
void adj_rtw_down();
void adj_round_time_up();
void adj_round_time_down();
void adj_mini_game_up();
void adj_mini_game_down();
void adj_blood_level_up();
void adj_blood_level_down();
void disp_difficulty();
void disp_rtw();
void disp_round_time();
void disp_mini_game();
void disp_blood_level();
f32 p_clear_version();

f32 p_adjust_screen();

// The rows of the options list (menu 2).
void options_game_options_ctrl(s32 row);
void options_sound_ctrl(s32 row);
void options_controller_setup_ctrl(s32 row);
void options_display_ctrl(s32 row);
void options_menu_disp(const char* label, s32 x, s32 y, s32 selected, s32 row);
