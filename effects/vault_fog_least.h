#pragma once
// The vault's ground fog until the effect is built, plainly minimal: the fog starts as nothing
// and only remembers where its particles would spread from.
#include "platform/kit3d/RwMatrix.h"

void start_pfx_fog_coffin_tomb();
void set_fog_spread_origin(const RwV3d* position);
