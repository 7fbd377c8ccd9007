#pragma once
// What the fight camera reads of the fight mechanics before they exist, plainly minimal: the fight
// axis re-derived from the fighters each tick (no sideways limit, no axis window, no arena edge),
// each style's camera reach (0.25 for every style), and the arena's danger zones (none).
#include "platform/kit3d/RwMatrix.h"

struct qxpdata_plyr;

// The fight axis: its unit vector (y = 0), the unit vector across it (uv.z, 0, -uv.x), and each
// fighter's place along it at the end of the last pass of the arena-bounds process.
extern RwV3d tightrope_uv;
extern RwV3d tightrope_perp_uv;
extern f32 tightrope_dist;
extern s32 tightrope_set;
extern s32 tightrope_set_this_tick;
extern RwV3d last_p1_pos;
extern RwV3d last_p2_pos;
extern f32 last_p1_dist;
extern f32 last_p2_dist;

// Zeroes the axis and the recorded places (the arena-bounds process's start).
void reset_tightrope_least();
// One pass: the axis from player 1 to player 2 (keeping its sense when they change sides; left
// as it was when they stand at one floor point), then the places recorded.
void keep_players_on_tightrope_least();

// The extra distance the fight camera keeps for the fighter's active style.
f32 camera_reach_of(const qxpdata_plyr* record);

// 1 when it raised the camera position, else 0. There are no arena zones yet: only one floor
// that tests may set, below which the camera is raised to it (0: none).
extern f32 danger_zone_floor_least;
s32 keep_camera_out_of_danger_zones(RwV3d* camera);
