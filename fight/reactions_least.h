#pragma once
// What the reaction dispatch asks of the power-ups before they exist, plainly minimal.
#include "platform/os/OSTypes.h"

// The running fighter back to its normal size: no power-up grows it yet.
void plyr_normal_size();
