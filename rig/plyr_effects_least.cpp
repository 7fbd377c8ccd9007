#include "rig/plyr_effects_least.h"

void mirror_guy(qxobj*, qxobj*, qxpdata_plyr*) {}
void start_okthor_energy(qxobj*) {}
