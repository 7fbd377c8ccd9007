#pragma once
// Fighter 18's fly swarm: forty flies circling a centre that trails the fighter, each at its own
// height, radius, phase and angular speed, and a small process that starts the buzzing once the
// screen shows.
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxproc;

inline constexpr u32 PID_FLY_SWARM = 0x802E;
inline constexpr u32 PID_FLY_SOUND = 0x80AC;
inline constexpr u32 ART_FLY = 0x80ca000d;
inline constexpr s32 SND_FLIES = 277;
inline constexpr s32 FLY_BONE = 9;

// The swarm's user words: the fighter as a weak reference (0 and 1), the centre (floats 11 to 13).
inline constexpr s32 FLY_FIGHTER = 0;
inline constexpr s32 FLY_CENTRE = 11;

// The swarm and its sound process; the process, or 0 when the swarm was not made.
qxproc* start_pfx_fly(qxobj* f);
f32 pfx_fly_run();
void qxpfx_spawnupdate_fly_keshult(pfx_instance* inst);
f32 p_fly_sound();
