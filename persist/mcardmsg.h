#pragma once
// The memory-card message window: the overlay list drawn above everything else, the window's
// pieces, the per-frame answer dispatch, and the switch between halting messages (the game
// stops until a player answers) and progress messages (only the raising process runs), with the
// write flag that keeps the reset from cutting a card write short.
#include "kernel/qx_struct.h"

struct screen_obj;
struct string_obj;

inline constexpr s32 MCARD_MSG_COUNT = 30;
// The window's pieces.
inline constexpr u32 OID_MCARD_MSG = 12381;

// Screen objects and text objects, told apart by their operation tables.
extern qxlist msg_obj_list;
// The active message id 0..29, 0 for none. Menus, the pause menu, text windows and the
// controller-removed screen stay closed while it is set.
extern u32 mcard_msg_active;
// 1 while a halting message waits for its answer.
extern u32 mcard_hault_msg_active;
// 1 while card data is being written, formatted or deleted: the reset waits for it. Read by the
// reset thread.
extern u32 f_writing_to_memcard;
// Sets or clears it as the reset thread sees it.
void set_writing_to_memcard(u32 on);
// The object id and mask of the deletion in progress.
extern u32 msg_oid_to_kill, msg_oid_to_kill_mask;

// The answer routine of each message id, run once per frame while the message halts the game.
using mcard_msg_routine = void (*)();
extern mcard_msg_routine msg_routine_table[MCARD_MSG_COUNT];
void mcmsg_nothing();

// Take the object out of its normal list and append it to the message list; null is ignored.
void move_screen_obj_to_msg_list(screen_obj* obj);
void move_string_obj_to_msg_list(string_obj* obj);
// Destroys every object of the message list whose object id equals oid.
void del_msg_by_id(u32 oid);
// Destroy every object of the message list and empty it.
void clear_msg_list();
void mcard_msg_remove_screen();

// The window with its top-left corner at (x, y): backdrop, panel, four edges and two pictures,
// all in the message list. Fonts 0, 3 and 8 are loaded first, and every rumble motor stops.
void init_memcard_msg_screen(s32 x, s32 y, s32 width, s32 height);

// Whether a halting message is up; the main loop then calls mcard_msg_handler once a frame.
s32 ck_mcard_msg();
void mcard_msg_handler();

// For the running process, after the message is built: a halting message stops it and every
// other process until the answer; a progress message lets only it run.
void prepare_for_haulting_message();
void prepare_for_sleeping_message();
// The write flag by the active id: set for 6, 9, 10, 11 and 20, clear for any other.
void set_memcard_writing_status_by_msg();
// The game runs again as it did before the first message of the running process opened: the
// pause state and the process's own 0x08 flag come back, the write and halting flags clear.
void recover_from_message();
// Closes the active message (nothing when none is): a progress message stays 120 more ticks
// first, the running process sleeping (outside a process there is nothing to sleep, and it
// closes at once).
void mcard_msg_end();
