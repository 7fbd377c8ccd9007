/*
 * Starting the fog does nothing; a null origin keeps the stored one.
 */
#include "effects/vault_fog_least.h"

namespace {
RwV3d fog_spread_origin = {};
}

void start_pfx_fog_coffin_tomb() {}

void set_fog_spread_origin(const RwV3d* position) {
    if (position) fog_spread_origin = *position;
}
