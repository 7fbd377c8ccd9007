#pragma once
// Fighter 16's finishing-move effects: the tongue from his head to a target, the acid he vomits
// whose drops leave flat splats where they reach the floor, and the steam rising from a body.
// Each holds a weak reference to the object it works on (user words 0 and 1) and ends itself
// when that object is gone.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr s32 ACID_SPLAT_LIFE = 40;
inline constexpr s32 ACID_STEAM_LIFE = 60;
inline constexpr s32 TONGUE_HEAD_BONE = 16;
inline constexpr f32 TONGUE_SPACING = 0.0375f;
// User word 6 (float): the tongue's length, or the vomit's or steam's ticks left.
inline constexpr s32 ACID_WORD_TIME = PFX_USER_FLOAT;

extern u32 acid_steam_alphas[ACID_STEAM_LIFE + 1];
extern u32 acid_splat_alphas[ACID_SPLAT_LIFE + 1];
// The splats of the latest vomit; a weak reference, so it never outlives the screen.
extern qxitem acid_splat_pfx;

void start_pfx_tongue_zogmar(qxobj* fighter, qxobj* target);
void start_pfx_acid_barf(qxobj* fighter, s32 ticks);
pfx* start_pfx_acid_steam(qxobj* fighter, qxobj* steaming, s32 ticks);

f32 pfx_tongue_zogmar_run();
f32 pfx_acid_barf_run();
f32 pfx_acid_splat_run();
f32 pfx_acid_steam_run();

void qxpfx_spawnupdate_acid_barf(pfx_instance* inst);
void qxpfx_spawnupdate_acid_splat(pfx_instance* inst);
void qxpfx_spawnupdate_acid_steam(pfx_instance* inst);
void qxpfx_spawnupdate_tongue_zogmar(pfx_instance* inst);
