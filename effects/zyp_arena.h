#pragma once
// The ambient effects some arenas start at their set-up: the drum arena's cheering crowd, the
// sea splashing beside the ship, the lava shrine's bubbling, and the portal's drifting debris
// and tumbling planks.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/rwcore.h"

struct pfx_instance;

inline constexpr s32 PEASANT_COUNT = 5;
extern const RwV3d peasant_pos_table[PEASANT_COUNT];
// The crowd effect's user word: 0 the first group, 1 the second.
inline constexpr s32 PEASANT_GROUP_WORD = PFX_USER_INT;

inline constexpr s32 SHIP_SPLASH_LIFE = 180;
extern f32 ship_splash_sizes[SHIP_SPLASH_LIFE + 1];
extern u32 ship_splash_alphas[SHIP_SPLASH_LIFE + 1];
// The splash effect's record; its float word 6 is the splash time left, raised by the ship's
// rocking and counted down by game_speed.
extern qxitem ship_splash_pfx;
inline constexpr s32 SHIP_SPLASH_TIME_WORD = PFX_USER_FLOAT;

extern const s32 lava_bubble_sound_table[3];

inline constexpr s32 FLYING_WOOD_PLANKS = 20;
// Filled on the planks' first run and kept for the rest of the program.
extern f32 rotation_speed[FLYING_WOOD_PLANKS];
extern RwV3d velocities[FLYING_WOOD_PLANKS];

void start_pfx_peasants();
void start_pfx_splash_ship();
void start_lava_bubble_sounds();
void start_pfx_debris();
void start_flying_wood();

f32 pfx_peasant_run();
f32 pfx_splash_ship_run();
f32 pfx_debris_run();
f32 p_play_lava_bubbles();
f32 p_flying_wood();

void qxpfx_spawnupdate_peasants(pfx_instance* inst);
void qxpfx_spawnupdate_splash_ship(pfx_instance* inst);
void qxpfx_spawnupdate_debris_portal(pfx_instance* inst);
