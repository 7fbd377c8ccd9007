#include "effects/hit_fx_least.h"

void plyr_bleed_mouth() {}
void start_weapon_blood_swipe(qxobj*, s32) {}
void start_weapon_flash() {}
void start_weapon_spark() {}
void start_weapon_bouncy_spark() {}
