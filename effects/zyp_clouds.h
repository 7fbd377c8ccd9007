#pragma once
// Cloud banks streaming past the portal and the dragonfly arena: one effect each, whose emitter
// releases puffs in bursts between pauses and jumps sideways after each burst. The burst
// counters are kept from one visit to the next.
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 PID_CLOUDS_PORTAL = 0x802B;
inline constexpr u32 PID_CLOUDS_DRAGONFLY = 0x801C;
inline constexpr s32 PORTAL_CLOUD_LAST = 180;
inline constexpr s32 DRAGONFLY_CLOUD_LAST = 200;

extern u32 portal_cloud_alphas[PORTAL_CLOUD_LAST + 1];
extern u32 dragonfly_cloud_alphas[DRAGONFLY_CLOUD_LAST + 1];

struct portal_cloud_bursts {
    f32 pause_counter;
    f32 burst_counter;
};
struct dragonfly_cloud_bursts {
    s32 pause_counter;
    s32 burst_counter;
    s32 total_burst_time;
};
extern portal_cloud_bursts portal_clouds;
extern dragonfly_cloud_bursts dragonfly_clouds;

void start_pfx_clouds_portal();
void start_pfx_clouds_dragonfly();
f32 pfx_clouds_portal_run();
f32 pfx_clouds_dragonfly_run();
void qxpfx_spawnupdate_clouds_portal(pfx_instance* inst);
void qxpfx_spawnupdate_clouds_dragonfly(pfx_instance* inst);
