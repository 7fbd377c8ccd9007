#pragma once
// The coins: their six kinds, the award panel that shows an award on screen, the vault's two
// operations that change a balance and save it at once (undone when the save fails), the
// counting tick of a changing balance, and the vault's price warning.
#include "kernel/qx_struct.h"
#include "persist/zentharo_data.h"
#include "platform/os/OSTypes.h"

struct plyr_profile;
struct lang_string_row;


inline constexpr s32 COIN_KINDS = 6;
inline constexpr u32 DUKRALAWARD_SECTION = 0x179;
inline constexpr u32 DUKRALAWARD_SLOT = 17;

struct dukral_display_row {
    u32 artid;     // the coin picture (section 0x179)
    u8 r, g, b;    // the amount's colour
    s32 name_row;  // of oxu_string_table
};
extern const dukral_display_row dukral_display_list[COIN_KINDS];
// Rows 0 and 1 of the price warning in six columns (five languages and a spare English).
extern const lang_string_row warning_string_table[2];

// Adds the coins to the player's (0 or 1) balance and earned total and shows the award panel;
// returns when it has faded out (about 250 ticks). Sleeps: runs only inside a process.
void give_dukral_award(s32 player, u32 amount, s32 kind, s32 y);

// What the vault screen knows of the player and the cell under the cursor; the vault-side
// operations read it.
struct zentharo_vault_state {
    s32 player;           // 0 or 1
    s32 pad;              // the controller that entered the vault
    plyr_profile* profile; // 0: none
    s32 row, column;      // of the current cell
    s32 buying_again;     // the current cell was opened before
    s32 prize_kind;       // of the current cell: 100 + coin kind for a coin prize
    s32 prize_value;      // a coin prize's amount
    qxitem balance_text[COIN_KINDS]; // the on-screen balances, by coin kind
};
extern zentharo_vault_state vault_state;
// Where the vault shows each kind's balance.
struct dukral_string_position {
    s32 x, y;
};
extern const dukral_string_position dukral_string_positions[COIN_KINDS];

inline constexpr u32 PID_COUNTING_SOUND = 0x80AB;
inline constexpr s32 SND_COUNTING_TICK = 1186;
inline constexpr s32 SND_PRICE_WARNING = 1184;
// The counting tick's countdown, kept across uses.
extern s32 counting_sound_countdown;

// Counts the balance shown for the current cell's coin prize up to what the card holds: the
// prize itself was paid and saved with the purchase (deduct_dukrals).
void award_dukrals();
// 1 when the amount was taken and saved, 0 when not (no profile, the save failed: then nothing
// changed). A coin prize of the current cell, unless bought again, is paid in the same save.
s32 deduct_dukrals(u32 amount, s32 kind);
f32 p_counting_sound();
void display_price_warning();
