#pragma once
// The video interface: the TV format, the configured render mode, the frame buffer shown next,
// black-out, and the vertical retrace that paces the game. Settings made here take effect at
// VIFlush and show from the next retrace on (see ViRetrace.h for what a retrace is on a PC).
#include "platform/gx/GX.h"
#include "platform/os/OSTypes.h"

inline constexpr u32 VI_NTSC = 0;
inline constexpr u32 VI_PAL = 1;
inline constexpr u32 VI_MPAL = 2;
inline constexpr u32 VI_DEBUG = 3;
inline constexpr u32 VI_DEBUG_PAL = 4;
inline constexpr u32 VI_EURGB60 = 5;

// Starts the video interface in the console's own TV format, with the picture black.
void VIInit();
// The mode's TV format becomes the current one; the mode's record is copied.
void VIConfigure(const GXRenderModeObj* rm);
void VISetNextFrameBuffer(void* fb);
void VISetBlack(BOOL black);
void VIFlush();
// Waits for the next retrace; a flushed frame is shown there.
void VIWaitForRetrace();
u32 VIGetTvFormat();
u32 VIGetRetraceCount();
