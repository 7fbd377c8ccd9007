#pragma once
// Player select (game state 2): one or two players pick their fighters on a grid of 21 cells
// over a scrolling backdrop, then the screen hands on to the ladder, the quest or the fight.
// Every handler works on its player's row of plyr_info; the select flags word of each player is
// read and written by its named bits only.
#include "frontend/pselect_bars.h"
#include "frontend/pselect_profbar.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qx_file_info;

// ---- the select flags word (one per player; bits 16 to 31 have a meaning) ----
inline constexpr u32 SEL_ALT_COSTUME = 1u << 31;      // the alternate costume was chosen
inline constexpr u32 SEL_MIRROR_COLOURS = 1u << 30;   // second colours: both chose this fighter
inline constexpr u32 SEL_CODE_ENTRY = 1u << 29;       // a player code is being entered
inline constexpr u32 SEL_HAS_PROFILE = 1u << 28;      // a profile is logged in
inline constexpr u32 SEL_HANDICAP_OPEN = 1u << 27;    // the handicap bar is out
inline constexpr u32 SEL_HANDICAP_CHANGED = 1u << 26; // the handicap bar shows the percentage
inline constexpr u32 SEL_BET_BAR_OPEN = 1u << 25;     // the wager bar is out
inline constexpr u32 SEL_BET_PAID = 1u << 24;         // the player accepted the wager
inline constexpr u32 SEL_RANDOM_RUNNING = 1u << 23;   // a random pick is under way
inline constexpr u32 SEL_CODE_REJECTED = 1u << 22;    // the bar shows a refused code
inline constexpr u32 SEL_PROFILE_SEARCH = 1u << 21;   // the cards are searched for profiles
inline constexpr u32 SEL_ARENA_BAR_OPEN = 1u << 20;   // the arena bar is out
inline constexpr u32 SEL_NO_JOIN_PROMPT = 1u << 19;   // quest and practice: no join prompt
inline constexpr u32 SEL_CLEAR_HINT = 1u << 18;       // the bar shows the clear-profile hint
inline constexpr u32 SEL_PROFILE_REQUIRED = 1u << 17; // the bar says a profile is required
inline constexpr u32 SEL_PROFILE_SAVING = 1u << 16;   // the profile is saved before logging out

extern u32 p1_select_flags;
extern u32 p2_select_flags;

// ---- per-player variables ----
extern s32 p1_pos, p2_pos; // cursor cells 0..20
extern qxitem p1_selbox_item, p2_selbox_item;
extern u8 p1_code[6], p2_code[6];

// One row per player binding that player's variables.
struct plyr_info {
    u32* state;       // p1_state / p2_state: 0 out, 2 selecting, 3 chosen
    s32* fighter;     // p1_char / p2_char, 24 none
    s32* cursor_cell; // p1_pos / p2_pos
    u32* select_flags;
    u32 wager_bar_pid;
    u32 handicap_bar_pid;
    qxitem* selection_box;
    qxitem* accept_button;
    qxitem* refuse_button;
    s32 cursor_sound;
    f32* handicap;
    u8* code;
    qxitem* profile_bar[2];
};
extern const plyr_info plyr_info_tbl[2];

// ---- the grid ----
inline constexpr s32 NUM_PSEL_CELLS = 21;
struct char_data_row {
    s32 fighter; // 24 on the end row
    u32 portrait_lower, portrait_upper;
    u32 icon_locked, icon_unlocked;
    s32 bio;
    s32 x, y;
    const qx_file_info* alt_section;
    u32 alt_lower, alt_upper;
};
extern const char_data_row char_data_tbl[NUM_PSEL_CELLS + 1];

struct misc_image_row {
    u32 art; // 0 ends the table
    s32 x, y;
};
extern const misc_image_row misc_image_tbl[5];
// The random pick's waits; -1 ends the table.
extern const s32 rnd_sleep_tbl_1[19];

extern const u32 default_char_bits;
extern const u32 default_alt_char_bits;
extern const u32 default_bgnd_bits;

// ---- screen-wide state ----
extern s32 f_psel_initialized;
extern s32 f_no_joinin;
extern s32 plyr_joining;
extern s32 practice_p1, practice_p2; // -1 outside practice; the practising player's index
extern s32 f_name_snd_speaking;

