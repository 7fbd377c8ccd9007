/*
 * Gives callers empty weapon routines: both loads return null, and grabbing, showing and hiding do
 * nothing.
 */
#include "rig/weapon_least.h"

qxobj* load_weapon(qxobj*, u32) {
    return nullptr;
}

qxobj* load_weapon_reflection(qxobj*, u32) {
    return nullptr;
}

void plyr_weapon_grab(qxpdata_plyr*, qxobj*) {}
void plyr_weapon2_grab(qxpdata_plyr*, qxobj*) {}
void plyr_weapon_show(qxpdata_plyr*) {}
void plyr_weapon_hide(qxpdata_plyr*) {}
