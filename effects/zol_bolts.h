#pragma once
// The energy bolts' effects: the trail each bolt leaves in flight and its explosion where it
// strikes, for fighter 10 (a lightning bolt with a crackling burst over the struck body), fighter
// 4 (pink drops that fall and land) and fighter 14 (a shrinking green after-image and sparks that
// bounce on the floor). The projectiles start them; effect ids 9, 11 and 12 start the body burst.
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 OKTHAR_ZAP_ID = 0xA029; // the tail and the explosion alike
inline constexpr u32 OKTHAR_BODY_ID = 0xA02A;
inline constexpr u32 WESKAGHOLAN_ZAP_FX_ID = 0xA01F; // the trail and the explosion alike
inline constexpr u32 ULVENT_ZAP_TRAIL_ID = 0xA01B;
inline constexpr u32 ULVENT_ZAP_EXPLODE_ID = 0xA01C;
// The game art's electric spark sheet the bolts of fighters 10 and 4 are drawn with.
inline constexpr u32 BOLT_SPARK_ART = 0x1007D;
// Fighter 14's green glow, in his shared art.
inline constexpr u32 ULVENT_GLOW_ART = 0x80C00015;

// Fighter 10: sparks on a small sphere round the flying bolt; they fade after it is gone.
void start_okthar_zap_tail(qxobj* bolt);
f32 pfx_okthar_zap_tail();
// Fighter 10's explosion at the victim's x and z, at the bolt's height; the victim is the
// fighter the owner is not.
void start_okthar_zap_explode(qxobj* bolt, qxobj* owner);
f32 pfx_okthar_zap_explode();
// Glows over the twelve segments of the body, following it; they hold at full strength for
// `hold` ticks, then fade.
void start_okthar_body_explode(qxobj* body, f32 hold);
f32 pfx_okthar_body_explode();

// Fighter 4: drops shed just behind the bolt that sink and land on the arena floor.
void start_weskagholan_zap_trail(qxobj* bolt);
f32 pfx_weskagholan_zap_trail();
void start_weskagholan_zap_explode(qxobj* bolt, qxobj* victim);
f32 pfx_weskagholan_zap_explode();

// Fighter 14: one glow a tick at the bolt, shrinking away; the owner's shared art.
void start_ulvent_zap_trail(qxobj* bolt, qxobj* owner);
f32 pfx_ulvent_zap_trail();
// Sparks from the bolt's last position, drifting on with its velocity: one in three falls and
// bounces, the others fly up and out.
void start_ulvent_zap_explode(qxobj* bolt, qxobj* owner);
f32 pfx_ulvent_zap_explode();

// Effect ids 9 and 12 (a burst on the running fighter, then one on the other) and 11 (the
// running fighter only).
void vordask_body_burst_both(f32 hold);
void vordask_body_burst_self(f32 hold);
