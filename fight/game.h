#pragma once
// The fight: its set-up, the round loop, the round clock, the winner test, the ways out of a
// match, the continue countdown and the loading screen; and the fight-flow globals that the rest
// of the fight reads.
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qx_file_info;

// Modes of play the fight tells apart.
inline constexpr u32 MODE_ARCADE = 0;
inline constexpr u32 MODE_VERSUS = 1;
inline constexpr u32 MODE_QUEST = 2;
inline constexpr u32 MODE_PRACTICE = 6;
inline constexpr u32 MODE_ATTRACT = 8;

// Process ids and the screen objects the flow makes.
inline constexpr u32 PID_LOAD_SCREEN = 0x203C;
inline constexpr u32 PID_DEMO_FIGHT_TIMER = 0x2070;
inline constexpr u32 PID_PROJECTILE_WAIT = 0x501B;
inline constexpr u32 OID_GAME_TIMER = 0x2011;
inline constexpr u32 OID_WIN_STREAK = 0x208D;
inline constexpr u32 OID_CONTINUE_TIMER = 0x205D;
inline constexpr u32 OID_LOAD_METER = 0x2058;
inline constexpr s32 PRIORITY_FIGHT_SCREEN = 27;

// Game states of the fight's screens.
inline constexpr s32 GAME_STATE_DEMO_FIGHT = 1;
inline constexpr s32 GAME_STATE_CONTINUE = 12;

// Section slots the fight fills: the arena, the loading picture, the continue art.
inline constexpr u32 SLOT_ARENA = 14;
inline constexpr u32 SLOT_LOADING_PICTURE = 15;
inline constexpr u32 SLOT_CONTINUE_ART = 17;

inline constexpr s32 NUM_LOADING_PICS = 41;
inline constexpr s32 DEMO_FIGHT_TICKS = 2100;
inline constexpr s32 CLOCK_TICKS = 60;

// Loading-picture sections are numbered from this id; rows 0 to 5 show a full picture (entry
// 1), rows 6 to 40 a left half (entry 1) and a right half (entry 2); rows 2 and 4 share one.
inline constexpr u32 LOADING_SECTION_ID_BASE = 0xC00;

// One row of the loading pictures: the section and its pictures (B -1 for a full picture).
struct loading_pic_row {
    const qx_file_info* file;
    s32 art_a;
    s32 art_b;
};
extern const loading_pic_row loading_pic_tbl[NUM_LOADING_PICS];

// Set by the front end.
extern s32 num_plyrs;
extern s32 demo_fight;
extern f32 p1_handicap;
extern f32 p2_handicap;

// The two fighters' life: 1.0 full, 0.0 knocked out.
extern f32 p1_life;
extern f32 p2_life;
// Not 0 while the 3D display is switched off.
extern u32 display_off;
// Debug switch: the frame render draws the collision shapes when set.
extern s32 b_render_collision_regions;

extern s32 round_number;
extern s32 p1_wins, p2_wins;
extern s32 p1_wins_in_a_row, p2_wins_in_a_row;
// 0 none yet, 1 player 1, 2 player 2, 3 draw.
extern s32 round_winner;
// The match winner: 0 player 1, 1 player 2, -1 none.
extern s32 winner;
extern s32 f_round_started;
extern s32 game_time_sec;
extern s32 game_time_tick;
extern s32 last_timer_sec;
extern s32 mode_loop_count;
extern s32 hgv_lvk_toggle;
extern s32 game_loop_count;
extern s32 game_save_loop_count;
extern s32 g_GameLossesInARow;
extern s32 current_bgnd_offset;
extern u32 start_time;
extern s32 f_load_finished;
extern s32 go_into_major_pain_please;
extern s32 go_into_twitch_death_please;
extern s32 continue_timer;
extern s32 char_for_ending;
extern s32 winner_for_ending;

// Weak references of the flow's texts and pictures.
extern qxitem game_timer_item;
extern qxitem df_press_start_item;
extern qxitem df_press_start_proc_item;
extern qxitem continue_timer_item;
extern qxitem load_meter_item;
extern qxitem load_meter_bkdrop_item;
extern qxitem load_meter_photo_a_item;
extern qxitem load_meter_photo_b_item;

extern char timer_string[10];
extern char continue_string[10];
extern char temp_str[80];

// Non-zero while a loading screen with a load meter is up.
extern s32 f_load_meter_active;
// The forced arena, -1 for none.
extern s32 force_bgnd_num;
// Attract-mode loops played.
extern u32 attract_loops;
// Non-zero while the strength-test or the shell-game mini-game runs.
extern u32 hagvorn_game;
extern u32 lirvask_game;

// Fight flags; every screen change clears them and sets f_game_over.
extern u32 fight_on;
extern u32 f_round_over;
extern u32 f_game_over;
extern u32 f_galdreth_finished;
extern u32 f_galdreth_available;
extern u32 f_galdreth_was_done;
extern u32 f_plyr_finished_game;
extern u32 b_game_timer_off;

// Top-process routines.
f32 p_gamelogic();
f32 p_game_loop();
f32 do_continue();

void game_init();
void round_init();
// 0 once the round has ended, 1 while it goes on; once per tick of the round.
s32 update_game_timer();
// 0, 1, 2 or 3, as round_winner.
s32 check_for_winner();
// 1 when the match is over, 0 when another round follows.
s32 round_over();
void ck_exit_to_attract();
// After a match's last round, from the top process: the next ladder rung, the champion screen,
// the continue screen, player select or the attract mode. Does not return.
void leave_match();

f32 p_load_screen();
f32 p_demo_fight_timer();

// The end-of-match phase, in the top process once the match is decided: the dizzy loser's
// window for the finishing move, then the loser's fall. Every wait is bounded.
void ck_do_galdreth();
// The finishing move's start clears the fight's furniture: bars, signs and streak texts go.
void setup_screen_for_galdreth();
f32 p_say_vorzel_him();
inline constexpr u32 PID_FINISH_PROMPT = 0x9010;
inline constexpr u32 PID_PBARS_OFF_SCREEN = 0x2078;
inline constexpr u32 PID_CLEAR_SIGNS = 0x2079;

void do_journey_init();
s32 journey_round_over();

// msg -1: no fade; 0: fade to black; other: fade under the message list. Then both profiles
// are saved.
void ck_do_profile_save(s32 msg);
