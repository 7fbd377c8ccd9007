#pragma once
// Stand-ins for the console glue and the drive status until their own modules join this branch.
#include "platform/os/OSTypes.h"

// The nesting interrupt guard over OSDisableInterrupts/OSRestoreInterrupts.
void disableIRQ();
void enableIRQ();

s32 DVDGetDriveStatus();
BOOL DVDCheckDisk();

// Test seam: the status the drive reports from now on.
void pending_set_drive_status(s32 status);
