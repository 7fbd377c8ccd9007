#pragma once
// What the forces and the per-player chores call of later fight code before it exists, plainly
// minimal: the wall slam and the fall after a third air hit (each plays nothing and ends in the
// move exit) and the hit window (no contact).
#include "fight/fight_banners.h"
#include "fight/moves_victory.h"
#include "platform/os/OSTypes.h"

f32 r_hit_wall();
f32 r_enough_air_already();

// The hit window: steps to the end frame and makes no contact.
void ani_to_frame_x_col(s32 region, s32 reaction, s32 height_class, f32 end_frame, f32 size,
                        f32 reach, f32 damage);
