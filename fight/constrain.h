#pragma once
// Arena bounds and fighter spacing: one process a tick keeps the fighters on the floor, facing
// each other, near the fight axis, apart, out of standing obstacles, within the axis window and
// inside the arena (a circle about the origin or a polygon from the arena's collision data); and
// the distance questions the moves and the computer opponent ask about the arena's edge.
#include "fight/move_primitives.h"
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"
#include "stage/bgnd.h"

struct qxobj;

// Fighter-object flags this file adds to the fight's (fight/move_primitives.h). Second byte
// (placement_flags).
inline constexpr u8 FOBJ_KEEP_APART = 0x10; // repel and the axis window
inline constexpr u8 FOBJ_PINNED = 0x04;     // against a wall the fight axis points into
// Fourth byte (extra_flags).
inline constexpr u8 FOBJ_SLIDING = 0x08; // along a polygon side

inline constexpr u32 PID_CONSTRAIN = 0x1003;
inline constexpr s32 PRIORITY_CONSTRAIN = 22;

// The axis window: its half width while the fighters are close, the separation beyond which it
// stops following them, and its full width.
inline constexpr f32 AXIS_WINDOW_HALF = 3.25f;
inline constexpr f32 AXIS_WINDOW_FOLLOW = 5.5f;
inline constexpr f32 AXIS_WINDOW_WIDTH = 6.5f;

// One side of a polygonal arena; a floor point p is inside its half-plane while p . normal < d.
struct arena_side {
    RwV3d dir;    // unit, from a to b, y = 0
    RwV3d normal; // (dir.z, 0, -dir.x), outward
    f32 d;
    RwV3d a, b;
};

extern arena_side* arena_data; // null: the arena is a circle of arena_radius
extern s32 num_arena_sides;
extern bgnd_obstacle* arena_obstacles;
extern bgnd_obstacle_callback arena_obstacle_cb;

extern RwV3d tightrope_uv;
extern RwV3d tightrope_perp_uv;
extern f32 tightrope_dist;
extern s32 tightrope_set;
extern s32 tightrope_set_this_tick;
extern s32 update_tr_due_to_arena_edge;
extern RwV3d last_p1_pos;
extern RwV3d last_p2_pos;
extern f32 last_p1_dist;
extern f32 last_p2_dist;
extern f32 left_wall;
extern f32 right_wall;
extern f32 left_wall_player_dist;
extern f32 right_wall_player_dist;

// Builds the side records from the row's collision data (found in the arena section by its art
// id), takes the obstacles, stands them up and takes their callback.
void initialize_bgnd_collisions(const bgnd_data* row);
// The side records of a big-endian corner list of `available` bytes, corners scaled (0: 1.0).
// 0 (and a circular arena) when the list is short or has fewer than three corners.
s32 build_arena_sides(const u8* data, u32 available, f32 scale);
void terminate_bgnd_collisions();

qxproc* start_constrain_proc();
f32 p_constrain_players();
void keep_players_on_tightrope();
void keep_players_heads_off_wall_edges();
void repel_players();
void keep_plyr_in_arena(qxobj* obj, const RwV3d* last);

void uv_to_opponent(RwV3d* out);
f32 dist_behind_me();
s32 tr_dist_to_arena_edge(f32* a, f32* b);
f32 dist_from_plyr_pos_to_arena_edge(const RwV3d* position, const RwV3d* direction);
f32 xz_ray_circle_intersection_dist(const RwV3d* point, const RwV3d* direction, f32 radius);
s32 xz_arena_velocity_intersection_test(const RwV3d* a, const RwV3d* b, const RwV3d* p,
                                        const RwV3d* q, RwV3d* out);
f32 getintersection(const RwV3d* from, const RwV3d* to, RwV3d* out);
