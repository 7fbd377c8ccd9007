/*
 * Holds the pointer to the kit's current render mode, null until set and never freed here, and
 * defines the 574-line mode table.
 */
#include "platform/kit3d/RwGameCubeVideo.h"

namespace {
GXRenderModeObj* g_render_mode = nullptr;
}

GXRenderModeObj* RwGameCubeGetCurrentRenderMode() { return g_render_mode; }
void RwGameCubeSetCurrentRenderMode(GXRenderModeObj* mode) { g_render_mode = mode; }

GXRenderModeObj Custom574IntDf = {
    4, 640, 480, 574, 30, 0, 660, 574, 1, 0, 0,
    {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}},
    {8, 8, 10, 12, 10, 8, 8}};
