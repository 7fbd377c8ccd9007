#include "rig/weapon.h"

qxlist weapon_trail_qxobj_list = nullptr;

void init_weapon_trails() {
    weapon_trail_qxobj_list = nullptr;
}
