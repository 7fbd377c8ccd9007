#pragma once
// The hit windows of the move primitives: the stretch of an attack whose region is live. A
// window steps the attacker's animation a tick at a time and after each step tests the attack
// region against the opponent; the first contact goes to the reaction dispatch, and the window
// then runs on to its end frame without testing again (one contact per reset of contact_result).
// Also the one-shot test, the air pause after a contact in the air and the reversal test.
#include "platform/os/OSTypes.h"

// 1 while the running window's reaction is 144 against the boss; the script's blocked branch
// reads it.
extern s32 g_no_throw_f;

// A contact against a fighter in the reversal stance continues the attacker at the
// counter-caught routine instead (the rest of the move is abandoned).
void ani_to_frame_x_col(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size, f32 reach,
                        f32 damage);
// The same; contact_result is cleared at the start only when reset is nonzero, so that several
// windows of one move share one contact.
void ani_to_frame_x_col2(s32 region, s32 reaction, s32 height_class, s32 reset, f32 end_frame, f32 size,
                         f32 reach, f32 damage);
// The same, ending at the first contact: 1 when it made one (hit or blocked).
s32 ani_col_abort(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size, f32 reach,
                  f32 damage);
// One test of the region, no reaction: 1 on contact.
s32 collision_2(s32 region, f32 size, f32 extend);
// After an air attack's window: on a contact the attacker hangs for ticks (animating to frame
// when it lies ahead), then falls with the gravity.
void air_collision_pause(s32 ticks, f32 frame, f32 gravity);
// 1 when the opponent's reversal stance catches the running attack.
s32 reversal_check();
// contact_result 2 when the opponent blocks, else 1.
void set_collision_made_flag();
