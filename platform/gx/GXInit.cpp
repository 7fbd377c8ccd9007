/*
 * Brings the graphics layer to its defaults, with GL resources when video is open, and takes it
 * down again.
 */
#include "platform/gx/GXInit.h"

#include "platform/gx/GXCommandStream.h"
#include "platform/gx/GXDraw.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXState.h"
#include "platform/host/HostVideo.h"

namespace {
GXFifoObj g_fifo;
}

GXFifoObj* GXInit(void* base, u32 size) {
    g_fifo = GXFifoObj{base, size};
    gx::stream_abort();
    gx::reset_state();
    if (host::video_is_open()) {
        // Drawing resources are made only once the frame buffer exists.
        if (gx::frame_init()) gx::draw_init();
    }
    gx::draw_invalidate_gl();
    return &g_fifo;
}

void gx_shutdown() {
    gx::stream_abort();
    gx::draw_shutdown();
    gx::frame_shutdown();
}
