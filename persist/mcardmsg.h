#pragma once
// The memory-card message list: screen and text objects drawn above everything else.
#include "kernel/qx_struct.h"

struct screen_obj;
struct string_obj;

// Holds screen objects and text objects, told apart by their operation tables.
extern qxlist msg_obj_list;
// A memory-card message is up.
extern u32 mcard_msg_active;

// Take the object out of its normal list and append it to the message list; null is ignored.
void move_screen_obj_to_msg_list(screen_obj* obj);
void move_string_obj_to_msg_list(string_obj* obj);
// Destroys every object of the message list whose object id equals oid.
void del_msg_by_id(u32 oid);

// 1 while card data is being written, formatted or deleted: the reset waits for it.
extern u32 f_writing_to_memcard;

// Whether a memory-card message that halts the game is up; none is ever raised yet.
s32 ck_mcard_msg();
// Runs the halting message's routine for the current frame.
void mcard_msg_handler();
// Draws the memory-card message objects (nothing yet: screen and text objects do not draw).
void render_msg_objs();
