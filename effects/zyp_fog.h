#pragma once
// The vault's ground fog: a thousand flat particles drifting across a box kept about the camera,
// pushed outward in the horizontal plane from where a coffin opens; the push dies away.
#include "pfx/qx_particle.h"

inline constexpr u32 PID_FOG_COFFIN_TOMB = 0x801B;
inline constexpr s32 FOG_ROW = 20;
inline constexpr s32 FOG_ORIGIN = 11; // user floats 11 to 13; set while its y is not 0.0

// The fog's record, held weakly: a coffin opened after the fog has gone finds nothing.
extern qxitem fog_pfx;

// Entering the vault.
void start_pfx_fog_coffin_tomb();
// A coffin opening at the world point pushes the fog once; nothing for a null point or
// without the fog.
void set_fog_spread_origin(const RwV3d* position);
// One particle's spread velocity for this tick, from its previous position and the origin
// (y 0.0: none).
void calculate_spreading_velocity(const RwV3d* position, RwV3d* spread, const RwV3d& origin);
f32 pfx_fog_coffin_run();
void qxpfx_spawnupdate_fog_coffin_tomb(pfx_instance* inst);
