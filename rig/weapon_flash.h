#pragma once
// The hit-flash point and the spark and flash textures of a fighter's weapon, from the flash
// columns of the weapon table (rows 0x1F00 to 0x1F2A), until the whole weapon table exists.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;

struct weapon_flash {
    u32 spark; // art id of the blocked-hit sparks' texture, 0 none
    u32 flash; // art id of the hit flash's texture
    f32 reach; // horizontal distance of the flash point toward the opponent
    f32 height;
};
inline constexpr u32 NUM_WEAPONS = 43;
extern const weapon_flash weapon_flash_tbl[NUM_WEAPONS];

// 1 when weapon 1 or weapon 2 is a live object.
s32 plyr_check_has_weapon(const qxpdata_plyr* pdata);
// The spark (which 0) or flash texture of the fighter's weapon 1 in the fighter table; 0 when
// that id is no weapon.
u32 weapon_fetch_plyrs_wpn_id(const qxpdata_plyr* pdata, s32 which);
// Where a weapon hit flashes, relative to the fighter; (0, 0, 0) when the fighter table gives
// the fighter no weapon.
void weapon_fetch_flash_point(const qxpdata_plyr* pdata, RwV3d* out);
