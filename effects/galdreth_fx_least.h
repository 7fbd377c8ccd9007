#pragma once
// The effects the finishing moves start before their own effects exist, plainly minimal: each
// start is logged by name and returns its failure value; nothing is drawn. A starter leaves this
// file when its effect is built.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct pfx;
struct qxobj;
struct qxsobj;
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
// Fighter 7's laser from his attached object toward the opponent, and the burning of the loser
// (the frame object that carries it).
pfx* start_vostik_galdreth_laser_beam();
qxobj* start_galdreth_vostik_burn_looser();
// Fighter 11's freeze: the beam (user word 2 its emitting flag), the ice man with its stage
// counter, the ice body that rides his chest until the shatter, and the floor's shards and dust.
inline constexpr s32 ZIRVELA_BEAM_EMITTING = 2;
inline constexpr s32 ICEMAN_PIECES = 9;
struct iceman_data {
    qxhdr header;
    s32 flipped;
    s32 victim_id;
    s32 stage; // the piece to show next; 9 ends the process
    qxitem victim; // qxobj
    qxitem model;  // qxobj
    qxsobj* pieces[ICEMAN_PIECES];
    s32 shown;
    u8 colour[4];
    f32 fade[ICEMAN_PIECES];
    RwV3d offset;
};
struct icebody_data {
    qxhdr header;
    iceman_data* iceman;
    s32 shatter;
};
pfx* start_zirvela_freeze_icebeam();
iceman_data* start_zirvela_freeze_galdreth_iceman();
icebody_data* start_zirvela_freeze_galdreth_icebody(iceman_data* iceman);
qxobj* start_zirvela_freeze_galdreth_icebody_floor();
// A dummy object carrying the row's effect at the position, and the same aimed along a
// direction (the blood spurt).
qxobj* start_qxpfx_3dp_dummy(s32 kind, const RwV3d* position, qxpdata_plyr* record);
qxobj* start_qxpfx_3dp_spurt(s32 kind, const RwV3d* position, const RwV3d* direction, qxpdata_plyr* record);
// The names of the starts since the log was last cleared (the first 256 kept), for tests.
inline constexpr s32 GALDRETH_FX_LOG_SIZE = 256;
extern const char* galdreth_fx_least_log[GALDRETH_FX_LOG_SIZE];
extern s32 galdreth_fx_least_count;
void clear_galdreth_fx_least_log();