// ---- process and object ids ----
inline constexpr u32 PID_PSEL_FLASH_TEXT = 0x2038;
inline constexpr u32 PID_PSEL_TIMEOUT = 0x203E;
inline constexpr u32 PID_PSEL_NAME_SND = 0x203F;
inline constexpr u32 PID_PSEL_MOVE_LEFT = 0x2052; // + 1 for player 2
inline constexpr u32 PID_PSEL_MOVE_RIGHT = 0x2054;
inline constexpr u32 PID_PSEL_MOVE_UP = 0x2056;
inline constexpr u32 PID_PSEL_MOVE_DOWN = 0x2058;
inline constexpr u32 PID_PSEL_BLINK_P1 = 0x2060;
inline constexpr u32 PID_PSEL_BLINK_P2 = 0x2061;
inline constexpr u32 PID_PSEL_CLEAR_HINT_P1 = 0x2067;
inline constexpr u32 PID_PSEL_CLEAR_HINT_P2 = 0x2068;
inline constexpr u32 PID_PSEL_DELETE_BOX_P1 = 0x206A;
inline constexpr u32 PID_PSEL_DELETE_BOX_P2 = 0x206B;
inline constexpr u32 PID_PSEL_ALT_P1 = 0x2074;
inline constexpr u32 PID_PSEL_ALT_P2 = 0x2075;
inline constexpr u32 PID_PSEL_LOAD_FILES = 0x2077;
inline constexpr u32 PID_PSEL_MOVE_LOCK_P1 = 0x207B;
inline constexpr u32 PID_PSEL_MOVE_LOCK_P2 = 0x207C;

inline constexpr u32 OID_PSEL_GRID = 0x200C;
inline constexpr u32 OID_PSEL_BOX_P1 = 0x200D;
inline constexpr u32 OID_PSEL_BOX_P2 = 0x200E;
inline constexpr u32 OID_PSEL_JOIN_PROMPT = 0x2047;
inline constexpr u32 OID_PSEL_PORTRAIT_P1 = 0x204A;
inline constexpr u32 OID_PSEL_PORTRAIT_P2 = 0x204B;
inline constexpr u32 OID_PSEL_HEADER = 0x204D;
inline constexpr u32 OID_PSEL_PROMPT = 0x2055;
inline constexpr u32 OID_PSEL_BIO = 0x2056;
inline constexpr u32 OID_PSEL_FLAMES = 0x2068;
inline constexpr u32 OID_PSEL_BACKDROP = 0x2069;

// Section slots of the screen's art.
inline constexpr u32 PSEL_ART_SLOT = 14;
inline constexpr u32 PSEL_ICONS_SLOT = 15;
inline constexpr u32 PSEL_ALT_SLOT_P1 = 16; // + 1 for player 2

// Sounds.
inline constexpr s32 SND_PSEL_START = 1129;
inline constexpr s32 SND_PSEL_JOIN = 1135;
inline constexpr s32 SND_PSEL_CURSOR_P1 = 1139;
inline constexpr s32 SND_PSEL_CURSOR_P2 = 1140;
inline constexpr s32 SND_PSEL_CHOOSE_P1 = 1144;
inline constexpr s32 SND_PSEL_CHOOSE_P2 = 1145;
inline constexpr s32 SND_PSEL_ALT_COSTUME = 1156;
inline constexpr s32 SND_PSEL_LEAVE = 466;

// Idle ticks before the screen falls back to mode select.
inline constexpr f32 PSEL_TIMEOUT_TICKS = 2700.0f;

// ---- lock tests ----
// 1 when the fighter (alt 0) or its alternate costume (alt non-zero) is locked; a fighter
// outside 0..24 is locked.
s32 is_char_locked(s32 fighter, s32 alt);
// 1 when the arena is outside 0..25 or unlocked neither by a profile nor by default.
s32 is_bgnd_locked(s32 arena);

// ---- the screen ----
void psel_init_global_vars();
void pselect_init();
f32 p_pselect();
// The cell a move from cell in direction (0 left, 1 right, 2 up, 3 down) reaches, passing over
// locked fighters; -1 when none is reached before the edge.
s32 psel_step_cell(s32 cell, s32 direction);
void update_header_art();
void ck_add_selbox(s32 player);
void restart_psel_timeout();
// The player (0 or 1) whose press the running switch process handles.
s32 psel_pressing_player();
void do_random_select(s32 player);
void set_char(s32 player, s32 pad);

f32 p_psel_move();
f32 p_pselect_timeout();
f32 p_flash_text();
f32 p_p1_alt_vs_char();
f32 p_p2_alt_vs_char();
f32 p_delayed_delete_p1_cursor();
f32 p_delayed_delete_p2_cursor();
f32 p_start_loading_character_files();
f32 p_name_snd_active();

// ---- switch handlers of game state 2 (pressing player in switch_pdata); the bars' own
// handlers are in frontend/pselect_bars.h, L1's in frontend/pselect_profbar.h ----
f32 p_psel_rup_button();
f32 p_psel_rrt_button();
f32 p_psel_rdn_button();
f32 p_psel_rlt_button();
f32 p_pselect_select_button();
f32 p_pselect_start();
f32 p_psel_lup_button();
f32 p_psel_lrt_button();
f32 p_psel_ldn_button();
f32 p_psel_llt_button();
f32 p_pselect_choose();

// A player-select effect reference.
extern qxitem fire_wif_item;
// The first flame strip made: the profile bars are drawn just in front of it.
extern qxitem psel_flames_item;
