#pragma once
// Fighter 3's thrown hat and fighter 12's flaming skull: the hat's ring of grey puffs in flight
// and its burst, the blood from the head it strikes; the skull's flames and smoke in flight, its
// double explosion where it strikes and the blood from the fighter it hits.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 HAT_TRAIL_ID = 0xA03A;
inline constexpr u32 HAT_BURST_ID = 0xA03B; // the burst and the hat blood
inline constexpr u32 SKULL_FLAMES_ID = 0xA03C;
inline constexpr u32 SKULL_SMOKE_ID = 0xA03D;
inline constexpr u32 SKULL_EXPLODE_ID = 0xA03E;
inline constexpr u32 SKULL_BLOOD_ID = 0xA021;

// The object id a hat carries while it flies; the trail stops when it no longer does.
inline constexpr u32 FLYING_HAT_OID = 0x1F25;
// The game art's pulsing white-blue glow.
inline constexpr u32 HAT_PUFF_ART = 0x1007D;
// Fighter 12's shared art.
inline constexpr u32 SKULL_FLAME_ART = 0x80B60005;
inline constexpr u32 SKULL_SMOKE_ART = 0x80B60006;
inline constexpr u32 SKULL_BURST_ART = 0x80B60007;

void start_zehnupavro_hat_trail(qxobj* hat);
void start_zehnupavro_hat_trail_explode(qxobj* hat);
// Nothing below the footprints' gore gate (entry 0).
void start_zehnupavro_hat_explode(qxobj* struck, qxpdata_plyr* record);
f32 pfx_zehnupavro_hat_trail();
f32 pfx_zehnupavro_hat_trail_explode();
f32 pfx_zehnupavro_hat_explode();

void start_duskelvehra_skull_flames(qxobj* skull, qxobj* owner);
void start_duskelvehra_skull_smoke(qxobj* skull, qxobj* owner);
void start_duskelvehra_skull_explode(qxobj* skull, qxobj* struck);
// The caller tests the gore level (the skull's hit routine: 2 or more).
void start_duskelvehra_skull_blood(qxobj* struck, qxpdata_plyr* record);
f32 pfx_duskelvehra_skull_flames();
f32 pfx_duskelvehra_skull_smoke();
f32 pfx_duskelvehra_skull_explode();
f32 pfx_duskelvehra_skull_blood();
