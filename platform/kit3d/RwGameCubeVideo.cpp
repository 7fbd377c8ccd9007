#include "platform/kit3d/RwGameCubeVideo.h"

namespace {
GXRenderModeObj* g_render_mode = nullptr;
}

GXRenderModeObj* RwGameCubeGetCurrentRenderMode() { return g_render_mode; }
void RwGameCubeSetCurrentRenderMode(GXRenderModeObj* mode) { g_render_mode = mode; }
