#pragma once
// What the forces and the per-player chores call of later fight code before it exists, plainly
// minimal: the power-up banner (counted, not drawn), the wall slam, the fall after a third air
// hit and the rolls (each plays nothing and ends in the move exit), the hit window (no contact),
// and the switch and tick of the press that started the running attack (never set yet: every
// press counts).
#include "platform/os/OSTypes.h"

extern u32 powerup_banners_shown;
void show_powerup();
f32 r_hit_wall();
f32 r_enough_air_already();
f32 j_front_roll_left();
f32 j_front_roll_right();
f32 j_ass_rollup();
f32 j_back_rollup_IN();
f32 j_back_rollup_OUT();

// The hit window: steps to the end frame and makes no contact.
void ani_to_frame_x_col(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size,
                        f32 reach, f32 damage);
