#pragma once
// Armed fighting's dressing: on a block by a fighter who holds a weapon, a white flash at the
// weapon's flash point and two bursts of sparks (straight ones that fade, bouncing ones that fall
// and bounce on the floor); on a landed blade strike, a swipe of blood drops that splat on the
// floor.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 WEAPON_FLASH_ID = 0xA02E;
inline constexpr u32 WEAPON_SPARK_ID = 0xA02F;
inline constexpr u32 WEAPON_BOUNCY_SPARK_ID = 0xA030;
inline constexpr u32 WEAPON_BLOOD_SWIPE_ID = 0xA021;
inline constexpr u32 WEAPON_FLASH_ART = 0x1007E;
inline constexpr u32 WEAPON_SPARK_ART = 0x1007F;

// Program-wide: the flash point's offset from the weapon's emitter, written by every start of
// the flash and the sparks (the latest wins for every running one), and the emitter position of
// the previous tick, one for all running sparks and one for all running bouncy sparks.
extern RwV3d g_flashPoint;
extern RwV3d old_emitter_pos;
extern RwV3d old_emitter_pos2;

// In the blocking fighter's context; nothing unless his first weapon object is live and his
// weapon row gives the art word.
void start_weapon_flash();
void start_weapon_spark(qxobj* obj);
void start_weapon_bouncy_spark(qxobj* obj);
// In the struck fighter's context: drops from bone 0 of `struck`, the emitter on `bone` of it;
// nothing below gore level 2. The attacker's object is not used.
void start_weapon_blood_swipe(qxobj* attacker, qxobj* struck, s32 bone);

f32 pfx_weapon_flash();
f32 pfx_weapon_spark();
f32 pfx_weapon_bouncy_spark();
f32 pfx_weapon_blood_swipe();
