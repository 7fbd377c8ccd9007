// The glop, clump and spurt tables before those effects exist, plainly minimal: their init
// routines make nothing, so the tables stay null and their effects refuse to start.
#include "effects/yzu.h"

void init_blood_pfx_glop() {}
void init_blood_hands_clump() {}
void qxpfx_init_blood_bleed_spurt() {}
