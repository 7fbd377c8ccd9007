#pragma once
// The effects the finishing moves start before their own effects exist, plainly minimal: each
// start is logged by name and returns its failure value; nothing is drawn. A starter leaves this
// file when its effect is built.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct pfx;
struct qxobj;
struct qxpdata_plyr;

// Gore bursts.
pfx* start_blood_explosion(qxobj* obj, qxpdata_plyr* record, s32 bone, const RwV3d* position_spread,
                           const RwV3d* velocity_spread);
f32 pfx_flattened_explosion_run();
pfx* start_pfx_burned_meat(qxobj* fighter, qxobj* obj, s32 bone, const RwV3d* velocity, f32 (*routine)(),
                           s32 fade_switch, f32 size_base, f32 size_variance);
pfx* start_pfx_emit_chunks(qxobj* obj, s32 bone, const RwV3d* offset, const RwV3d* spit, s32 texture_row,
                           s32 count, s32 bounces, s32 texture_from_slot, s32 fade_switch, f32 size_base,
                           f32 size_variance);
// Gore shards of skin and flesh, and of meat chunks.
pfx* start_gore_skinnmeat_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(), s32 d,
                                 f32 size, f32 c);
pfx* start_gore_meatchunks_shards(qxobj* source, s32 bone, const RwV3d* direction, f32 (*routine)(), s32 d,
                                  f32 size, f32 c);
// A growing pool of the fighter's blood on the floor.
void start_big_blood_pool(s32 row, const RwV3d* position, qxpdata_plyr* record, f32 start_scale,
                          f32 target_scale, f32 rate);
// The belly slam's ring of floor dust.
pfx* start_pfx_belly_slam_ring(qxobj* obj);
// Fighter 16's tongue, acid vomit and steam.
void start_pfx_tongue_zogmar(qxobj* fighter, qxobj* target);
void start_pfx_acid_barf(qxobj* fighter, s32 ticks);
pfx* start_pfx_acid_steam(qxobj* fighter, qxobj* steaming, s32 ticks);
// Fighter 2's beam, souls and soul ring.
void start_pfx_yrvan_kazdel_beam(qxobj* source, qxobj* target);
void destroy_yrvan_kazdel_energy_beam();
pfx* start_pfx_soul_ring(qxobj* fighter, const RwV3d* point);
void start_pfx_emitted_soul_proc(qxobj* fighter);
void emit_soul(s32 count, const RwV3d* position);
// Fighter 10's sparks, arc and smoke.
void start_pfx_spark_okthar_qz(qxobj* attacker, qxobj* victim);
void start_pfx_electric_arc(qxobj* attacker, qxobj* victim, s32 bone);
void start_pfx_smoke_okthar_qz(qxobj* victim);
void stop_pfx_spark_okthar_qz();
void stop_pfx_electric_arc();
void stop_pfx_smoke_okthar_qz();

// The names of the starts since the log was last cleared (the first 256 kept), for tests.
inline constexpr s32 GALDRETH_FX_LOG_SIZE = 256;
extern const char* galdreth_fx_least_log[GALDRETH_FX_LOG_SIZE];
extern s32 galdreth_fx_least_count;
void clear_galdreth_fx_least_log();
