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
// Effect dummies: a bare frame object at the position (in the foreground list, drawing
// nothing) that the caller may move, carry and destroy; the spurt makes none; the trail on an
// object is the plain blood trail on its origin. Each start is logged.
inline constexpr u32 OID_3DP_DUMMY = 0x600F;
qxobj* start_qxpfx_3dp_dummy(s32 kind, const RwV3d* position, qxpdata_plyr* record);
qxobj* start_qxpfx_3dp_spurt(s32 kind, const RwV3d* position, const RwV3d* direction, qxpdata_plyr* record);
qxobj* start_qxpfx_3dp_blood_trail(s32 kind, qxobj* obj, const RwV3d* position, qxpdata_plyr* record);
// The names of the starts since the log was last cleared (the first 256 kept), for tests.
inline constexpr s32 GALDRETH_FX_LOG_SIZE = 256;
extern const char* galdreth_fx_least_log[GALDRETH_FX_LOG_SIZE];
extern s32 galdreth_fx_least_count;
void clear_galdreth_fx_least_log();
