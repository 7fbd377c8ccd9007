#pragma once
// Controllers as the game sees them: the scan that turns the four ports into each player's input
// words, the assignment of ports 0 and 1 to players 0 and 1, the controller-removed screen and
// rumble; the dispatch of new presses to per-state handler processes, the switch queries; and
// the press logs with the practice display.
//
// There are 17 switches. Bit n of the input words is switch n; a player's switch table row n
// says which bits trigger switch n's routine.
#include "kernel/qx_proc.h"

inline constexpr s32 NUM_SWITCHES = 17;

// Switch numbers (rows of the switch tables).
inline constexpr s32 SW_L2 = 0;
inline constexpr s32 SW_R2 = 1;
inline constexpr s32 SW_L1 = 2;
inline constexpr s32 SW_R1 = 3;
inline constexpr s32 SW_RUP = 4;
inline constexpr s32 SW_RRT = 5;
inline constexpr s32 SW_RDN = 6;
inline constexpr s32 SW_RLT = 7;
inline constexpr s32 SW_SELECT = 8;
inline constexpr s32 SW_LAS = 9;
inline constexpr s32 SW_RAS = 10;
inline constexpr s32 SW_START = 11;
inline constexpr s32 SW_LUP = 12;
inline constexpr s32 SW_LRT = 13;
inline constexpr s32 SW_LDN = 14;
inline constexpr s32 SW_LLT = 15;
inline constexpr s32 SW_ESCAPE = 16;

// Process identifiers.
inline constexpr u32 PID_RUMBLE = 0x2064;
inline constexpr u32 PID_CNT_REMOVED_P1 = 0x2065;
inline constexpr u32 PID_CNT_REMOVED_P2 = 0x2066;
inline constexpr u32 PID_SWITCH_LOG_FADEOFF = 0x206C;
inline constexpr u32 PID_SWITCH = 0x3002;

// Object ids of the controller-removed screen and of the practice display.
inline constexpr u32 OID_CNT_REMOVED_TEXT_P1 = 8319;
inline constexpr u32 OID_CNT_REMOVED_TEXT_P2 = 8320;
inline constexpr u32 OID_CNT_REMOVED_BOX = 8321;
inline constexpr u32 OID_SWITCH_LOG = 8323;

// ---- controller driver and switch scanning ----

// Input words per slot; slot 0 is player 0's, slot 1 player 1's, slots 2 and 3 stay clear.
extern u32 pad1_current, pad2_current, pad3_current, pad4_current;
extern u32 pad1_prev, pad2_prev, pad3_prev, pad4_prev;
extern u32 pad1_change, pad2_change, pad3_change, pad4_change;
// Sticks, one byte each from the top: main x + 127, 126 - main y, C x + 127, 126 - C y.
extern u32 pad1_sticks, pad2_sticks, pad3_sticks, pad4_sticks;
// Four per slot: current, prev, sticks, change.
extern u32* const ctrl_pad_ptrs[16];

// Stick dead zones (all 48).
extern u8 pad1_lt_x_adj, pad1_rt_x_adj, pad1_lt_y_adj, pad1_rt_y_adj;
extern u8 pad2_lt_x_adj, pad2_rt_x_adj, pad2_lt_y_adj, pad2_rt_y_adj;

// Per switch: the controller button that drives it, -1 for none.
extern const s32 gc_controller_offset_tbl[NUM_SWITCHES];
// Reset channel masks of ports 0 to 3, then -1.
extern const u32 pad_channels[5];

extern s32 p1_controller_num, p2_controller_num; // the player's port, -1 none
extern s32 p1_removed_from, p2_removed_from;     // port pulled while it mattered, -1 none
extern u32 pad1_rumble_available, pad2_rumble_available;
extern u32 p1_rumble_on, p2_rumble_on;
extern s32 pad_reset_count;
extern u32 pad_disabled[2];
extern qxitem cnt_rem_fadebox_item;
extern u32 need_to_unmute;

struct qxpdata_rumble {
    qxhdr header;
    s32 port;
    s32 strength; // carried, not used: the motor only goes on and off
    s32 ticks;
};

struct qxpdata_cnt_removed {
    qxhdr header;
    s32 port;
    s32 pid;
};

