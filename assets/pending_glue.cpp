/*
 * Nested interrupt guard plus a settable drive status: the outermost disable saves the interrupt
 * state, its matching enable restores it, and unmatched enables are ignored.
 */
#include "assets/pending_glue.h"

#include "platform/os/OSInterrupt.h"

namespace {
u32 irqCounter = 0;
BOOL irqState = FALSE;
s32 drive_status = 0;
}  // namespace

void disableIRQ() {
  if (irqCounter == 0) irqState = OSDisableInterrupts();
  ++irqCounter;
}

void enableIRQ() {
  if (irqCounter == 0) return;
  if (--irqCounter == 0) OSRestoreInterrupts(irqState);
}

s32 DVDGetDriveStatus() { return drive_status; }

BOOL DVDCheckDisk() { return drive_status == 4 ? FALSE : TRUE; }

void pending_set_drive_status(s32 status) { drive_status = status; }
