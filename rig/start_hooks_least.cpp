// The costumes' start hooks before the hooks themselves exist: plainly minimal, each does
// nothing.
#include "rig/plyr_hooks.h"

#define PLYR_START_HOOK(name)                                                                      \
    void name() {}
#include "rig/plyr_table.def"
