#include "fight/collision.h"

s32 num_danger_zones = 0;
danger_zone danger_zones[MAX_DANGER_ZONES] = {};

void initialize_background_danger_zones() {
    num_danger_zones = 0;
    for (danger_zone& z : danger_zones)
        z = {};
}

void terminate_bgnd_collisions() {}

void render_player_collision_regions() {}
