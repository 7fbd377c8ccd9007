#pragma once
// Fighter 14's shadow kick, a green after-image of his legs that darkens and fades (effect id
// 15), and fighter 16's acid spit: drops converging on the flying spit that now and then fall and
// splat, green steam rising from it, and where it strikes an acid splash and a hanging cloud of
// steam.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 ULVENT_SHADOWKICK_ID = 0xA01D;
inline constexpr u32 ZOGMAR_ACID_TRAIL_ID = 0xA017;
inline constexpr u32 ZOGMAR_ACID_SPLASH_ID = 0xA018;
inline constexpr u32 ZOGMAR_ACID_STEAM_ID = 0xA019; // the spit's steam and the impact's alike
// Fighter 16's shared art: the acid drop sheet and the splat it lays.
inline constexpr u32 ZOGMAR_ACID_DROP_ART = 0x80E30013;
inline constexpr u32 ZOGMAR_ACID_SPLAT_ART = 0x80E30016;

// The legs' segments by facing row (1: flipped) and segment 0..5.
extern const s32 start_bone_shadow_id[2][6];
extern const s32 end_bone_shadow_id[2][6];

// Effect id 15: the after-image of the running fighter's legs, facing row taken once.
void start_ulvent_shadowkick();
f32 pfx_ulvent_shadowkick();

void start_zogmar_acid_spit_trail(qxobj* spit, qxobj* owner, qxpdata_plyr* record);
f32 pfx_zogmar_acid_spit_trail();
void start_zogmar_acid_spit_steam(qxobj* spit, qxobj* owner);
f32 pfx_zogmar_acid_spit_steam();
// The splash and the impact steam stand at the struck fighter's x and z, at the spit's height.
void start_zogmar_acid_spit_explode(qxobj* spit, qxobj* owner, qxobj* struck,
                                    qxpdata_plyr* record);
f32 pfx_zogmar_acid_spit_explode();
void start_zogmar_acid_explode_steam(qxobj* spit, qxobj* owner, qxobj* struck);
f32 pfx_zogmar_acid_explode_steam();

// The steam's brightening of one colour by byte additions: each of red, green and blue below 250
// grows by its step; a red or green result below 100, or a blue below 50 (a wrapped byte),
// becomes 255.
void zol_brighten(u8* rgb, s32 red, s32 green, s32 blue);
