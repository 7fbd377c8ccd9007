/*
 * Takes an arena's obstacles and their callback from its background row, and hands out slots of
 * the shared danger-zone array.
 */
#include "fight/bgnd_calls_least.h"

#include "fight/collision.h"

bgnd_obstacle* arena_obstacles = nullptr;
bgnd_obstacle_callback arena_obstacle_cb = nullptr;

void initialize_bgnd_collisions(const bgnd_data* row) {
    arena_obstacles = row ? row->obstacles : nullptr;
    arena_obstacle_cb = row ? row->obstacle_callback : nullptr;
    // An entry with part_id 0 ends the list; a null row leaves nothing to walk.
    for (bgnd_obstacle* o = arena_obstacles; o && o->part_id; ++o)
        o->live = 1;
}

danger_zone* add_background_danger_zone(RpAtomic* atomic, s32 type, s32) {
    if (num_danger_zones >= MAX_DANGER_ZONES) return nullptr;
    // Refused before the count is raised, so a failed call uses no slot.
    if ((type == 1 || type == 2) && !atomic) return nullptr;
    danger_zone* z = &danger_zones[num_danger_zones++];
    *z = {};
    z->kind = static_cast<u32>(type);
    if (atomic) {
        if (const RwSphere* s = RpAtomicGetWorldBoundingSphere(atomic)) {
            z->centre[0] = s->center.x;
            z->centre[1] = s->center.y;
            z->centre[2] = s->center.z;
            z->radius = s->radius;
        }
    }
    return z;
}
