#pragma once
// What the arena bounds read of an arena row before the arena table exists, plainly minimal: the
// row's circle radius, its collision data's art id and scale, its obstacles and their callback,
// and the loaded arena's circle radius.
#include "platform/kit3d/RwMatrix.h"

// A breakable obstacle: a vertical cylinder on the floor. Tables end with a record whose part id
// is 0.
struct bgnd_obstacle {
    u32 part_id;
    u32 live; // 1 standing, 0 broken
    f32 x;
    f32 z;
    f32 radius;
    f32 height;
};

// Called when a shape touches a live obstacle: 1 when it broke.
using bgnd_obstacle_callback = s32 (*)(u32 part_id, const RwV3d* offset, s32 break_flag);

struct bgnd_data {
    f32 radius;
    u32 collision_data;  // art id of the boundary polygon in the arena section; 0: a circle
    f32 collision_scale; // 0 means 1.0
    bgnd_obstacle* obstacles;
    bgnd_obstacle_callback obstacle_callback;
};

// The loaded arena's circle radius (10.7 before any arena).
extern f32 arena_radius;
