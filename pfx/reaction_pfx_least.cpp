/*
 * Supplies an empty fx_wall_slam, so calling it changes nothing.
 */
#include "pfx/reaction_pfx_least.h"

void fx_wall_slam(qxobj*) {}
