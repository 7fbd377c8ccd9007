#pragma once
// Interrupt disabling, as one global lock (see InterruptLock.h). Every handler that stands for
// an interrupt (alarms, the audio callback) runs holding it.
//
//   BOOL level = OSDisableInterrupts();   // TRUE when interrupts were enabled
//   ...                                    // nests: an inner pair leaves them disabled
//   OSRestoreInterrupts(level);
#include "platform/os/OSTypes.h"

BOOL OSDisableInterrupts();
BOOL OSEnableInterrupts();
BOOL OSRestoreInterrupts(BOOL level);
