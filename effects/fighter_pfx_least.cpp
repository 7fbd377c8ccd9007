// The fighters' effect clean-up hooks before their effects exist: plainly minimal, each does
// nothing. The ice fighters' hooks are in effects/yzu_ice.cpp.
#include "rig/plyr_hooks.h"

#define PLYR_LEAST_DESTROY_HOOK(name)                                                              \
    void name(qxpdata_plyr*) {}
PLYR_LEAST_DESTROY_HOOK(destroy_pfx_hexmor)
PLYR_LEAST_DESTROY_HOOK(destroy_pfx_vostik)
PLYR_LEAST_DESTROY_HOOK(destroy_pfx_irbeth)
PLYR_LEAST_DESTROY_HOOK(destroy_pfx_fz)
