/*
 * Fixed answers for two console hooks: the disc check succeeds, the reset poll does nothing.
 */
#include "kernel/switch_pending_glue.h"

BOOL DVDCheckDisk() {
    return TRUE;
}

void handle_reset_switch() {}
