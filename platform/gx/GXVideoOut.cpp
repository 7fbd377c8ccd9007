/*
 * Chooses what reaches the window at a retrace: the texture kept for the given frame buffer, or a
 * 1x1 black texture when there is none. The GL work is done between GXTakeContext and
 * GXGiveContext.
 */
#include "platform/gx/GXVideoOut.h"

#include "platform/gx/GXDraw.h"
#include "platform/gx/GXFrame.h"
#include "platform/gx/GXMisc.h"
#include "platform/host/HostGL.h"
#include "platform/host/HostVideo.h"

namespace {
GLuint g_black = 0;

void present_black() {
    if (!host::video_is_open()) return;
    // Made on first use, when a GL context is known to be there, and kept until shutdown.
    if (!g_black) {
        const u8 texel[4] = {0, 0, 0, 255};
        glGenTextures(1, &g_black);
        glBindTexture(GL_TEXTURE_2D, g_black);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    }
    host::video_present_texture(g_black, 1, 1);
    // The texture bind above bypasses the drawing code, so its record of GL state is dropped and
    // the embedded frame buffer is bound again.
    gx::draw_invalidate_gl();
    if (gx::frame_ready()) gx::frame_bind_efb();
}
} // namespace

void gx_present_vi(const void* xfb, BOOL black) {
    GXTakeContext();
    // A buffer never copied into shows black too, as uninitialised video memory would not.
    if (black || !xfb || !gx_xfb_texture(xfb, nullptr, nullptr))
        present_black();
    else
        gx_present_xfb(xfb);
    GXGiveContext();
}

void gx_video_out_shutdown() {
    if (g_black) glDeleteTextures(1, &g_black);
    // Zero makes a later present create the texture anew.
    g_black = 0;
}
