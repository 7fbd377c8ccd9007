#pragma once
// The kit's video mode on the console: the render mode the kit's display runs in.
#include "platform/gx/GX.h"

// The kit's current render mode, or 0 before its display has started.
GXRenderModeObj* RwGameCubeGetCurrentRenderMode();
// Set by the kit's display start-up (and tests).
void RwGameCubeSetCurrentRenderMode(GXRenderModeObj* mode);

// The kit's PAL mode: 640 x 480 embedded buffer scaled to 574 lines, interlaced, double field.
extern GXRenderModeObj Custom574IntDf;
// The kit's two external frame buffers: RwGameCubeGetXFBs in RwEngine.h.
