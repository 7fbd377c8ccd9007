#pragma once
#include "platform/gx/GXStruct.h"

// Waits until everything drawn so far is finished.
void GXDrawDone();
void GXFlush();
void GXPixModeSync();
// Drops what is being written: an open primitive or display list is abandoned.
void GXAbortFrame();

// A second drawing thread (the movie's display thread). The GL context belongs to the main
// thread; while it is shared, the main thread gives it up and every thread takes it around its
// drawing, one at a time (GXTakeContext waits for it; a thread may take it again inside), the
// main thread's present included.
// GXShareContext is called on the main thread.
void GXShareContext(BOOL shared);
void GXTakeContext();
void GXGiveContext();
bool gx_context_is_shared();
