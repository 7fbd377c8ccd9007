#pragma once
// The vault screen: a room of 26 x 26 coffins walked with the camera, each labelled with its row
// and column letters, price and coin; buying one takes the price, marks the coffin opened,
// unlocks its prize and plays the opening.
#include "kernel/qx_struct.h"
#include "persist/zentharo_data.h"
#include "platform/kit3d/RwMatrix.h"

struct plyr_profile;
struct qxsobj;

// Grid geometry: cell (row, column) stands at (3 column - 37.5, 0, 62.5 - 5 row); the browsing
// camera at (x, 4.4, z + 4.5) of the current cell.
RwV3d keldross_cell_position(s32 row, s32 column);
RwV3d keldross_camera_position(s32 row, s32 column);

inline constexpr s32 KELDROSS_BLOCK_ROWS = 5;
inline constexpr s32 KELDROSS_BLOCK_COLUMNS = 9;
inline constexpr s32 KELDROSS_BLOCK_CELLS = KELDROSS_BLOCK_ROWS * KELDROSS_BLOCK_COLUMNS;
inline constexpr s32 KELDROSS_LOW_ROWS = 21;

// Process and object ids.
inline constexpr u32 PID_KELDROSS_LIGHT = 0x5009;
inline constexpr u32 PID_KELDROSS_COINS = 0x80A1;
inline constexpr u32 PID_KELDROSS_LETTERS = 0x80A2;
inline constexpr u32 PID_KELDROSS_DIGITS = 0x80A3;
inline constexpr u32 PID_LID_COIN = 0x80A4;
inline constexpr u32 PID_LID_LETTERS = 0x80A5;
inline constexpr u32 PID_LID_DIGITS = 0x80A6;
inline constexpr u32 PID_KELDROSS_TITLE = 0x80A7;
inline constexpr u32 PID_KELDROSS_NAME_FADE = 0x80A8;
inline constexpr u32 PID_KELDROSS_NOISE = 0x80A9;
inline constexpr u32 OID_KELDROSS_BLOCK = 0x8200;
inline constexpr u32 OID_OPENING_COFFIN = 0x8201;
inline constexpr u32 OID_KELDROSS_PICTURES = 0x8300;
inline constexpr u32 OID_KELDROSS_TEXTS = 0x8301;
inline constexpr u32 OID_KELDROSS_NAME_BARS = 0x8302;
inline constexpr u32 OID_KELDROSS_NAME = 0x8303;
inline constexpr u32 OID_KELDROSS_TITLE = 0x8305;
inline constexpr u32 OID_KELDROSS_COVER = 0x2057;
inline constexpr u32 OID_PRIZE_PICTURE = 0x8306;
inline constexpr u32 OID_PRIZE_TEXT = 0x8307;
inline constexpr u32 KELDROSS_ART_SECTION = 0x127;
inline constexpr s32 KELDROSS_ART_SLOT = 17;
inline constexpr s32 KELDROSS_PRIZE_SLOT = 15;
inline constexpr s32 KELDROSS_ARENA = 19;
inline constexpr s32 GAME_STATE_KELDROSS = 13;

// Sounds.
inline constexpr s32 SND_KELDROSS_MOVE = 1179;
inline constexpr s32 SND_KELDROSS_NO = 1182;
inline constexpr s32 SND_KELDROSS_BOUGHT = 1183;
inline constexpr s32 SND_LID_OPENS = 1170;
inline constexpr s32 SND_LID_OPEN = 1171;
inline constexpr s32 SND_LID_CLOSES = 1175;
inline constexpr s32 SND_LID_SHUT = 1176;
extern const s32 award_sound_table[5];
extern const s32 background_sounds[28];

// One glyph of a label: where it stands and which glyph of its texture it shows.
struct keldross_glyph {
    RwV3d pos;
    s32 glyph;
};
inline constexpr f32 KELDROSS_PARKED_Y = -1.0f; // spare digits wait below the floor

// Label layouts of one coffin standing at (x, z): the row letter and the column letter (the
// opened style +32), up to four price digits (the rest parked), and the coin of the price kind.
void set_letter_positions_and_values(s32 row, s32 column, s32 opened, f32 x, f32 z,
                                     keldross_glyph out[2]);
s32 set_number_positions_and_values(u32 price, f32 x, f32 z, keldross_glyph out[4]);
void set_dukral_positions_and_colors(u32 kind, f32 x, f32 z, keldross_glyph* out);

// The module state, reset by init_vars.
struct keldross_vars {
    s32 row, column;   // the cursor
    s32 data_present;
    s32 camera_moved;
    s32 pending_label_updates;
    s32 block_row, block_column; // origin of the detailed block
    s32 pad, player;
    plyr_profile* profile;
    s32 buying_again;
    s32 hide_current_labels;
    s32 held[4];        // right, left, up, down
    s32 repeat_counter;
    s32 last_row, last_column; // seen by adjust_level_of_detail
    s32 name_shown;
    qxitem arena_obj, block_obj, opening_obj;
    qxitem coffin_subobjects[KELDROSS_BLOCK_CELLS];
    qxitem row_subobjects[KELDROSS_LOW_ROWS];
    qxitem gold_sobj; // the arena's sub-object 27
    qxitem purchase_button, exit_button, wallet_bars[2];
    qxitem label_systems[3]; // coins, letters, digits
    qxitem lid_systems[3];
};
extern keldross_vars keldross;

// The labels the systems draw: 45 coins, 90 letters, 180 digits, and the lid's 1, 2 and 4.
struct keldross_label_set {
    keldross_glyph coins[KELDROSS_BLOCK_CELLS];
    keldross_glyph letters[2 * KELDROSS_BLOCK_CELLS];
    keldross_glyph digits[4 * KELDROSS_BLOCK_CELLS];
    keldross_glyph lid_coin[1];
    keldross_glyph lid_letters[2];
    keldross_glyph lid_digits[4];
};
extern keldross_label_set keldross_labels;

void init_vars();
// Each recomputes its labels when an update is pending and takes one pending update.
void update_coffin_dukrals();
void update_coffin_letters();
void update_coffin_numbers();
void update_opening_coffin_labels(s32 particles); // 1 coin, 2 letters, 4 digits

f32 p_redeem_zentharo();
f32 p_redeem_zentharo_main_loop();
void handle_controller_input();
s32 do_confirm_dialog(s32 kind);
void adjust_level_of_detail();
f32 p_zoom_in_and_open_coffin();
void display_prize_description(s32 cell);
void replace_coffin_with_opening_coffin(s32 cell);
void replace_opening_coffin_with_standard_coffin(s32 cell);
void init_heads_up_display();
void display_player_dukrals();
f32 p_fade_player_name();
f32 p_display_keldross_title();
f32 p_play_random_noise();
f32 p_move_light_with_camera();
// The ambient bag: sounds left (kept for the whole run).
s32 keldross_noises_left();
