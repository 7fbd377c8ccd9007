#pragma once
// A new profile's first screens: the name typed on a grid of characters, its confirmation and
// the choice of one of 24 icons, then the code entry. Also the burning backdrop behind every
// profile screen.
#include "persist/plyrprofile.h"
#include "platform/os/OSTypes.h"

struct screen_obj;

// The name being entered: ten places ("_" where not typed yet) and a terminator, and its length.
extern char player_name[PROFILE_NAME_BYTES];
extern s32 player_name_length;
// The chosen icon 0..23.
extern u8 player_icon;

// A cell of the character grid. The neighbours wrap around rows and columns; on the bottom row
// the space stands under column 6, delete under columns 7 and 8, done under column 9.
struct pne_alpha_cell {
    s32 x, y;
    u8 up, down, left, right;
    char character; // '_' for delete, 0 for done
};
inline constexpr s32 NUM_PNE_ALPHA_CELLS = 39;
inline constexpr s32 PNE_CELL_SPACE = 36;
inline constexpr s32 PNE_CELL_DELETE = 37;
inline constexpr s32 PNE_CELL_DONE = 38;
extern const pne_alpha_cell pne_alpha_data_table[NUM_PNE_ALPHA_CELLS];
// x of each of the ten characters of the name display (at y 380).
extern const s32 pne_name_x_positions[PROFILE_NAME_BYTES - 1];

struct pne_icon_cell {
    s32 x, y;
    u8 up, down, left, right;
    u8 icon;
    u32 large_art;
};
inline constexpr s32 NUM_PNE_ICON_CELLS = 24;
extern const pne_icon_cell pne_icon_data_table[NUM_PNE_ICON_CELLS];

// The grid cell under the cursor, and the cursor's picture (0 while no screen shows it).
extern s32 current_pne_cursor_pos;
extern screen_obj* pne_cursor;

// The cursor's scale on a grid cell: 1 on characters, wider and flatter on the keys.
struct pne_cursor_size {
    f32 x, y;
};
pne_cursor_size pne_cursor_size_of(s32 cell);

// Object ids and processes.
inline constexpr u32 OID_NAME_SCREEN = 12359;
inline constexpr u32 OID_NAME_TEXT = 12360;
inline constexpr u32 OID_NAME_CONFIRM_TEXT = 12364;
inline constexpr u32 OID_ICON_SCREEN = 12361;
inline constexpr u32 OID_FIRE_BACKDROP = 12366;
inline constexpr u32 PID_PNE_CURSOR_BLINK = 12356;

// The fire and smoke behind the profile screens: the model, its ten flames, the sound, the
// camera.
void start_fire_and_smoke_backdrop();

// "PLAYER n" (general text 10) with the lowest n no profile on the cards (not in use) has, cut to
// ten characters, the rest of the ten places underscores; length gets the name's length.
void pne_set_players_name_to_default(char name[PROFILE_NAME_BYTES], s32* length);
// The first typing key empties the default name: ten underscores, length 0, first cleared.
void ck_first_button_press(s32* first, s32* length, char name[PROFILE_NAME_BYTES]);
// 1 when a profile on the cards that is not in use has this name (an underscore among the first
// ten characters ends the name).
s32 does_name_already_exist(const char* name);

// What a grid key does to the name: a character (or the space) is put at the end while there is
// room, delete takes the last one away; the first key of either kind empties the default name
// first. true when the name changed.
bool pne_type_key(s32 cell, s32* first, s32* length, char name[PROFILE_NAME_BYTES]);
// The confirmed name: every underscore among the ten places becomes a terminator.
void pne_confirm_name(char name[PROFILE_NAME_BYTES]);

// Top-process routines; each continues into the next screen.
f32 p_player_name_entry();
f32 p_player_name_confirmation();
f32 p_player_icon_selection();
