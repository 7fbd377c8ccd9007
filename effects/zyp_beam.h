#pragma once
// Energy beams: a translucent model at a fighter's bone, drawn ten times along its length by a
// pebble, the copies sliding away and growing so the beam seems to flow into its target; a
// process keeps it at the bone and pitched toward the target. And fighter 2's ring of souls
// spreading over the floor.
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct pebble;

inline constexpr s32 BEAM_COPIES = 10;
inline constexpr f32 BEAM_LENGTH = 3.0f;
inline constexpr f32 BEAM_FLOW = 0.05f; // per tick
inline constexpr u32 YRVAN_KAZDEL_BEAM_ID = 0x8224;
inline constexpr s32 SOUL_RING_LIFE = 60;
// Ring user words: 6 the outward speed, 7 the birth ticks left.
inline constexpr s32 SOUL_RING_SPEED = PFX_USER_FLOAT;
inline constexpr s32 SOUL_RING_TIME = PFX_USER_FLOAT + 1;

// The copies' state: one set, shared by every beam alive at a time.
extern f32 beam_distance[BEAM_COPIES];
extern RwV3d beam_scale[BEAM_COPIES];
extern u32 soul_ring_alphas[SOUL_RING_LIFE + 1];

struct energy_beam_pdata {
    qxhdr header;
    qxitem pebble_item; // pebble
    qxitem beam;        // qxobj
    qxitem source;      // qxobj
    qxitem target;      // qxobj
    RwV3d offset;       // in the source bone
    s32 source_bone;
    s32 target_bone; // negative: the target object's own position, on the beam's floor plane
    f32 scale;
};

void start_pfx_energy_beam(qxobj* source, s32 source_bone, qxobj* target, s32 target_bone,
                           u32 oid, u32 pid, u32 art, const RwV3d* offset, f32 scale);
f32 p_energy_beam();
void destroy_energy_beam(u32 oid, u32 pid);
void start_pfx_yrvan_kazdel_beam(qxobj* source, qxobj* target);
void destroy_yrvan_kazdel_energy_beam();

pfx* start_pfx_soul_ring(qxobj* fighter, const RwV3d* point);
f32 pfx_soul_ring_run();
void qxpfx_spawnupdate_soul_ring(pfx_instance* inst);
