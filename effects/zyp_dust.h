#pragma once
// Dust off sandy floors and the drum arena: long-lived puff effects that callers re-aim and give
// a few ticks of emission (footsteps at both feet, the floor dust, the large dust of a fall and
// the dust shaken off the drum), the drum's bounce when it is struck, and the dust the wind
// blows across the drum arena's floor.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxsobj;

inline constexpr u32 PID_DUST_PUFF = 0x8013;
inline constexpr u32 PID_DUST_PUFF_CANVAS = 0x8014;
inline constexpr u32 PID_DRUM_DUST = 0x8015;
inline constexpr u32 PID_LARGE_DUST_PUFF = 0x801A;
inline constexpr u32 PID_DUST_DRUM_ARENA = 0x8012;
inline constexpr u32 PID_DRUM_SHAKE = 0x8100;
inline constexpr s32 PRIORITY_DRUM_SHAKE = 25;

inline constexpr s32 DUST_PUFF_LAST = 120;
inline constexpr s32 DUST_PUFF_CANVAS_LAST = 30;
inline constexpr s32 DUST_AGE_LAST = 100;
inline constexpr s32 DUST_WIND_WARMUP = 200;

extern f32 dust_puff_sizes[DUST_PUFF_LAST + 1];
extern u32 dust_puff_alphas[DUST_PUFF_LAST + 1];
extern f32 dust_puff_canvas_sizes[DUST_PUFF_CANVAS_LAST + 1];
extern u32 dust_puff_canvas_alphas[DUST_PUFF_CANVAS_LAST + 1];
extern u32 dust_alphas[DUST_AGE_LAST + 1];
extern const pfx_reg_table dust_puff_size_table;
extern const pfx_reg_table dust_puff_alpha_table;
extern const pfx_reg_table dust_puff_canvas_size_table;
extern const pfx_reg_table dust_puff_canvas_alpha_table;
extern const pfx_reg_table dust_alpha_table;

// The two footstep puffs (one per foot) and the drum's dust; the floor and large dust's handles
// are effects/zyp.h's.
extern qxitem dust_puff_proc1_item;
extern qxitem dust_puff_pfx1_item;
extern qxitem dust_puff_proc2_item;
extern qxitem dust_puff_pfx2_item;
extern qxitem drum_dust_proc_item;
extern qxitem drum_dust_pfx_item;

// The wind that drifts the dust of the drum arena, added to each particle's velocity every update.
RwV3d dust_wind_drift();

// Set-ups, once per arena.
void start_pfx_dust_puff_proc();
void start_pfx_dust_puff_canvas_proc();
void start_pfx_drum_dust_proc();
void start_pfx_large_dust_puff_proc();
void start_pfx_dust_drum_arena();

// A footstep: both feet of the object puff for 10 ticks.
void start_pfx_dust_puff(qxobj* obj);
// Dust off the drum, 20 ticks more up to 100; nothing while the drum is hidden.
void start_pfx_drum_dust_puff();
// One bounce of the drum sub-object: ten ticks of hops, then it stands where it stood before its
// first running shake.
void shake_drum(qxsobj* drum);

struct qxpdata_drum_shake {
    qxhdr header;
    qxitem drum;
};
f32 p_drum_shake();

f32 pfx_dust_puff_run();
f32 pfx_dust_drum_run();
void qxpfx_spawnupdate_dust_puff(pfx_instance* inst);
void qxpfx_spawnupdate_dust_puff_canvas(pfx_instance* inst);
void qxpfx_spawnupdate_dust_puff_drum(pfx_instance* inst);
void qxpfx_spawnupdate_dust_puff_large(pfx_instance* inst);
void qxpfx_spawnupdate_dust_wind(pfx_instance* inst);
