#pragma once
// Ground-contact effects of fighters 0 and 20: fighter 20's stomp dust in the arena's own dust
// colour (a fast ring and a slow one that starts ten ticks late) and his belly-slam ring, and
// fighter 0's fire burst with its low explosion. The set-ups create the effects once and keep
// them in handles; the firings re-aim them.
#include "effects/zyp.h"

struct qxobj;

inline constexpr u32 PID_STOMP_DUST = 0x8029;
inline constexpr u32 PID_VEZHRAK_FIRE_BURST = 0x802D;
inline constexpr u32 ART_STOMP_DUST = 0x80d40010;
inline constexpr u32 ART_VEZHRAK_FIRE = 0x80820014;
inline constexpr s32 SND_STOMP = 191;
inline constexpr s32 SND_FIRE_BURST = 150;

inline constexpr s32 STOMP_DUST_LIFE = 40;
inline constexpr s32 FIRE_BURST_LIFE = 90;
inline constexpr s32 EXPLOSION_LIFE = 60;

// The stomp dusts' user words: the birth ticks left, the ticks before the effect moves at all
// (integers), and the outward speed of new particles (float).
inline constexpr s32 STOMP_BIRTH_TICKS = 2;
inline constexpr s32 STOMP_DELAY = 3;
inline constexpr s32 STOMP_SPEED = 6;

extern qxitem fast_stomp_proc_item, fast_stomp_pfx_item;
extern qxitem slow_stomp_proc_item, slow_stomp_pfx_item;
extern qxitem fire_burst_proc_item, fire_burst_pfx_item;
extern qxitem explosion_proc_item, explosion_pfx_item;

extern f32 stomp_dust_sizes[STOMP_DUST_LIFE + 1];
extern u32 stomp_dust_alphas[STOMP_DUST_LIFE + 1];
extern f32 fire_burst_sizes[FIRE_BURST_LIFE + 1];
extern u32 fire_burst_alphas[FIRE_BURST_LIFE + 1];
extern f32 explosion_sizes[EXPLOSION_LIFE + 1];
extern u32 explosion_alphas[EXPLOSION_LIFE + 1];

void start_pfx_stomp_dust_proc();
void start_pfx_stomp_dust(qxobj* obj);
pfx* start_pfx_belly_slam_ring(qxobj* obj);
void start_pfx_vezhrak_fire_burst_proc();
void start_pfx_vezhrak_fire_burst(const RwV3d* point);

f32 pfx_stomp_dust_run();
f32 pfx_vezhrak_fire_burst_run();
f32 pfx_vezhrak_explosion_run();
void qxpfx_spawnupdate_stomp_dust(pfx_instance* inst);
void qxpfx_spawnupdate_fire_burst_vezhrak(pfx_instance* inst);
void qxpfx_spawnupdate_explosion_vezhrak(pfx_instance* inst);
