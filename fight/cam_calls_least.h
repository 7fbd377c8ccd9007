#pragma once
// What the fight camera reads of the fight mechanics before they exist, plainly minimal: each
// style's camera reach (0.25 for every style), and the arena's danger zones (none).
#include "platform/kit3d/RwMatrix.h"

struct qxpdata_plyr;

// The extra distance the fight camera keeps for the fighter's active style.
f32 camera_reach_of(const qxpdata_plyr* record);

// 1 when it raised the camera position, else 0. There are no arena zones yet: only one floor
// that tests may set, below which the camera is raised to it (0: none).
extern f32 danger_zone_floor_least;
s32 keep_camera_out_of_danger_zones(RwV3d* camera);
