#pragma once
// What the forces and the per-player chores call of later fight code before it exists, plainly
// minimal: the wall slam (plays nothing and ends in the move exit).
#include "fight/fight_banners.h"
#include "fight/move_primitives_hit.h"
#include "fight/moves_victory.h"
#include "fight/reactions_least.h"
#include "platform/os/OSTypes.h"

f32 r_hit_wall();

