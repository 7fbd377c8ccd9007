/*
 * Opens a headless video context, clears a 64x48 texture through a framebuffer and reads one pixel
 * back, which shows that the context really renders without a window. The GL objects are deleted
 * before the context closes.
 */
#include "platform/host/HostGL.h"
#include "platform/host/HostVideo.h"

#include <gtest/gtest.h>

TEST(HostVideo, HeadlessContextRendersRealPixels) {
    ASSERT_TRUE(host::video_open({.headless = true}));
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 48, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    // 0.5 × 255 is 127.5, which may be stored as 127 or 128, so both are accepted.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
    host::video_close();
}
