#include "fight/cam_calls_least.h"

f32 camera_reach_of(const qxpdata_plyr*) {
    return 0.25f;
}

f32 danger_zone_floor_least = 0.0f;

s32 keep_camera_out_of_danger_zones(RwV3d* camera) {
    if (!(camera->y < danger_zone_floor_least)) return 0;
    camera->y = danger_zone_floor_least;
    return 1;
}
