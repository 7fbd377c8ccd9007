/*
 * Thin wrappers let the finishing routines start gore without repeating fixed arguments, and read
 * the opponent through plyr_pdata. The lookups give null, or -1 for the id, when there is no
 * record or opponent, so callers must expect both. Vectors arrive by value and go on by address,
 * so those addresses last only for the call.
 */
#include "finishing/galdreth_moves.h"

#include "effects/blood_drops.h"
#include "effects/zyp_gore.h"
#include "effects/yzu.h"
#include "effects/zyp_shards.h"
#include "rig/plyr.h"
#include "sound/snd_req.h"

u32 seluvra_victim_reacting = 0;

namespace galdreth_moves {

namespace {

// Any value other than statue falls to the flattened-explosion routine.
f32 (*routine_of(shard_update u))() {
    return u == shard_update::statue ? pfx_statue_break_run : pfx_flattened_explosion_run;
}

} // namespace

qxobj* him() {
    return plyr_pdata ? plyr_pdata->his_obj : nullptr;
}

qxpdata_plyr* his_record() {
    return plyr_pdata ? plyr_pdata->his_pdata : nullptr;
}

s32 his_id() {
    const qxpdata_plyr* r = his_record();
    return r ? r->fighter_id : -1;
}

void meat_shards(qxobj* obj, s32 bone, RwV3d dir, shard_update u, f32 size, f32 c) {
    start_gore_meatchunks_shards(obj, bone, &dir, routine_of(u), 0, size, c);
}

void skin_shards(qxobj* obj, s32 bone, RwV3d dir, shard_update u, f32 size, f32 c) {
    start_gore_skinnmeat_shards(obj, bone, &dir, routine_of(u), 0, size, c);
}

void spat_chunks(qxobj* obj, s32 bone, RwV3d offset, RwV3d spit, s32 row, s32 count, f32 size) {
    start_pfx_emit_chunks(obj, bone, &offset, &spit, row, count, 2, 1, 0, size, 3.0f);
}

void heart_gusher(qxpdata_plyr* record, qxobj* obj, s32 bone, RwV3d offset, RwV3d direction) {
    start_gusher(heart_beat, record, obj, bone, &offset, &direction);
}

void sound(s32 n) {
    if (n) snd_req(n);
}

} // namespace galdreth_moves
