#pragma once
// The program's start-up, its main loop and the screen switch; the global game state, the game
// speed, the language, the play timers and stopwatches; the disc-error handler.
//
// The screen switch leaves the running process at any depth: inside a process walk through the
// scheduler's own way out (qxproc_leave_walk), from the main loop's own code (a menu's control
// routine) through the non-local return to the loop's return point. The rest of that pass is
// skipped either way.
#include "kernel/qx_proc.h"

#include <atomic>

// Speed of game time: 1.0 normal, 1.2 at 50 Hz, 0 frozen. Processes with flag 0x10 count their
// timers by it.
extern f32 game_speed;
// 1 / game_speed; 1,000,000,000 when the speed is 0.
extern f32 inverse_game_speed;
// The square root of game_speed; 0 when the speed is 0 or less.
extern f32 sqrt_game_speed;

// Game states.
inline constexpr s32 GAME_STATE_PROFILE_BOOT = 0;
inline constexpr s32 GAME_STATE_FIGHT = 5;
inline constexpr s32 GAME_STATE_STRENGTH_TEST = 7;
inline constexpr s32 GAME_STATE_SHELL_GAME = 8;
inline constexpr s32 GAME_STATE_QUEST_INTRO = 9;
inline constexpr s32 GAME_STATE_SWITCHING = 20;
// Modes of play.
inline constexpr u32 MODE_OF_PLAY_NONE = 8;

// The top process of a screen.
inline constexpr u32 PID_TOP = 0x2001;
inline constexpr s32 PRIORITY_TOP = 27;

// The active screen, 0 to 20.
extern s32 game_state;
// The game mode, 0 to 8 (2 quest, 6 practice, 8 none).
extern u32 mode_of_play;
// Passes of the main loop since the end of start-up; game_tick_ctr leaves out paused passes.
extern u32 exec_tick_ctr;
extern u32 game_tick_ctr;
// Passes during which no pause check and no menu input happen.
extern s32 menu_delay;
// The main loop runs while it is 0; the host sets it (window closed, frame count reached).
extern u32 quit;
// Set once the permanent art is processed; disc errors are then drawn through the 3D kit.
extern u32 gameart_is_loaded;
// Set while the disc-error handler runs; several threads may report errors.
extern std::atomic<u32> in_error_handler;
// The value with which the main loop's return point was last reached.
extern u32 jmp_where_id;
// Per-player state words: 0 not taking part, 3 in play, 4 driven by the quest mode's input.
extern u32 p1_state;
extern u32 p2_state;
// The game's language: 0 English, 1 Spanish, 2 German, 3 French, 4 Italian.
extern u32 language_setting;
// Seconds (of 60 passes) since power-on, and of them those spent fighting without a menu.
extern u32 system_on_time;
extern u32 game_play_time;

struct qx_stopwatch {
    u32 running;
    u32 start;
    u32 stop;
    u32 elapsed;
};
inline constexpr s32 NUM_MSEC_TIMERS = 10;
inline constexpr s32 NUM_USEC_TIMERS = 12;
extern qx_stopwatch msec_timers[NUM_MSEC_TIMERS];
extern qx_stopwatch usec_timers[NUM_USEC_TIMERS];
// The microsecond stopwatch that measures start-up and seeds the random numbers.
inline constexpr s32 STARTUP_USEC_TIMER = 3;

// Start-up, then the main loop until quit is set. 0 when the loop ended; 1 when a start-up step
// failed (which step and why is reported).
s32 game_main();
// Start-up steps 1 to 22; 1, or 0 after reporting the step that failed.
s32 game_startup();
// Sets the return point and runs passes until quit is set.
void main_loop_run();
// One pass of the main loop.
void main_loop_pass();
// The host's part of each pass, before it and after it: a non-zero result sets quit.
using main_host_hook = s32 (*)();
void main_set_host_hooks(main_host_hook before_pass, main_host_hook after_pass);
// The random seed used in place of the start-up time (runs that must repeat).
void main_set_random_seed(u32 seed);

// The calls start-up made, in order (their names), for the start-up trace and tests.
void startup_trace_enable(bool print);
u32 startup_call_count();
const char* startup_call_name(u32 i);

// Leaves the current screen and starts routine as the new top process. From inside a process
// or from the main loop's code it does not return. Called anywhere else (before the main loop
// runs) the switch is made and it returns.
void gamelogic_jump(u32 tag, qxproc_code routine);
void get_clean_system();
void qx_system_init();
void qx_system_reset();
void init_global_vars();

// Negative states are ignored.
void set_game_state(s32 state);
void set_mode_of_play(u32 mode);
// Player 0 or 1; other numbers are ignored.
void set_player_state(s32 player, u32 state);
void set_game_speed(f32 speed);
void reset_game_speed();

void initialize_language_settings();
u32 get_language();
u32 get_language_setting();

void service_game_timers();

// Start returns the reading, stop the elapsed count. A microsecond stopwatch that is not
// running stops to 0 and stays as it was; an index outside the table gives 0.
u32 start_msec_timer(s32 i);
u32 stop_msec_timer(s32 i);
u32 start_usec_timer(s32 i);
u32 stop_usec_timer(s32 i);

// The disc-error handler of the asynchronous reads: shows the message until the drive state
// changes, with sound paused; returns 0.
s32 fs_error_handler(s32 request, const char* message);
// One centred line of white text on black through the 3D kit, shown three frames.
void display_error_using_renderware(const char* message);

// Opens the pause menu from a process: 1, or 0 when a menu or a memory-card message is up.
s32 show_pause_menu();
// An empty kit world of (-100, -100, -100) to (100, 100, 100), stored as World.
void create_empty_world();
