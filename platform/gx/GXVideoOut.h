#pragma once
// What the video layer shows at a retrace: the external frame buffer it was given (its last
// GXCopyDisp), or black. Registered as the VI present hook by the host.
#include "platform/os/OSTypes.h"

void gx_present_vi(const void* xfb, BOOL black);
// Releases the black picture (before the GL context goes away).
void gx_video_out_shutdown();
