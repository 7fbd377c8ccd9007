#pragma once
// The move-list screen opened from the pause menu: the chosen player's fighter's moves in four
// lists (its three fighting styles and the common moves), each a scrolling window of five lines
// with the move's name, an optional second line and its buttons drawn as glyphs the way the
// player's controller map binds them. The fight's 2D overlay is set aside while it is up; the
// pause menu comes back when it ends.
#include "kernel/qx_struct.h"
#include "kernel/switch.h"
#include "fight/qx_cmdscript.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

inline constexpr u32 PID_MOVELIST = 0x9008;
inline constexpr u32 PID_MOVELIST_WAIT = 0x9009;
// Object ids.
inline constexpr u32 OID_MOVELIST_TEXT = 0x9009;  // the move lines
inline constexpr u32 OID_MOVELIST_PANEL = 0x900a; // panel, bar, counter, icon, name, arrows
inline constexpr u32 OID_MOVELIST_TITLE = 0x900c;
inline constexpr u32 OID_MOVELIST_FADE_BOX = 0x2057;

inline constexpr s32 MOVELIST_LISTS = 4; // the three styles, then the common moves
inline constexpr s32 MOVELIST_COMMON = 3;
inline constexpr s32 MOVELIST_MAX_MOVES = 35;
inline constexpr s32 MOVELIST_SLOTS = 5;
// A move's texts are copied out of the script: a script may share one text between moves, and
// the buttons are rewritten per player.
inline constexpr s32 MOVELIST_TEXT_BYTES = 48;

struct movelist_move {
    char name[MOVELIST_TEXT_BYTES];
    char second_line[MOVELIST_TEXT_BYTES];
    char buttons[MOVELIST_TEXT_BYTES];
};

struct movelist_list {
    movelist_move moves[MOVELIST_MAX_MOVES];
    s32 count;
    qxitem title;
    s32 first_shown, current, last_shown;
};

// One shown line's three texts.
struct movelist_slot {
    qxitem name, second_line, buttons;
};

struct movelist_data {
    qxhdr header;
    qxpdata_plyr* plyr;
    s32 side;
    s32 pad_player; // whose presses drive the screen
    pad_table pad_map[NUM_SWITCHES];
    movelist_list lists[MOVELIST_LISTS];
    movelist_slot slots[MOVELIST_SLOTS];
    s32 active_list;
    s32 top_slot, highlight_slot, bottom_slot; // modulo 5
    qxitem fade_box, panel[4], hint, bar, counter, icon, name;
    qxitem arrows[4]; // up, down, left, right
    qxlist game_strings, game_screens; // the game's overlay, set aside
    s32 lists_aside;
    s32 mirrored; // the fighter stands to the right of the other
    cmo script;
    cmo_pool pool;
};

extern u32 movelist_active;
extern movelist_data* movelist_pdata;

// Opens the screen for player 0 or 1 (from the pause menu).
void show_movelist(s32 player);
f32 p_wait_for_movelist_completion();
f32 p_show_movelist();

// Script-callable: appends a move to list 0..3. The name's line feed starts its second line.
void add_move_desc(s32 list, const char* name, const char* buttons);

// The screen's steps; each answers 0 when a text or picture could not be made.
s32 init_common_movelist_items();
s32 init_style_movelists();
s32 show_move_names();
s32 change_active_move(s32 delta);
s32 switch_active_movelist(s32 delta);
s32 set_movelist_display_string(s32 entry, s32 slot, s32 y);
// 1 when the player's fighter stands to the right of the other as the camera sees them.
s32 movelist_fighter_on_right(const qxpdata_plyr* plyr);
