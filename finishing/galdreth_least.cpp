// The finishing moves before they exist: plainly minimal, each does nothing.
#include "rig/plyr_hooks.h"

#define PLYR_FINISHING(name)                                                                       \
    void name() {}
#include "rig/plyr_table.def"
