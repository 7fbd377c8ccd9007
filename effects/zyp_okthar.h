#pragma once
// Fighter 10's finishing-move effects: sparks jumping off the victim that bounce on the floor,
// rest and fade; an electric arc flickering in bursts at one of the victim's bones; bluish smoke
// rising from him. Each is started once and stopped by its birth rate going to 0, then winds
// down by itself.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr s32 OKTHAR_SPARK_FADE_LAST = 90;
inline constexpr s32 OKTHAR_SMOKE_LAST = 60;
inline constexpr f32 OKTHAR_ARC_LIFE = 30.0f;
// Spark record: word 2 the bounce limit, word 3 the emitted flag; smoke record: word 2 the flag.
inline constexpr s32 OKTHAR_SPARK_BOUNCES = PFX_USER_INT;
inline constexpr s32 OKTHAR_SPARK_EMITTED = PFX_USER_INT + 1;
inline constexpr s32 OKTHAR_SMOKE_EMITTED = PFX_USER_INT;

extern u32 okthar_qz_spark_alphas[OKTHAR_SPARK_FADE_LAST + 1];
extern u32 okthar_qz_smoke_alphas[OKTHAR_SMOKE_LAST + 1];
// Weak references: each empties when its effect ends or the screen changes.
extern qxitem okthar_spark_pfx;
extern qxitem okthar_electric_arc_pfx;
extern qxitem okthar_smoke_pfx;

void start_pfx_spark_okthar_qz(qxobj* attacker, qxobj* victim);
void start_pfx_electric_arc(qxobj* attacker, qxobj* victim, s32 bone);
void start_pfx_smoke_okthar_qz(qxobj* victim);
void stop_pfx_spark_okthar_qz();
void stop_pfx_electric_arc();
void stop_pfx_smoke_okthar_qz();

f32 pfx_okthar_qz_spark_run();
f32 pfx_electric_arc_run();
f32 pfx_okthar_qz_smoke_run();

void qxpfx_spawnupdate_spark_okthar_qz(pfx_instance* inst);
void qxpfx_spawnupdate_smoke_okthar_qz(pfx_instance* inst);
void qxpfx_spawnupdate_electric_arc(pfx_instance* inst);
