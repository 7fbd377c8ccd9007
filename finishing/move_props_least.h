#pragma once
// The props of the fighters' special moves before their own code exists, plainly minimal: fighter
// 0's spear (an unseen point that flies toward the opponent, catches, misses or is blocked, and
// reports it on the thrower's state word), fighter 13's pull hooks (reach out and back, touching
// nothing), the arm-blade scaling process of fighter 6, and the projectiles of the callbacks that
// are not built yet (they throw nothing).
#include "kernel/qx_proc.h"
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "rig/plyr.h"

// ---- The spear.
inline constexpr u32 PID_VZ_SPEAR = 0x5019;
inline constexpr s32 PRIORITY_VZ_SPEAR = 29;
// Spears that may be out at once; a throw beyond them fails.
inline constexpr u32 VZ_SPEAR_POOL = 4;

struct vz_spear_pdata {
    qxhdr header;
    plyr_victim victim; // leads the record as in a fighter's: the reaction dispatch reads it
    qxpdata_plyr* owner;
    f32 range; // ground distance at which it gives up
    f32 out;   // ground distance flown
};
// Throws the running fighter's spear toward the opponent; its process, or 0 when the pool is
// full or no process can be made.
qxproc* start_vezhrak_spear(s32 range);
f32 p_vz_spear_fly();
f32 p_vz_spear_kill();
f32 p_vz_spear_retract();
// Spears out now (tests fill the pool with these).
u32 vz_spears_out();

// ---- The arm blade's scaling.
inline constexpr u32 PID_PELSKOR_ARM_SCALE = 0x601D;
inline constexpr s32 PRIORITY_PELSKOR_ARM_SCALE = 27;
struct pelskor_arm_scale_pdata {
    qxhdr header;
    qxitem arm; // qxobj
    f32 scale;
    f32 end;
    f32 rate; // a tick, signed
};
// Scales the arm object by rate a tick (times the game speed) until it reaches end, then ends.
f32 p_pelskor_scale_tele_arm();

// ---- Fighter 13's pull hooks (ids 24 and 25).
inline constexpr u32 PID_PULLHOOK = 0x6024;
struct pullhook_pdata {
    qxhdr header;
    qxpdata_plyr* owner;
    s32 hook;
    RwV3d target;
    f32 speed;
    f32 out;
    s32 retracting;
};
qxproc* scan_pullhook_proc_list(const qxpdata_plyr* record, s32 hook);
void set_pullhook_target(qxpdata_plyr* record, s32 hook, const RwV3d* point);
void fire_pullhook(qxpdata_plyr* record, s32 hook, f32 speed);
void retract_pullhook(qxpdata_plyr* record, s32 hook, f32 speed);
f32 p_pullhook();

// ---- Projectiles of the callbacks not built yet: each throws nothing.
void plyr_start_ellipse_fireballs(s32 distance);
void plyr_start_flyball();
void plyr_start_vomit();
void plyr_start_freezehill();
void start_seluvra_fan_throw();
