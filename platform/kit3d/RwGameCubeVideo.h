#pragma once
// The kit's video mode on the console: the render mode the kit's display runs in.
#include "platform/gx/GX.h"

// The kit's current render mode, or 0 before its display has started.
GXRenderModeObj* RwGameCubeGetCurrentRenderMode();
// Set by the kit's display start-up (and tests).
void RwGameCubeSetCurrentRenderMode(GXRenderModeObj* mode);
