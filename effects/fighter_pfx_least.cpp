// The fighters' effect clean-up hooks before their effects exist: plainly minimal, each does
// nothing.
#include "rig/plyr_hooks.h"

#define PLYR_DESTROY_HOOK(name)                                                                    \
    void name(qxpdata_plyr*) {}
#include "rig/plyr_table.def"
