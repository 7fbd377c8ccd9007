#pragma once
// The pad maps (live, temporary, stored in the profile, default) and the rules that choose the
// live one; and the controller set-up screen (game state 16), where each player gives the game's
// functions other buttons and switches rumble on or off, driven by its switch handlers.
#include "kernel/switch.h"
#include "platform/os/OSTypes.h"

inline constexpr s32 GAME_STATE_CNT_SETUP = 16;

// Per player: 0 idle, 1 editing, 2 asked whether to store, 3 storing confirmed, 4 stored,
// 5 finished.
inline constexpr s32 CNT_IDLE = 0;
inline constexpr s32 CNT_EDITING = 1;
inline constexpr s32 CNT_ASKING = 2;
inline constexpr s32 CNT_CONFIRMED = 3;
inline constexpr s32 CNT_STORED = 4;
inline constexpr s32 CNT_FINISHED = 5;
extern s32 p1_cnt_setup_state, p2_cnt_setup_state;
// Cursor rows 0 to 9 (p1_pos and p2_pos, shared with player select): row 3 (rumble) is reached
// only sideways from row 4, row 8 resets to the defaults, row 9 leaves.
inline constexpr s32 CNT_ROW_RUMBLE = 3;
inline constexpr s32 CNT_ROW_DEFAULTS = 8;
inline constexpr s32 CNT_ROW_LEAVE = 9;
inline constexpr s32 CNT_ROWS = 10;
// 1: the player's profile is not written to the card when the screen ends.
extern s32 p1_exit_nosave, p2_exit_nosave;
extern u32 old_p1_state, old_p2_state;
// The function number of the face or shoulder button just pressed.
extern s32 button_pressed;
// The ticks the leave question waits for an answer.
inline constexpr f32 CNT_QUESTION_TICKS = 7200.0f;

struct button_data_row {
    s32 function; // -1: the rumble and leave rows
    u32 art;      // the button's picture
};
extern const button_data_row button_data_tbl[CNT_ROWS];
struct screen_xy {
    s32 x, y;
};
// Per row: player 1's icon, player 2's icon, player 1's cursor, player 2's cursor.
extern const screen_xy button_pos_tbl[CNT_ROWS][4];

inline constexpr u32 PID_CNT_SETUP_START_P1 = 0x204F;
inline constexpr u32 PID_CNT_SETUP_START_P2 = 0x2050;
inline constexpr u32 OID_CNT_BACKGROUND = 0x206A;
inline constexpr u32 OID_CNT_PANELS = 0x206B;
inline constexpr u32 OID_CNT_BUTTONS = 0x206C;
inline constexpr u32 OID_CNT_CURSORS = 0x206D;
inline constexpr u32 OID_CNT_TEXTS = 0x206E;
inline constexpr u32 SND_CNT_CHANGE = 1141;
inline constexpr u32 SND_CNT_QUESTION = 1144;

f32 p_controller_setup();
void init_controller_setup();
void update_button_art();
// The remap of the pressing player's temporary map by button_pressed.
void p_button_press(s32 player);
f32 p_cnt_setup_start_button_bigstack();

f32 p_cnt_setup_l2_button();
f32 p_cnt_setup_r2_button();
f32 p_cnt_setup_l1_button();
f32 p_cnt_setup_r1_button();
f32 p_cnt_setup_rup_button();
f32 p_cnt_setup_rrt_button();
f32 p_cnt_setup_rdn_button();
f32 p_cnt_setup_rlt_button();
f32 p_cnt_setup_select_button();
f32 p_cnt_setup_las_button();
f32 p_cnt_setup_start_button();
f32 p_cnt_setup_lup_button();
f32 p_cnt_setup_lrt_button();
f32 p_cnt_setup_ldn_button();
f32 p_cnt_setup_llt_button();

// Per-player use of the temporary button mapping.
extern u32 p1_use_temp_pad_array;
extern u32 p2_use_temp_pad_array;

// The players' temporary maps: the map set up without a profile, or the one being edited.
extern pad_table tmp_pad1_array[NUM_SWITCHES];
extern pad_table tmp_pad2_array[NUM_SWITCHES];

// Copies player 0 or 1's live map: destination 1 into the temporary map, 2 into the player's
// profile with the live rumble switch, 3 into the default profile. 1 done, 0 another destination.
s32 save_controller_settings(s32 player, s32 destination);
// Fills the live map: source 0 the defaults, 1 the temporary map, 2 the profile (with its rumble
// switch). A stored map whose masks are not each of the 17 buttons once gives the defaults.
// 1 done, 0 another source.
s32 load_controller_settings(s32 player, s32 source);
// Each of the 17 buttons exactly once: anything else would leave a function without a button or
// give a row a mask the dispatch cannot name.
bool masks_are_buttons(const struct stored_pad_entry* stored);
// The maps for the moment: the defaults outside a running fight; in one, each player's profile
// map, else the temporary map when the player set one up, else the defaults.
void update_controller_settings();
