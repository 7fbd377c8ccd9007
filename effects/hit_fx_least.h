#pragma once
// The effect library's hit effects before they exist, plainly minimal: the weapon sparks show
// nothing yet.
#include "effects/blood.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qxobj;

void plyr_bleed_mouth();
void start_weapon_blood_swipe(qxobj* obj, s32 bone);
void start_weapon_flash();
void start_weapon_spark();
void start_weapon_bouncy_spark();
