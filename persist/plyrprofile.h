#pragma once
// The player profile: the record, the two players' loaded profiles, the unlock words, the vault
// bits, identity, and the searches and counts over the profiles of both cards. On the card a
// profile is 508 big-endian bytes (write_plyr_profile / read_plyr_profile); in memory it is the
// native record below.
#include "platform/os/OSTypes.h"

inline constexpr u32 PLYR_PROFILE_BYTES = 508;
inline constexpr s32 PROFILE_NAME_BYTES = 11; // 10 characters and a terminator
inline constexpr s32 PROFILE_CODE_BYTES = 6;
inline constexpr s32 PROFILE_PAD_ENTRIES = 17;
inline constexpr s32 NUM_COIN_KINDS = 6;
inline constexpr s32 NUM_COFFIN_BITS = 676;
inline constexpr s32 COFFIN_BYTES = 85;
inline constexpr s32 PROFILES_PER_CARD = 8;
inline constexpr u8 PROFILE_NO_ICON = 24;

// Unlock categories.
inline constexpr s32 UNLOCK_FIGHTERS = 1;
inline constexpr s32 UNLOCK_COSTUMES = 2;
inline constexpr s32 UNLOCK_ARENAS = 3;
inline constexpr s32 UNLOCK_ENDINGS = 4;

// A controller map entry as the profile keeps it. name_ref is written as the function index and
// never read back: names come from the default pad table.
struct stored_pad_entry {
    u32 mask;     // the one button bit that triggers the function
    u32 function; // row of default_pad_table
    u32 name_ref;
};

struct plyr_profile {
    u8 byte0; // 100 by default; kept as it is
    char name[PROFILE_NAME_BYTES];
    u8 code[PROFILE_CODE_BYTES]; // symbols 1..12
    u8 icon;                     // 0..23, PROFILE_NO_ICON for none
    u8 reserved19;
    u32 versus_wins;
    u32 versus_losses;
    u32 ladders_completed;
    u32 reserved32;
    u8 quest_trials[24]; // per fighter, 0..10
    u8 quest_training;   // 0..8
    u8 reserved61[3];
    u32 coins[NUM_COIN_KINDS];
    u32 coins_earned[NUM_COIN_KINDS];
    u32 coins_spent[NUM_COIN_KINDS];
    u32 coins_won[NUM_COIN_KINDS];
    u32 coins_lost[NUM_COIN_KINDS];
    u8 coffin_bits[COFFIN_BYTES]; // opened vault cells, bit n = bit n%8 of byte n/8
    u8 reserved269[3];
    u32 rumble;
    stored_pad_entry pad_map[PROFILE_PAD_ENTRIES];
    u32 valid; // 1 a profile, 0 an empty slot
    u32 unlocked_fighters;
    u32 unlocked_costumes;
    u32 unlocked_arenas;
    u32 unlocked_endings;
    u8 strength_level;
    u8 shell_level;
    u8 reserved502[2];
    u32 identifier; // random, drawn when the profile is created
};

// The card form, field by field.
void write_plyr_profile(const plyr_profile& p, u8 out[PLYR_PROFILE_BYTES]);
void read_plyr_profile(const u8 in[PLYR_PROFILE_BYTES], plyr_profile* p);

extern plyr_profile p_default_profile;

extern plyr_profile p1_profile, p2_profile;
extern s32 p1_profile_status, p2_profile_status; // 1 loaded from a card, 0 none
extern s32 p1_profile_device, p2_profile_device; // card slot 0..1, -1 none
extern s32 p1_profile_slot, p2_profile_slot;     // profile slot 0..7, -1 none
extern s32 p1_profile_load_complete, p2_profile_load_complete;

// The union of the fighters, costumes and arenas unlocked by every profile on usable cards.
extern u32 gp_data[3];

// Copies text as a profile name: at most 10 characters, always terminated, the rest zero.
void copy_profile_name(char dest[PROFILE_NAME_BYTES], const char* text);

