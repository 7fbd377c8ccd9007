#include "platform/gx/GXResetStubs.h"

#define GX_SAMPLES_6 {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}
#define GX_VFILTER_DF {8, 8, 10, 12, 10, 8, 8}

GXRenderModeObj GXNtsc480IntDf = {0, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};
GXRenderModeObj GXMpal480IntDf = {8, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};
GXRenderModeObj GXEurgb60Hz480IntDf = {20, 640, 480, 480, 40, 0, 640, 480, 1, 0, 0, GX_SAMPLES_6, GX_VFILTER_DF};

// Nothing is drawn through GX yet, so there is nothing to wait for or drop.
void GXDrawDone() {}
void GXAbortFrame() {}
