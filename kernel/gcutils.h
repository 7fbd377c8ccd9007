#pragma once
// The game's layer over the console: the reset watch, the render-pipe mutex, the picture
// position, the 50/60 Hz tests, path builders, clocks, byte order, the language and the nesting
// interrupt guard.
//
// The reset. A 16 ms alarm watches the reset button; once it has been seen down and then up
// (and no memory-card write is under way) it starts the reset thread, which takes the
// render-pipe mutex for good, asks the drive whether a disc is in, stops the movie threads and
// posts the reset request. Threads are not killed from outside on a PC: the main thread sees
// the request at its next check (check_gc_reset, handle_reset_switch, or waiting for the render
// pipe) and leaves through the reset path, which stops the graphics processor, blacks the
// picture, stops the watch, the rumble motors and the sound kit, and resets: a restart with a
// disc in the drive, a hot reset without one (OSResetSystem: the program starts again, or ends
// when the host asked so).
#include "platform/os/OSAlarm.h"
#include "platform/os/OSMutex.h"
#include "platform/os/OSThread.h"
#include "platform/os/OSTypes.h"

extern OSMutex gp_mutex;
extern OSThread reset_thread;
extern OSAlarm reset_watch_alarm;
extern u32 reset_watch_is_running;
extern OSThread* game_main_thread;

extern s32 display_offset_x;
extern s32 display_offset_y;
extern s32 display_offset_save_x;
extern s32 display_offset_save_y;

extern u32 irqCounter;
extern BOOL irqState;

inline constexpr u32 RESET_HANDLER_STACK_SIZE = 2048;
inline constexpr s32 DISPLAY_OFFSET_LIMIT = 12;
inline constexpr u32 PATHNAME_BUFFER_SIZE = 120;  // a path is at most 119 characters

void gc_start_reset_watch();
void reset_watch(OSAlarm* alarm);
// The reset thread's part: takes the render pipe for good, picks the reset kind, stops the
// movie threads and posts the request for the main thread. Never returns.
void do_gamecube_reset();
// 1 once the reset thread has posted its request. While the reset thread is getting there the
// caller waits for it (it stands for the highest-priority thread), except when the caller holds
// the render pipe, which the reset thread needs first: then 0, until it lets the pipe go.
s32 check_gc_reset();
// When a reset is requested: leaves through the reset path (never returns, except while a test
// records reset requests).
void handle_reset_switch();
// The main thread's part of the reset: steps from stopping the graphics processor to the reset.
void gc_reset_leave();

// Lock and unlock the render pipe. Waiting for it while a reset holds it leaves through the
// reset path.
void gc_grab_renderpipe();
void gc_release_renderpipe();

void gc_movie_start();
void gc_movie_end();
void adjust_display_offset(s32 dx, s32 dy, s32 reset);
s32 refresh_rate();
s32 is_pal_mode();

// A built path, held by the caller: it stays valid as long as the caller keeps it. c_str() is 0
// for a refused path (no name, or a name that does not fit, which is reported).
struct qx_path {
    char text[PATHNAME_BUFFER_SIZE];
    s32 ok;
    const char* c_str() const { return ok ? text : nullptr; }
};
// "artgc/" + name (or name alone when prefix is 0), every '\' turned into '/'.
qx_path pathname_create(const char* name, s32 prefix);
// "/moviesgc/" + name + ".h4m".
qx_path movie_path_create(const char* name);

u32 debug_get_usec_timer();
u32 debug_get_msec_timer();
void buf32_convert_endian(u32* words, s32 count);
u32 get_platform_language_setting();

void disableIRQ();
void enableIRQ();

// Tests: stops the watch and forgets every reset state, so the watch can be installed again.
void gc_reset_watch_test_clear();
