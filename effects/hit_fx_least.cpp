/*
 * Provides an empty mouth bleed, so a call changes no state.
 */
#include "effects/hit_fx_least.h"

void plyr_bleed_mouth() {}