s32 init_controller();
void scan_switches();
s32 get_num_controllers();
s32 assign_controller(s32 port);
void unassign_controller(s32 port);
void controller_removed_check();
void turn_rumble_on(s32 port, s32 strength);
void turn_rumble_off(s32 port);
s32 is_rumble_available(s32 player);
qxproc* ck_rumble_controller(s32 player, s32 strength, s32 ticks);
void turn_all_rumble_motors_off();
f32 p_rumble_controller();
f32 p_do_controller_removed();

// ---- switch dispatch by game state ----

struct pad_table {
    u32 mask;
    qxproc_code proc;
    const char* name;
};

extern const pad_table default_pad_table[NUM_SWITCHES];
extern pad_table pad1_array[NUM_SWITCHES];
extern pad_table pad2_array[NUM_SWITCHES];

struct qxpdata_switch {
    qxhdr header;
    u32 player;
};

extern u32 disable_controllers;
// The data record of the running switch process (a qxpdata_switch), 0 otherwise.
extern qxhdr* switch_pdata;

// Handler per game state 0 to 20, per switch.
inline constexpr s32 PAD_JUMP_STATES = 21;
using pad_jump_tbl = qxproc_code[PAD_JUMP_STATES];
extern const pad_jump_tbl pad_l2_jump_tbl, pad_r2_jump_tbl, pad_l1_jump_tbl, pad_r1_jump_tbl,
    pad_rup_jump_tbl, pad_rrt_jump_tbl, pad_rdn_jump_tbl, pad_rlt_jump_tbl, pad_select_jump_tbl,
    pad_lt_stick_btn_tbl, pad_rt_stick_btn_tbl, pad_start_jump_tbl, pad_lup_jump_tbl,
    pad_lrt_jump_tbl, pad_ldn_jump_tbl, pad_llt_jump_tbl, pad_escape_jump_tbl;

void unstack_switches();
f32 pad_l2_proc();
f32 pad_r2_proc();
f32 pad_l1_proc();
f32 pad_r1_proc();
f32 pad_rup_proc();
f32 pad_rrt_proc();
f32 pad_rdn_proc();
f32 pad_rlt_proc();
f32 pad_select_proc();
f32 pad_lt_stick_btn_proc();
f32 pad_rt_stick_btn_proc();
f32 pad_start_proc();
f32 pad_lup_proc();
f32 pad_lrt_proc();
f32 pad_ldn_proc();
f32 pad_llt_proc();
f32 pad_escape_proc();
f32 suicide();

s32 check_switch(s32 player, s32 sw);
s32 check_switch_edge(s32 player, s32 sw);
void eat_switch_edge(s32 player, s32 sw);
u32 get_stick_pos(s32 player);
void turn_controllers_on();
void turn_controllers_off();
void flush_controller_switch_buffers();
void pre_switchp(qxproc* proc);
void post_switchp(qxproc* proc);
void debug_print_message(const char* text);
void debug_error_message(const char* text);
// Test seam: every debug error is handed to the hook (0: none); the game shows none.
void debug_error_set_test_hook(void (*hook)(const char* text));
void vdebug_print_message(const char* format, ...);

// ---- switch logs ----

inline constexpr s32 SWITCH_LOG_SIZE = 30;
inline constexpr s32 PRACTICE_LIST_SIZE = 5;

struct switch_log_entry {
    s32 sw;   // switch number; -1 when cleared
    u32 tick; // exec_tick_ctr at the press; all ones when cleared
    const char* name;
};
using switch_log = switch_log_entry[SWITCH_LOG_SIZE];

// Buttons (switches other than 12..15) and control-pad directions (12..15) per player.
extern switch_log p1_switch_log, p1_pad_switch_log, p2_switch_log, p2_pad_switch_log;
// The newest entry; -1 before the first press of the run.
extern s32 p1_log_index, p1_pad_log_index, p2_log_index, p2_pad_log_index;
extern s32 practice_p1_list[PRACTICE_LIST_SIZE], practice_p2_list[PRACTICE_LIST_SIZE];
extern s32 practice_p1_index, practice_p2_index;
extern u32 sw_log_on;
// Per switch, the icon text in font 9; " " for none.
extern const char* const practice_font_offset_tbl[NUM_SWITCHES];

void log_switch(s32 player, s32 sw, u32 tick, const char* name, s32 kind);
void init_switch_log();
void turn_switch_log_on();
void turn_switch_log_off();
void show_sw_log();
f32 p_switch_log_fadeoff();
