#pragma once
// The arenas' particle effects before the effects engine has them, plainly minimal: the
// processes exist and keep their data, and nothing is shown.
#include "kernel/qx_proc.h"
#include "platform/kit3d/rwcore.h"

struct qxobj;

inline constexpr u32 PID_LENS_FLARE = 0x3011;
inline constexpr s32 PRIORITY_LENS_FLARE = 28;

// The data of a sky-lightning process (p_ye_lightning_proc).
struct ye_lightning_data {
    qxhdr header;
    qxobj* sky;
    u32 part_id;
};
f32 p_ye_lightning_proc();

struct lensflare_data {
    qxhdr header;
    const RwV3d* sun;
    const void* flares;
    u32 obstructions[2];
    const RwSphere* spheres; // world spheres that hide the sun, or 0
    u32 num_spheres;
};
// The flare process (0x3011, priority 28) keeping the four arguments; its data, or 0.
lensflare_data* start_lensflare(const RwV3d* sun, const void* flares, u32 obstruction_a,
                                u32 obstruction_b);
// The same with world spheres that hide the sun in place of the two obstruction words.
lensflare_data* start_lensflare_obstructed(const RwV3d* sun, const void* flares,
                                           const RwSphere* spheres, u32 count);
