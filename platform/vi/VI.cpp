/*
 * Passes each VI call to its counterpart in namespace vi, which takes the lock and holds the
 * state.
 */
#include "platform/vi/VI.h"

#include "platform/vi/ViRetrace.h"

void VIInit() { vi::init(); }

void VIConfigure(const GXRenderModeObj* rm) {
    // A null mode is dropped, as vi::configure takes a reference.
    if (rm) vi::configure(*rm);
}

void VISetNextFrameBuffer(void* fb) { vi::set_next_frame_buffer(fb); }
void VISetBlack(BOOL black) { vi::set_black(black); }
void VIFlush() { vi::flush(); }
void VIWaitForRetrace() { vi::wait_for_retrace(); }
u32 VIGetTvFormat() { return vi::tv_format(); }
u32 VIGetRetraceCount() { return vi::retrace_count(); }
