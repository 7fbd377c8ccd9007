#pragma once
// Three-dimensional projectiles: an object launched from a bone of the running fighter that
// flies by its own velocity, watched by a small process that tests it against the opponent every
// tick; fighter 19's ice ball; and the one distance test every projectile of the game shares.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"
#include "rig/plyr.h"

struct qxobj;

inline constexpr u32 PID_3D_PROJECTILE = 0x2026;
inline constexpr u32 OID_3D_PROJECTILE = 0x2037;
inline constexpr s32 PRIORITY_3D_PROJECTILE = 27;
// The pfx_yzu_table row of the ice ball's explosion.
inline constexpr s32 ICEBALL_EXPLOSION_ROW = 42;

struct qxpdata_3d_projectile {
    qxhdr header;
    plyr_victim victim; // the launching fighter's opponent
    qxitem obj;
    s32 kind; // the pfx_yzu_table row shown on a hit; 0 or less none
};

// Answers of simple_3d_projectile_collision.
enum projectile_hit : s32 {
    PROJ_TOUCHES = 0, // within near of the target
    PROJ_PASSED = 1,  // as far from the start as the target, within far
    PROJ_BEYOND = 2,  // the same, farther than far
    PROJ_CLOSE = 3,   // mode 1 only: short of the target and within close of the start
    PROJ_SHORT = 4,   // short of the target
};

// Distances squared in the ground plane (x and z). Above game speed 1.0 near grows with the
// square of the speed.
s32 simple_3d_projectile_collision(const RwV3d* start, const RwV3d* target, const RwV3d* proj,
                                   s32 mode, f32 near_sq, f32 far_sq, f32 close_sq);

// From bone of the active fighter (offset turned by its frame); art -1 makes a hidden bare
// frame that its routine must place. With angles (whose y the fighter's y angle is added to)
// the object flies at speed along them; without, it stays. The object, or null with nothing
// left behind.
qxobj* create_3d_projectile(s32 bone, s32 art, RwV3d* angles, const RwV3d* offset,
                            qxproc_code routine, qxpdata_3d_projectile** out, f32 speed);
f32 p_3d_projectile_handler();
// Reaction n from a projectile's process to the victim its record names, as a fighter's process
// gives one to its opponent; reaction_xfer_him's result.
s32 reaction_from_missile(const plyr_victim& victim, s32 reaction, s32 height_class, f32 damage);
void start_3d_projectile_iceball();
