/*
 * Two empty starters: calling them changes nothing and stores nothing.
 */
#include "effects/sea_fx_least.h"

void start_pfx_waterfall_mist() {}
void start_pfx_seabeast_waterfalls(qxsobj*) {}
