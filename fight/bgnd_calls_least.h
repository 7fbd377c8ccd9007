#pragma once
// What the arena loader and arena dressing call of the arena bounds and the danger zones before
// those exist, plainly minimal: the obstacles are taken and stood up, zones are kept in the
// danger-zone table with the atomic's bounding sphere.
#include "platform/kit3d/RpAtomic.h"
#include "platform/os/OSTypes.h"
#include "stage/bgnd.h"

struct danger_zone;

// The loaded arena's obstacle records and their callback.
extern bgnd_obstacle* arena_obstacles;
extern bgnd_obstacle_callback arena_obstacle_cb;

// Takes the row's obstacles (up to the record whose part id is 0, which is left as it is) and
// marks each standing, and takes the callback.
void initialize_bgnd_collisions(const bgnd_data* row);
// A new zone, or 0 when 20 exist or a fading or lifting zone (type 1 or 2) has no atomic.
danger_zone* add_background_danger_zone(RpAtomic* atomic, s32 type, s32 view_test);
