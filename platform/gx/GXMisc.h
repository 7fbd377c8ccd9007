#pragma once
#include "platform/gx/GXStruct.h"

// Waits until everything drawn so far is finished.
void GXDrawDone();
void GXFlush();
void GXPixModeSync();
// Drops what is being written: an open primitive or display list is abandoned.
void GXAbortFrame();
