#pragma once
// The per-fighter callbacks' area test before those callbacks are built, plainly minimal: the
// test itself, so that the moves that reach ahead of the fighter can use it now.
#include "platform/os/OSTypes.h"

// 1 when a cylinder of the radius and length from the running fighter's position along its
// facing touches the opponent's body (the contact reported as a hit); 0 otherwise.
s32 player_area_collision_check(f32 radius, f32 length);
