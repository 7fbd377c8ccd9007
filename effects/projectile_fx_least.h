#pragma once
// The projectiles' trails, bursts and sprays before the effect library's own are built, plainly
// minimal: a trail is one stream of flame sprites that follows its object, a burst one flash of
// them at the object, with the art the caller names (the game's fire sheet when it names none);
// sprays, steam and body effects show nothing. Every call is recorded for inspection.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;
struct pfx;

struct projectile_fx_call {
    const char* name;
    const qxobj* obj; // the first object the call was given
    u32 art;          // the art it named, 0 none
    u32 tick;         // exec_tick_ctr
};
inline constexpr u32 PROJECTILE_FX_CALLS_KEPT = 64;
struct projectile_fx_calls {
    u32 count; // since the last clear; the latest PROJECTILE_FX_CALLS_KEPT are kept
    projectile_fx_call call[PROJECTILE_FX_CALLS_KEPT];
};
extern projectile_fx_calls least_projectile_fx;
void clear_projectile_fx_calls();
// The calls of that name since the clear (among the kept ones).
u32 projectile_fx_count(const char* name);

void start_keshult_flyball_explode(qxpdata_plyr* thrower, qxobj* proj);
