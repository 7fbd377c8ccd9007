/*
 * Provides two empty flame starters, so calling them leaves nothing to clean up.
 */
#include "effects/hook_pfx_least.h"

void start_vezhrak_head_flames() {}
void start_torch_flaming_limbs() {}
