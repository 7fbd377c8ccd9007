/*
 * Draws a tiny known picture into a texture, then checks it as read back to memory and as written
 * to a TGA file. The fixture opens a headless video context, makes the texture and its
 * framebuffer, and gives each test its own folder; teardown deletes the GL objects while the
 * context is still open. The read-back puts the top row first, while GL and the file put the
 * bottom row first, so the two marked corners reveal a flipped image.
 */
#include "platform/host/HostGL.h"
#include "platform/host/HostScreenshot.h"
#include "platform/host/HostVideo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

std::vector<u8> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot
    // be opened gives an empty vector, which the size check in the caller catches.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Low byte first: the bytes 7, 0 give 7. The caller must make sure that at + 1 is inside the
// vector.
int le16(const std::vector<u8>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// A 7x5 frame (rows of 21 bytes, so no 4-byte row alignment) cleared to a base colour, with
// GL's lower-left pixel red and its upper-right pixel green.
class HostScreenshot : public testing::Test {
protected:
    static constexpr int kW = 7, kH = 5;

    void SetUp() override {
        ASSERT_TRUE(host::video_open({.headless = true}));
        glGenTextures(1, &tex_);
        glBindTexture(GL_TEXTURE_2D, tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // The whole frame is cleared first, because the two corner pixels are painted over it.
        clear(0, 0, kW, kH, 10, 20, 30);
        clear(0, 0, 1, 1, 255, 0, 0);
        clear(kW - 1, kH - 1, 1, 1, 0, 255, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        dir_ = fs::path(testing::TempDir()) /
               ("host_screenshot_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteTextures(1, &tex_);
        host::video_close();
        fs::remove_all(dir_);
    }
    // glClear ignores the viewport but respects the scissor box, so a clear can paint a single
    // pixel without any shader. The scissor test is switched off again so that later drawing is
    // not clipped.
    static void clear(int x, int y, int w, int h, u8 r, u8 g, u8 b) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
        glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    static void expect_pixel(const u8* p, int r, int g, int b, const char* where) {
        EXPECT_EQ(p[0], r) << where;
        EXPECT_EQ(p[1], g) << where;
        EXPECT_EQ(p[2], b) << where;
    }

    GLuint tex_ = 0, fbo_ = 0;
    fs::path dir_;
};

TEST_F(HostScreenshot, ReadBackIsTopDownRgb) {
    std::vector<u8> rgb;
    std::string message;
    ASSERT_TRUE(host::read_texture_rgb(tex_, kW, kH, &rgb, &message)) << message;
    ASSERT_EQ(rgb.size(), size_t(kW * kH * 3));
    // Row 0 is the top, so its last pixel starts at byte 6 × 3 = 18. The bottom row starts at 4 ×
    // 7 × 3 = 84.
    expect_pixel(&rgb[(kW - 1) * 3], 0, 255, 0, "top right");
    expect_pixel(&rgb[(kH - 1) * kW * 3], 255, 0, 0, "bottom left");
    expect_pixel(&rgb[(2 * kW + 3) * 3], 10, 20, 30, "middle");

    // The same through the current read framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    std::vector<u8> again;
    ASSERT_TRUE(host::read_framebuffer_rgb(kW, kH, &again, &message)) << message;
    EXPECT_EQ(again, rgb);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

TEST_F(HostScreenshot, TgaRoundTrip) {
    const std::string path = host::screenshot_path(dir_.string(), 60);
    EXPECT_EQ(fs::path(path).filename(), "frame_000060.tga");
    std::string message;
    ASSERT_TRUE(host::save_screenshot(tex_, kW, kH, path, &message)) << message;

    const std::vector<u8> file = read_file(path);
    // An 18-byte header and 105 bytes of pixels make 123, so padded rows or a trailing footer
    // would fail here.
    ASSERT_EQ(file.size(), size_t(18 + kW * kH * 3));
    EXPECT_EQ(file[0], 0) << "no image id";
    EXPECT_EQ(file[1], 0) << "no colour map";
    EXPECT_EQ(file[2], 2) << "uncompressed true-colour";
    for (size_t i = 3; i < 12; ++i) EXPECT_EQ(file[i], 0) << "header byte " << i;
    EXPECT_EQ(le16(file, 12), kW);
    EXPECT_EQ(le16(file, 14), kH);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], 0) << "lower-left origin, no alpha";
    // Pixels are BGR, bottom row first.
    const u8* pixels = file.data() + 18;
    expect_pixel(pixels, 0, 0, 255, "first pixel: bottom left, red");
    expect_pixel(pixels + ((kH - 1) * kW + kW - 1) * 3, 0, 255, 0, "last pixel: top right, green");
    expect_pixel(pixels + 3, 30, 20, 10, "second pixel: base colour");
}

TEST_F(HostScreenshot, FailuresReturnFalseWithMessage) {
    std::vector<u8> rgb(kW * kH * 3);
    std::string message;
    const std::string missing = (dir_ / "no" / "such" / "frame.tga").string();
    EXPECT_FALSE(host::write_tga_rgb(missing, kW, kH, rgb.data(), &message));
    EXPECT_NE(message.find(missing), std::string::npos) << message;
    EXPECT_FALSE(host::write_tga_rgb((dir_ / "a.tga").string(), 0, kH, rgb.data(), &message));
    // A TGA header stores the width in 16 bits, at most 65535, so 70000 cannot be written. The
    // buffer holds only 105 bytes, so the size has to be refused before the pixels are read.
    EXPECT_FALSE(host::write_tga_rgb((dir_ / "b.tga").string(), 70000, 1, rgb.data(), &message));
    // On Linux, writes to this device fail for lack of space. With buffered output the error may
    // show up only at the flush or close, so those results count too.
    if (fs::exists("/dev/full")) {
        message.clear();
        EXPECT_FALSE(host::write_tga_rgb("/dev/full", kW, kH, rgb.data(), &message))
            << "a write that runs out of space must fail";
        EXPECT_FALSE(message.empty());
    }
    GLuint bogus = 0;
    glGenTextures(1, &bogus); // a name with no storage cannot be attached
    EXPECT_FALSE(host::read_texture_rgb(bogus, kW, kH, &rgb, &message));
    glDeleteTextures(1, &bogus);
    EXPECT_FALSE(host::read_texture_rgb(tex_, 0, kH, &rgb, &message));
}

TEST(HostScreenshotPath, ZeroPaddedFrameNumber) {
    // Six digits are a minimum width, not a limit: 1234567 keeps all seven. A slash already at the
    // end of the folder is not doubled.
    EXPECT_EQ(host::screenshot_path("shots", 1), "shots/frame_000001.tga");
    EXPECT_EQ(host::screenshot_path("shots/", 120), "shots/frame_000120.tga");
    EXPECT_EQ(host::screenshot_path("s", 1234567), "s/frame_1234567.tga");
}

} // namespace
