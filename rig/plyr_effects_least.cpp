/*
 * Does nothing when called, so no aura object or process appears.
 */
#include "rig/plyr_effects_least.h"

void start_okthor_energy(qxobj*) {}
