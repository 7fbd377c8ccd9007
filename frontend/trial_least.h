#pragma once
// The quest trials' event count before the quest mode exists, plainly minimal.
#include "platform/os/OSTypes.h"

// Counts trial event `event`; nothing counts yet.
void increment_trial_state_value(u32 event, u32 value);
