// The fighters' effect clean-up hooks before their effects exist: plainly minimal, each does
// nothing.
#include "rig/plyr_hooks.h"

void destroy_pfx_zirvela(qxpdata_plyr*) {}
void destroy_pfx_volkrash(qxpdata_plyr*) {}
