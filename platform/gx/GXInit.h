#pragma once
#include "platform/gx/GXStruct.h"

// Resets the whole graphics state to its defaults. With a GL context current (host video open)
// it also makes the frame buffer and the drawing resources; without one, state calls still work
// and draws are dropped.
GXFifoObj* GXInit(void* base, u32 size);

// Releases the GL resources (before the GL context goes away).
void gx_shutdown();
