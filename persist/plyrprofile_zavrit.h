#pragma once
// Player codes: six symbols, each entered with one of twelve buttons. The code screens of a new
// profile (entry, confirmation, the reminder after it was stored), the lookup of a code on the
// cards with a choice among several profiles, and the profile gate in front of the quest, the
// vault and the gallery.
#include "persist/plyrprofile.h"
#include "platform/os/OSTypes.h"

// One code button: the switch and the symbol it enters.
struct zavrit_button {
    s32 sw;
    u8 symbol;
};
inline constexpr s32 NUM_ZAVRIT_BUTTONS = 12;
// In the order the buttons are looked at: when several are pressed in one tick the first wins.
extern const zavrit_button pne_zavrit_data_table[NUM_ZAVRIT_BUTTONS];

// The symbol of the first code button newly pressed on the player's controller, 0 for none.
u8 first_zavrit_symbol(s32 pad);

// The code of the profile being created.
extern u8 player_zavrit[PROFILE_CODE_BYTES];

// Processes.
inline constexpr u32 PID_ZAVRIT_FLASH = 0x303C;   // 12348
inline constexpr u32 PID_ZAVRIT_EXAMPLE = 0x303F; // 12351
// Object ids: the choice display per player, drawn in the message overlay.
inline constexpr u32 OID_PROFILE_CHOICE_P1 = 12382;
inline constexpr u32 OID_PROFILE_CHOICE_P2 = 12383;
// The code screens and their six slots.
inline constexpr u32 OID_ZAVRIT_SCREEN = 12362;
inline constexpr u32 OID_ZAVRIT_SLOTS = 12363;

// Ticks between the choice's card-status refreshes.
inline constexpr s32 CHOICE_REFRESH_TICKS = 121;
// Attempts at confirming a new code.
inline constexpr s32 ZAVRIT_CONFIRM_ATTEMPTS = 3;

// Top-process routines of the new profile's code screens; each ends in the next screen.
f32 p_player_zavrit_entry();
f32 p_player_zavrit_confirmation();
f32 p_player_zavrit_remember();
f32 p_zavrit_entry_reset_flash();
f32 p_player_zavrit_example();

// The gate (a top-process routine) for the mode of play set: 2 quest, 3 vault, 7 gallery.
f32 p_player_zavrit_check();

// Looks the code up among the profiles not in use: result 1 none, 2 found (the slot is marked
// in use and its image returned), 3 the player backed out of the choice. card and slot are the
// profile's place, -1 when none.
plyr_profile* scan_storage_for_code(s32* result, s32 player, s32 pad, const u8* code, s32* card,
                                    s32* slot, s32 x, s32 y);
// One candidate of the choice at (x, y), in the message overlay.
void display_profile_choice(s32 player, s32 card, s32 slot, s32 x, s32 y);
