#include "fight/cam_calls_least.h"

#include "kernel/gxMath.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "rig/plyr.h"

RwV3d tightrope_uv = {};
RwV3d tightrope_perp_uv = {};
f32 tightrope_dist = 0.0f;
s32 tightrope_set = 0;
s32 tightrope_set_this_tick = 0;
RwV3d last_p1_pos = {};
RwV3d last_p2_pos = {};
f32 last_p1_dist = 0.0f;
f32 last_p2_dist = 0.0f;

void reset_tightrope_least() {
    tightrope_uv = tightrope_perp_uv = last_p1_pos = last_p2_pos = {};
    tightrope_dist = last_p1_dist = last_p2_dist = 0.0f;
    tightrope_set = tightrope_set_this_tick = 0;
}

void keep_players_on_tightrope_least() {
    tightrope_set_this_tick = 0;
    if (!p1_obj || !p2_obj) return;
    RwV3d u = {p2_obj->pos.x - p1_obj->pos.x, 0.0f, p2_obj->pos.z - p1_obj->pos.z};
    if (u.x * u.x + u.z * u.z > 0.0f) {
        normalize_xz(&u);
        if (tightrope_set && xz_dot_xz(&u, &tightrope_uv) < 0.0f) u = {-u.x, 0.0f, -u.z};
        tightrope_uv = u;
        tightrope_perp_uv = {u.z, 0.0f, -u.x};
        tightrope_dist = xz_dot_xz(&p1_obj->pos, &tightrope_perp_uv);
        tightrope_set = tightrope_set_this_tick = 1;
    }
    last_p1_pos = p1_obj->pos;
    last_p2_pos = p2_obj->pos;
    last_p1_dist = xz_dot_xz(&last_p1_pos, &tightrope_uv);
    last_p2_dist = xz_dot_xz(&last_p2_pos, &tightrope_uv);
}

f32 camera_reach_of(const qxpdata_plyr*) {
    return 0.25f;
}

f32 danger_zone_floor_least = 0.0f;

s32 keep_camera_out_of_danger_zones(RwV3d* camera) {
    if (!(camera->y < danger_zone_floor_least)) return 0;
    camera->y = danger_zone_floor_least;
    return 1;
}
