#include "platform/gx/GXMisc.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostGL.h"

void GXDrawDone() {
    if (gx::frame_ready()) glFinish();
}

void GXFlush() {
    if (gx::frame_ready()) glFlush();
}

void GXPixModeSync() {}

void GXAbortFrame() { gx::stream_abort(); }
