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

void start_yrvan_fire_ball_trail(qxobj* proj, u32 art);
void start_yrvan_fire_ball_explode(qxobj* proj, u32 art);
void start_okthar_zap_tail(qxobj* bolt);
void start_okthar_zap_explode(qxobj* bolt, qxobj* thrower);
void start_okthar_body_explode(qxobj* victim, f32 amount);
void start_weskagholan_zap_trail(qxobj* proj);
void start_weskagholan_zap_explode(qxobj* proj, qxobj* victim);
void start_ulvent_zap_trail(qxobj* proj);
void start_ulvent_zap_explode(qxobj* proj, qxobj* thrower);
void start_zogmar_acid_spit_trail(qxobj* proj, qxobj* thrower, qxpdata_plyr* record);
void start_zogmar_acid_spit_steam(qxobj* proj, qxobj* thrower);
void start_zogmar_acid_spit_explode(qxobj* proj, qxobj* thrower, qxobj* victim);
void start_zogmar_acid_explode_steam(qxobj* proj, qxobj* thrower, qxobj* victim);
void start_irbeth_kiss();
void start_zehnupavro_hat_trail(qxobj* hat);
void start_zehnupavro_hat_trail_explode(qxobj* hat);
void start_zehnupavro_hat_explode(qxobj* victim);
void start_duskelvehra_skull_flames(qxobj* skull, qxobj* thrower);
void start_duskelvehra_skull_smoke(qxobj* skull, qxobj* thrower);
void start_duskelvehra_skull_explode(qxobj* skull, qxobj* victim);
void start_duskelvehra_skull_blood(qxobj* victim, qxpdata_plyr* record);
