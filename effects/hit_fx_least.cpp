#include "effects/hit_fx_least.h"

void pelm_function(s32) {}
void plyr_bleed_small_cycle_ext(qxpdata_plyr*, s32, qxpdata_plyr*) {}
void plyr_bleed_medium_cycle(qxpdata_plyr*, s32) {}
void plyr_bleed_large_ext(qxpdata_plyr*, s32, qxpdata_plyr*) {}
void plyr_bleed_mouth() {}
void start_blood_particles(u32, s32) {}
void start_weapon_blood_swipe(qxobj*, s32) {}
void start_weapon_flash() {}
void start_weapon_spark() {}
void start_weapon_bouncy_spark() {}
void start_getup_fist_smoke() {}
