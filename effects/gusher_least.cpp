/*
 * Accepts a gusher request and discards it, with no result to tell the caller.
 */
#include "effects/gusher_least.h"

const gusher_pattern heart_beat = {0};

void start_gusher(const gusher_pattern*, qxpdata_plyr*, qxobj*, s32, const RwV3d*, const RwV3d*) {}
