#pragma once
// The lava shrine: orange smoke off the lake, two streams of burning rocks that splash into the
// lava with a fire burst and a fan of drops, and three fire jets that flare from floor vents in
// turns.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/rwcore.h"

struct pfx_instance;

inline constexpr s32 FIRE_JET_VENTS = 12;
extern const RwV3d fire_jet_positions[FIRE_JET_VENTS];
extern const s32 rubble_sound_table[3];
extern const s32 lava_splash_sound_table[2];
// The shared impact effects.
extern qxitem fire_burst_pfx;
extern qxitem lava_splash_pfx;

// Falling-rock user words.
inline constexpr s32 ROCK_LAVA_LEVEL_WORD = PFX_USER_FLOAT;
inline constexpr s32 ROCK_SIDE_WORD = PFX_USER_FLOAT + 1; // < 0 the far stream
// Fire-jet user words.
inline constexpr s32 JET_STATE_WORD = PFX_USER_INT;     // 1 burning, 0 waiting
inline constexpr s32 JET_SOUND_WORD = PFX_USER_INT + 1; // 0: the burn's sound is still to play
inline constexpr s32 JET_TIMER_WORD = PFX_USER_FLOAT;
inline constexpr s32 FIRE_JET_SOUND = 1351;

inline constexpr s32 LAVA_SMOKE_LIFE = 360;
inline constexpr s32 FIRE_JET_STEPS = 41;
extern u32 lava_smoke_alphas[LAVA_SMOKE_LIFE + 1];
extern f32 fire_jet_sizes[FIRE_JET_STEPS];
extern u32 fire_jet_alphas[FIRE_JET_STEPS];
extern const pfx_reg_table fire_jet_alpha_table;
extern const pfx_reg_table fire_jet_size_table;

void start_pfx_smoke_lavashrine();
void start_pfx_falling_rock_lavashrine();
void start_pfx_fire_jet_lavashrine();
// An impact at a world point of a rock of that size.
void spawn_lava_splash(const RwV3d& at, f32 size);

f32 pfx_lava_smoke_run();
f32 pfx_falling_rock_run();
f32 pfx_fire_burst_run();
f32 pfx_lava_splash_run();
f32 pfx_fire_jet_run();

void qxpfx_spawnupdate_smoke_lavashrine(pfx_instance* inst);
void qxpfx_spawnupdate_fire_jet_lavashrine(pfx_instance* inst);
void qxpfx_spawnupdate_falling_rock_lavashrine(pfx_instance* inst);
void qxpfx_spawnupdate_fire_burst_lavashrine(pfx_instance* inst);
void qxpfx_spawnupdate_lava_splash_lavashrine(pfx_instance* inst);
