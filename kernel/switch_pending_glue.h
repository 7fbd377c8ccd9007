#pragma once
// Stand-ins for console glue that is not in this branch yet.
#include "platform/os/OSTypes.h"

// The disc can be read.
BOOL DVDCheckDisk();
// The reset button's poll of the controller scan.
void handle_reset_switch();
