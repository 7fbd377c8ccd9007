#pragma once
// Stand-ins for the graphics library until it joins the build: the render-mode record and the
// modes the video layer needs, and the two calls that stop the graphics processor at a reset.
#include "platform/os/OSTypes.h"

// A video mode: frame-buffer sizes and the video timing the VI layer programs.
struct GXRenderModeObj {
    u32 viTVmode;  // TV format << 2 | scan mode (0 interlaced)
    u16 fbWidth;
    u16 efbHeight;
    u16 xfbHeight;
    u16 viXOrigin;
    u16 viYOrigin;
    u16 viWidth;
    u16 viHeight;
    u32 xFBmode;  // 0 single field, 1 double field
    u8 field_rendering;
    u8 aa;
    u8 sample_pattern[12][2];
    u8 vfilter[7];
};

extern GXRenderModeObj GXNtsc480IntDf;
extern GXRenderModeObj GXMpal480IntDf;
extern GXRenderModeObj GXEurgb60Hz480IntDf;

// Waits until the graphics processor has finished what it was given.
void GXDrawDone();
// Drops the frame being drawn.
void GXAbortFrame();
