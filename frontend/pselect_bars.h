#pragma once
// Player select's side bars: each selecting player slides out a handicap bar (L2 or RRT), a
// wager bar (R2; both out opens the wager screen) and an arena bar (R1). The select flags word
// of each player says which bar holds that player's input; the gates below keep them apart.
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

// ---- bars in general ----

// The data of every bar process: the bar slides by step each tick until it reaches target.
struct qxpdata_psel_bar {
    qxhdr header;
    s32 player;
    s32 step;
    s32 target;
};

inline constexpr s32 PSEL_BAR_PARKED_X[2] = {-197, 581};
inline constexpr s32 PSEL_BAR_OUT_X[2] = {0, 384};
inline constexpr s32 PSEL_BAR_STEP = 30;

inline constexpr u32 PID_PSEL_HANDICAP_BAR = 0x2041; // + 1 for player 2
inline constexpr u32 PID_PSEL_BET_BAR = 0x2043;      // + 1 for player 2
inline constexpr u32 PID_PSEL_ARENA_BAR = 0x204B;
inline constexpr u32 PID_PSEL_ARENA_FADE = 0x204C;
inline constexpr u32 PID_PSEL_ARENA_FADE_2 = 0x2007;
inline constexpr u32 PID_PSEL_BET_NO_COINS = 0x2063;

inline constexpr u32 OID_PSEL_BET_PANEL = 0x204E;
inline constexpr u32 OID_PSEL_ARENA_FRAME = 0x2061;
inline constexpr u32 OID_PSEL_ARENA_HALVES = 0x2064;
inline constexpr u32 OID_PSEL_WALLET = 0x2065;
inline constexpr u32 OID_PSEL_WALLET_TEXT = 0x2066;
inline constexpr u32 OID_PSEL_ARENA_BAR = 0x2067;
inline constexpr u32 OID_PSEL_NO_COINS = 0x207E;

inline constexpr s32 SND_BAR_IN = 1146;
inline constexpr s32 SND_BAR_OUT = 1147;
inline constexpr s32 SND_BAR_TICK = 1141;

// Makes the player's parked bars that are missing (handicap and wager outside the quest and
// practice, arena outside the quest).
void make_psel_side_bars(s32 player);
// Forgets every bar reference (the objects die with the screen).
void clear_psel_bar_items();

// ---- handicap ----

f32 p_pselect_handicap();
f32 move_handicap_bar();
void update_handicap_bar_verts();
// The value change while the player holds the direction (0 left, 1 right).
void psel_change_handicap(s32 player, s32 direction);

// ---- wager ----

extern s32 current_bet;  // the stake in coins, 0 none
extern s32 current_coin; // the stake's coin kind 0..5
extern s32 coin_offset;  // its row of coin_order_tbl
extern s32 f_bet_screen_active;
extern s32 f_bet_canceled;
extern const s32 coin_order_tbl[6];
extern const u32 dukral_types[6];

struct wallet_row {
    u32 art; // 0 ends the table
    qxitem* item;
    s32 dx, dy;
};
extern const wallet_row p1_wallet_stuff[9];
extern const wallet_row p2_wallet_stuff[9];

// Balances above this show as this.
inline constexpr u32 WALLET_SHOWN_MAX = 1000000;

f32 p_pselect_bet_button();
f32 p_plyr_place_bet();
f32 p_psel_bet_no_coins();
s32 ck_ok_to_bet();
s32 ck_enough_coins_to_bet();
// UP (switch 12) or DOWN (14) held on the wager screen.
void adjust_bet(s32 player, s32 sw);
// LEFT (0) or RIGHT (1) on the wager screen.
void psel_change_coin(s32 player, s32 direction);
void psel_accept_bet(s32 player);
void ck_bet_screen_no_button(s32 player);
void restore_pselect_screen();
void update_bet_bar_text();
// The player's wager bar made again, parked.
void make_psel_bet_bar(s32 player);
void update_dukral_wallets();
// The wager, its coin kind and the kind cursor back to 0.
void reset_psel_wager();
// A player's balance of a coin kind as the stake may use it.
s32 bet_balance(s32 player, s32 kind);

void award_bet();
void ck_restore_kiddy();
s32 get_curr_coin_offset();

// ---- arena ----

struct sel_bgnd_row {
    u32 left, right; // art ids; 0 for a row without pictures
    s32 arena;
};
inline constexpr s32 NUM_SEL_BGND_ROWS = 18;
extern const sel_bgnd_row sel_bgnd_tbl[NUM_SEL_BGND_ROWS];
extern s32 curr_bgnd_selected;

f32 p_psel_r1_button();
f32 p_plyr_bgnd_bar_proc();
f32 fade_off_main_select_box();
f32 fade_on_main_select_box();
f32 fade_on_bgnd_select_box();
f32 fade_off_bgnd_select_box();
// The row after (direction 1) or before (0) from, passing over rows without pictures and
// locked arenas, wrapping; from itself when no other row is open.
s32 next_bgnd_row(s32 from, s32 direction);
void psel_arena_page(s32 player, s32 direction);
void psel_confirm_arena(s32 player);
void clear_psel_arena_choice();
// Both players' "ARENA" labels at their bars.
void update_arena_bar_text();

// ---- shared by the three bars ----

// Each player's bar objects and labels (weak references).
struct psel_side_bar_items {
    qxitem handicap_back, handicap_strip, handicap_text;
    qxitem bet_bar, bet_text;
    qxitem arena_bar, arena_text;
};
extern psel_side_bar_items psel_bar_items[2];

struct screen_obj;
u32& psel_flags_of(s32 player);
bool psel_has(s32 player, u32 bits);
bool psel_either_has(u32 bits);
screen_obj* psel_item_obj(const qxitem& item);
// Starts a bar process with its data; 0 when it cannot be made.
qxproc* start_psel_bar_proc(u32 pid, qxproc_code code, bool big, s32 player, bool opening);
// The running bar process's slide, one step a tick: the player's bit is kept set while the bar
// slides onto the screen and clear while it slides back (with the bar sound when it changes, if
// flag_sounds), then redraw runs. True once the bar stands at its target, false when it is gone.
bool run_psel_bar(u32 bit, qxitem psel_side_bar_items::*bar, void (*redraw)(), bool flag_sounds);
// A label replaced: the old text deleted, the new one remembered.
// In font 0, text object 0x200C; left-aligned at x, or right-aligned there when right is set.
void replace_bar_label(qxitem* item, const char* text, s32 x, s32 y, bool right);
