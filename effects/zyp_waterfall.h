#pragma once
// The arenas' waterfalls: the ice palace's fall that bounces once off a ledge, with its mist
// field; the sea-beast's fall and splash, one simulation drawn on both sides of the arena and
// already flowing on the first frame; the fortress's fall and its mirror image.
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxsobj;

inline constexpr u32 PID_ICE_WATERFALL = 0x800D;
inline constexpr u32 PID_ICE_MIST = 0x800F;
inline constexpr u32 PID_SEABEAST_WATERFALL = 0x8006;
inline constexpr u32 PID_SEABEAST_SPLASH = 0x8008;
inline constexpr u32 PID_FORTRESS_WATERFALL = 0x8002;
inline constexpr u32 OID_FORTRESS_MIRROR = 0x8003;

// Drops below this bounce off the ice palace's ledge, once each.
inline constexpr f32 ICE_LEDGE_Y = 11.0f;
inline constexpr s32 SEABEAST_WARMUP = 30;

inline constexpr s32 MIST_ALPHAS = 301;
inline constexpr s32 SPLASH_LAST = 50;
extern u32 mist_alphas[MIST_ALPHAS];
extern const pfx_reg_table mist_alpha_table;
extern f32 splash_sizes[SPLASH_LAST + 1];
extern u32 splash_alphas[SPLASH_LAST + 1];

void start_pfx_ice_waterfall();
// The sub-object carries both sea-beast effects: they are born at its position and drawn in its
// frame.
void start_pfx_seabeast_waterfalls(qxsobj* falls);
void start_pfx_waterfall_mist();

// The ice fall's and its mist's ticks walk their particles in one pass each; the generic
// routines (this one and pfx_generic_run) step them through the engine's programs to the same
// records, as the walks do for any program other than their builders'.
f32 pfx_ice_waterfall_run();
f32 pfx_ice_waterfall_generic_run();
f32 pfx_ice_mist_run();
f32 pfx_seabeast_waterfall_run();
f32 pfx_seabeast_waterfall_splash_run();
f32 pfx_waterfall_run();

void qxpfx_spawnupdate_waterfall_ice(pfx_instance* inst);
void qxpfx_spawnupdate_mist_ice(pfx_instance* inst);
void qxpfx_spawnupdate_waterfall_seabeast(pfx_instance* inst);
void qxpfx_spawnupdate_splash_seabeast(pfx_instance* inst);
void qxpfx_spawnupdate_waterfall_fortress(pfx_instance* inst);
