/*
 * Lays a cylinder from the running fighter's position along its yaw, tests it against the other
 * player, and on contact reports the hit and raises the collision flag.
 */
#include "fight/area_check_least.h"

#include "fight/collision.h"
#include "fight/move_primitives_hit.h"
#include "frontend/trial_collision_least.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"

s32 player_area_collision_check(f32 radius, f32 length) {
    const qxobj* me = plyr_obj;
    if (!me || !plyr_pdata) return 0;
    const s32 him = plyr_pdata->player_number == 0 ? 1 : 0;
    const RwV3d angles = {0.0f, me->ang.y, 0.0f};
    if (!collide_cylinder_vs_plyr(him, &me->pos, &angles, radius, length)) return 0;
    trial_state_collision_check(1, plyr_pdata->player_number == 0 ? 1 : 0);
    set_collision_made_flag();
    return 1;
}
