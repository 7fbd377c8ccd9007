#pragma once
// Shell-game mini-game: a coin is shown under one of three to six shells in a row, the shells are
// shuffled by swaps of neighbours, then each taking-part player picks a shell with a button within
// five seconds. A right pick pays coins; any right pick raises the shared level, none lowers it.
// Runs as the top process of game state 8 in arena 17.
#include "frontend/hagvornek_shared.h"
#include "kernel/qx_proc.h"
#include "platform/os/OSTypes.h"
#include "platform/kit3d/rwcore.h"
#include "sound/snd_req.h"

struct light_def;
struct qxobj;
struct qxsobj;

inline constexpr s32 GAME_STATE_LIRVASK = 8;
inline constexpr s32 LVK_LEVELS = 8;
inline constexpr s32 LVK_MAX_SHELLS = 6;
inline constexpr u32 LVK_SECTION = 0x10E;
inline constexpr s32 LVK_ARENA = 17;

// Screen and game object ids.
inline constexpr u32 OID_LVK_SIGN = 0x3039;
inline constexpr u32 OID_LVK_BUTTON = 0x3040;
inline constexpr u32 OID_LVK_SHELL = 0x3041;
inline constexpr u32 OID_LVK_HUD = 0x3042;
inline constexpr u32 OID_LVK_LABEL = 0x6013;
inline constexpr u32 OID_LVK_AWARD = 0x6014;
inline constexpr u32 OID_LVK_RESULT = 0x8308;

// The shell's sub-objects.
inline constexpr u32 LVK_SOBJ_SHELL = 2, LVK_SOBJ_COIN = 3, LVK_SOBJ_EMPTY = 4, LVK_SOBJ_SHADOW = 5;

// Sounds.
enum : s32 {
    LVK_SND_TITLE = 23,
    LVK_SND_LOST_A = 24,
    LVK_SND_LOST_B = 25,
    LVK_SND_WON = 26,
    LVK_MUSIC_INTRO = 1310,
    LVK_MUSIC_SHUFFLE = 1311,
    LVK_MUSIC_PICK = 1312,
    LVK_MUSIC_WON = 1313,
    LVK_MUSIC_LOST = 1314,
    LVK_SND_EMPTY = 1315,
    LVK_SND_COIN = 1316,
    LVK_SND_PICK = 1320,
};

struct lvk_level_row {
    u32 shell_artid;
    s32 shells;
    s32 ticks_per_swap;
    s32 swap_sound;
    s32 swaps;
    qxproc_code camera; // during the swaps
    const char* label;
    s32 award;
};
extern const lvk_level_row lvk_shell_game_data[LVK_LEVELS];
extern const RwV3d shell_position[LVK_MAX_SHELLS];
extern const char lvk_button_data[LVK_MAX_SHELLS];
struct lvk_image {
    u32 artid;
    s32 x, y;
};
// The two HUD halves and the platinum coin (the onyx coin replaces it in an onyx game).
extern const lvk_image lvk_image_list[3];
extern const light_def* const lirvask_shell_lights[];

// Per shell: its object and 1 for the one that holds the coin.
extern qxitem shell_obj[LVK_MAX_SHELLS];
extern s32 shell_status[LVK_MAX_SHELLS];

inline constexpr s32 LVK_NO_CHOICE = -1;
inline constexpr s32 LVK_NOT_PLAYING = -2;
inline constexpr s32 LVK_NO_DRAW = 100;

struct lvk_player {
    s32 input_on;
    s32 choice; // LVK_NO_CHOICE, LVK_NOT_PLAYING or a shell
    s32 picked;
    s32 finished;
    u32 saved_obj_flags;  // the object's four flag bytes
    u8 saved_plyr_flags;  // the fighter record's
};

struct lvk_state {
    lvk_player p[2];
    s32 two_players;
    s32 main_player; // the one who plays alone
    s32 coin_kind; // 0 platinum, 1 onyx
    s32 winner;
    s32 timer_running;
    qxitem coin_sobj; // the coin sub-object of the shell that holds it
    s32 last_setup, last_watch, last_victory, last_failure;
    qxitem hud[3];
    qxitem sign;
};
extern lvk_state lvk;
extern s32 lvk_shell_game; // the table level, 0..7
extern s32 lvk_loop_count; // the shared level
extern u32 lirvask_game;   // set while the shell game runs

// Rules.
// The table's row for a shared level: capped at 7 (a damaged byte reads no row past the table).
s32 lvk_table_level(s32 shared);
// The shared level of the two profiles' stored bytes: the larger.
s32 lvk_shared_level(u8 p1, u8 p2);
// After a game: a win one up, and anything past 7 becomes 0; a loss one down, not below 0.
s32 lvk_next_level(s32 stored, s32 won);
// The row position of slot i of n shells: centred by (6 - n) x 0.15.
RwV3d lvk_row_position(s32 slot, s32 n);
// The shell button b (1..6, lirvask_button_b) picks with n shells; -1 when it has none.
s32 lvk_button_shell(s32 button, s32 n);
// A draw of 0..range-1 other than *last (when range allows), remembered in *last.
s32 lvk_draw_other(s32 range, s32* last);
// Step t of T of a swap around centre c with radius r in direction s: the left shell's and the
// right shell's places (the left starts on the left at t = 0 and ends on the right at t = T).
void lvk_swap_step(const RwV3d& c, f32 r, s32 s, s32 t, s32 T, RwV3d* left, RwV3d* right);
// The shell that holds the coin (status 1), -1 when none or more than one.
s32 lvk_coin_shell();

// The flow.
f32 p_lirvask_gamelogic();
void lvk_build_shells(s32 level);
void init_lirvask();
f32 p_lirvask_sequence();
void switch_shells(s32 i);
void lvk_show_buttons();
void lvk_intro_sign(s32 ticks);
void lvk_won(s32 both_won);
void end_lirvask();

// Fighter routines.
f32 p_lvk_plyr_anim_setup();
f32 p_lvk_plyr_anim_watching();
f32 p_lvk_p1_picked();
f32 p_lvk_p2_picked();
f32 p_lvk_plyr1_anim_ending();
f32 p_lvk_plyr2_anim_ending();
f32 lvk_anim_success_4_looser();

// Switch handlers of game state 8 (press processes).
f32 lirvask_button_1();
f32 lirvask_button_2();
f32 lirvask_button_3();
f32 lirvask_button_4();
f32 lirvask_button_5();
f32 lirvask_button_6();
