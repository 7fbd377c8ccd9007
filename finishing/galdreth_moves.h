#pragma once
// What the finishing routines of galdreth_tear.cpp and galdreth_props.cpp share beyond the
// steps: the pair as the attacker's routine sees it, and the gore calls they all make.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

// Fighter 15's victim reaction runs while this is set.
extern u32 seluvra_victim_reacting;

namespace galdreth_moves {

// The opponent of the running fighter, his record and his fighter id (-1 without one).
qxobj* him();
qxpdata_plyr* his_record();
s32 his_id();
// Meat-chunk and skin-and-meat shards from the object's bone, with the flattened-explosion or
// the statue-break update.
enum class shard_update { flattened, statue };
void meat_shards(qxobj* obj, s32 bone, RwV3d dir, shard_update u, f32 size, f32 c);
void skin_shards(qxobj* obj, s32 bone, RwV3d dir, shard_update u, f32 size, f32 c);
// Spat chunks with the routines' shared tail: 2 bounces, texture from slot 18, no fade.
void spat_chunks(qxobj* obj, s32 bone, RwV3d offset, RwV3d spit, s32 row, s32 count, f32 size);
// A gusher of heart beats at the bone.
void heart_gusher(qxpdata_plyr* record, qxobj* obj, s32 bone, RwV3d offset, RwV3d direction);
// The sound when there is one (0: none).
void sound(s32 n);

} // namespace galdreth_moves
