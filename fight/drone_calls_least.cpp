#include "fight/drone_calls_least.h"

#include "fight/move_primitives.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

#include <cmath>

f32 xz_distance_between_players() {
    if (!p1_obj || !p2_obj) return 0.0f;
    const f32 dx = p1_obj->pos.x - p2_obj->pos.x;
    const f32 dz = p1_obj->pos.z - p2_obj->pos.z;
    return dx * dx + dz * dz;
}
