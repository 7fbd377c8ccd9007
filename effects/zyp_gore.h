#pragma once
// Gore bursts of finishing moves: a blood burst from a bone, flesh pieces that tumble, bounce
// and settle (the flattened-explosion routine), burnt meat, and chunks spat from a bone. Each is
// a one-shot effect: all births on its first tick, ended the tick after its last particle goes.
#include "pfx/qx_particle.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr s32 BLOOD_SPLASH_LAST = 60;
inline constexpr s32 BURNED_MEAT_LAST = 300;
inline constexpr s32 SPIT_CHUNK_LAST = 600;
inline constexpr s32 SPIT_CHUNKS_MAX = 100;
inline constexpr s32 BLOOD_KIND_EXPLOSION = 5;

extern f32 blood_splash_sizes[BLOOD_SPLASH_LAST + 1];
extern u32 blood_splash_alphas[BLOOD_SPLASH_LAST + 1];
extern u32 burned_meat_alphas[BURNED_MEAT_LAST + 1];
extern u32 spit_chunk_alphas[SPIT_CHUNK_LAST + 1];

// A burst of the fighter's blood (its kind 5) at the bone's world position: x and z of each
// birth spread both ways, y velocity only upward. The record, or 0.
pfx* start_blood_explosion(qxobj* obj, qxpdata_plyr* record, s32 bone, const RwV3d* position_spread,
                           const RwV3d* velocity_spread);
// Burnt meat from the bone through the shard starter; 0 when the gore level forbids it.
pfx* start_pfx_burned_meat(qxobj* fighter, qxobj* obj, s32 bone, const RwV3d* velocity, f32 (*routine)(),
                           s32 fade_switch, f32 size_base, f32 size_variance);
// count chunks (at most 100) spat from the bone, their offset and spitting vector in the bone's
// frame; the texture of the yzu table's row, from section slot 18 when texture_from_slot is set,
// else from the object's shared art. The record, or 0.
pfx* start_pfx_emit_chunks(qxobj* obj, s32 bone, const RwV3d* offset, const RwV3d* spit, s32 texture_row,
                           s32 count, s32 bounces, s32 texture_from_slot, s32 fade_switch, f32 size_base,
                           f32 size_variance);

f32 pfx_blood_explosion_run();
// The shard routines' walk, removing a piece at fade age user word 3 - 1; the colour table in
// word 14 needs word 3 + 1 entries.
f32 pfx_flattened_explosion_run();
f32 pfx_spit_chunks_run();

void qxpfx_spawnupdate_blood_explosion(pfx_instance* inst);
void qxpfx_spawnupdate_burned_meat(pfx_instance* inst);
void qxpfx_spawnupdate_spit_chunks(pfx_instance* inst);
