#pragma once
// The arena's collision data and danger zones, as far as the screen change resets them.
#include "platform/os/OSTypes.h"

inline constexpr s32 MAX_DANGER_ZONES = 20;

struct danger_zone {
    f32 centre[3];
    f32 radius;
    u32 kind;
};

extern s32 num_danger_zones;
extern danger_zone danger_zones[MAX_DANGER_ZONES];

// Empties the danger-zone table.
void initialize_background_danger_zones();
// Frees the current arena's collision data and clears the obstacle table. No arena loads its
// collision data yet, so there is nothing to free.
void terminate_bgnd_collisions();
// The debug drawing of the fighters' collision shapes (nothing yet).
void render_player_collision_regions();