s32 is_mark_as_unlocked(const plyr_profile* profile, s32 category, s32 n);
void mark_as_unlocked(plyr_profile* profile, s32 category, s32 n);
void mark_as_locked(plyr_profile* profile, s32 category, s32 n);
void summarize_unlocked_items();

s32 compare_profiles(const plyr_profile* a, const plyr_profile* b);
s32 get_coffin_bit(const u8* bits, s32 n);
// The log's account of a profile just logged in: coins by kind, the vault cells opened, the
// endings, the ladders and the mini-game and training levels.
void report_logged_in_profile(const plyr_profile& p);
void set_coffin_bit(u8* bits, s32 n, s32 value);

void set_profile_to_default(plyr_profile* record);
void init_player_profiles();
void unload_p1_player_profile();
void unload_p2_player_profile();
void unload_player_profiles();

void memory_save_profile(s32 player, plyr_profile* dest);
void memory_load_profile(s32 player, const plyr_profile* src);
s32 move_profile_p2_to_p1();
s32 move_profile_p1_to_p2();
void mark_profile_as_in_use(s32 card, s32 slot);

// Cyclic searches over card 0 slots 0..7 then card 1 slots 0..7; the start is not tested. No
// result: null, with card and slot -1.
plyr_profile* find_next_profile(s32* card, s32* slot);
plyr_profile* find_previous_profile(s32* card, s32* slot);
plyr_profile* find_next_matching_profile(const u8* code, s32* card, s32* slot);
plyr_profile* find_previous_matching_profile(const u8* code, s32* card, s32* slot);

s32 count_all_matching_names(const char* name);
s32 count_all_matching_codes(const u8* code);
s32 count_all_profiles();
s32 how_many_used_slots(s32 card);

// 0 usable with the data file, 1 no card, 2 full, 3 no file but room for it, 4 error,
// 5 unformatted, 6 incompatible, 7 other market, 8 wrong device, 9 system area corrupt,
// 10 damaged data file.
s32 get_card_category(s32 card);

void check_new_mu_for_in_use_profiles(s32 card);
s32 validate_save_location(s32 player);

// ---- the boot screens ----

inline constexpr u32 PID_PPWLS_TIMEOUT = 0x303D;
inline constexpr u32 PPWLS_TIMEOUT_TICKS = 600;
// Set when the loaded-profiles screen should end (accept pressed or timeout).
extern u32 ppwls_input_done;
extern u32 need_to_rebuild_boxes;

// The first top process: the boot picture, then the loaded-profiles screen.
f32 p_player_profile_boot_screen_entry_point();
f32 p_player_profile_whats_loaded_screen();
// Restarts the loaded-profiles screen's countdown (the presence scan calls it on every card
// change).
void reset_ppwls_timeout();
// Counts 600 ticks without a card message and with a usable card, then ends the screen.
f32 p_reset_ppwls_timeout();

// ---- the card boxes and the storage location select ----

// A profile icon's pictures: small (permanent art) and large (name-entry art).
struct ppwls_icon_row {
    u32 small_art;
    u32 large_art;
};
extern const ppwls_icon_row ppwls_icon[PROFILE_NO_ICON];
// Per card: general texts "MEMORY CARD" and the slot's name.
extern const u32 memcard_box_title[2][2];

// The box of card in the left (side 0) or right half (1), by the card's category.
void build_box(s32 card, s32 side);
// card on the left, card + 1 on the right; clears need_to_rebuild_boxes.
void build_boxes(s32 card);
void build_select_location_boxes(s32 card);

// The storage select's choice: card and slot of the new profile, -1 until chosen.
extern s32 ppwssl_chosen_device_index;
extern s32 ppwssl_chosen_slot;
extern u32 ppwssl_input_done;
extern const u32 memcard_choose_table[2];
extern const s32 memcard_choose_cursor_y[2];
// The two slot-choice rows; 0 when a picture could not be made.
s32 build_pp_selection_list();
// Stores the entered profile (name, icon, code) in the first free slot of the chosen card.
f32 p_player_profile_select_storage_location();
