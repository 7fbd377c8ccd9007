#pragma once
// A new fighter's weapons before weapons on bones exist: plainly minimal, no weapon loads.
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

qxobj* load_weapon(qxobj* fighter, u32 weapon_id);
qxobj* load_weapon_reflection(qxobj* fighter, u32 weapon_id);
void plyr_weapon_grab(qxpdata_plyr* record, qxobj* weapon);
void plyr_weapon2_grab(qxpdata_plyr* record, qxobj* weapon);
void plyr_weapon_show(qxpdata_plyr* record);
void plyr_weapon_hide(qxpdata_plyr* record);
