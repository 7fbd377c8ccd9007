// TGA reading and writing: row order, run-length packets, the ID field, refusals, and the
// screenshot path through the writer.
#include "render/tga.h"

#include "platform/gx/GX.h"
#include "platform/gx/GXFrame.h"
#include "platform/host/HostVideo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<u8>;
// Lets the smart pointer free images through the library's own function, also when a failed
// assertion leaves a test early. A null image is not passed to it.
struct ImageDeleter {
    void operator()(TgaImage* i) const { tga_image_destroy(i); }
};
using Image = std::unique_ptr<TgaImage, ImageDeleter>;

Bytes header(u8 type, u16 w, u16 h, u8 depth, u8 descriptor = 0, u8 id_length = 0, u16 map_length = 0,
             u8 entry_size = 0, u8 map_type = 0) {
    // The 18 header bytes, with sizes stored low byte first: a colour map of 300 entries becomes
    // 0x2C, 0x01. The first map entry and the image origin stay 0.
    return {id_length, map_type, type, 0, 0, u8(map_length), u8(map_length >> 8), entry_size, 0, 0, 0, 0,
            u8(w), u8(w >> 8), u8(h), u8(h >> 8), depth, descriptor};
}

Bytes operator+(Bytes a, const Bytes& b) {
    // The left side is a copy, so shared pieces such as kPixels2x2 are not changed by building a
    // file from them.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Image read(const Bytes& file, std::string* said = nullptr) {
    // Capturing surrounds the one call and has to be ended even when the caller does not ask for
    // the text. The name given to the reader is what the tests look for in its messages.
    testing::internal::CaptureStderr();
    Image image(tga_read(file.data(), file.size(), "test.tga"));
    const std::string out = testing::internal::GetCapturedStderr();
    if (said) *said = out;
    return image;
}

std::vector<int> rgba(const TgaImage& image, int x, int y) {
    // For images of 32 bits, where a pixel is four bytes and row 0 is the top. The values are
    // returned as int so that a failed comparison prints numbers.
    const u8* p = image.pixels.data() + size_t(y) * image.stride + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Two rows of 2 pixels, BGR: the file's first row red, blue; its second green, white.
const Bytes kPixels2x2 = {0, 0, 255, 255, 0, 0, 0, 255, 0, 255, 255, 255};

TEST(Tga, TrueColourRowsAreFlippedUnlessTheFileSaysTopFirst) {
    Image bottom_up = read(header(2, 2, 2, 24) + kPixels2x2);
    ASSERT_TRUE(bottom_up);
    // 24-bit files are widened to 32 bits when read, with 255 filled in as alpha.
    EXPECT_EQ(bottom_up->depth, 32);
    EXPECT_EQ(rgba(*bottom_up, 0, 1), (std::vector<int>{255, 0, 0, 255})) << "the file's first row is the bottom";
    EXPECT_EQ(rgba(*bottom_up, 1, 1), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(*bottom_up, 0, 0), (std::vector<int>{0, 255, 0, 255}));

    Image top_down = read(header(2, 2, 2, 24, TGA_TOP_FIRST) + kPixels2x2);
    ASSERT_TRUE(top_down);
    EXPECT_EQ(rgba(*top_down, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(*top_down, 1, 1), (std::vector<int>{255, 255, 255, 255}));
}

TEST(Tga, ThirtyTwoBitPixelsKeepTheirAlpha) {
    Image image = read(header(2, 1, 1, 32) + Bytes{10, 20, 30, 40});
    ASSERT_TRUE(image);
    // The file stores blue, green, red, alpha: the first and third bytes swap places and the alpha
    // of 40 stays.
    EXPECT_EQ(rgba(*image, 0, 0), (std::vector<int>{30, 20, 10, 40}));
}

TEST(Tga, ColourMappedImagesKeepIndicesAndConvertThePalette) {
    for (u8 entry : {24, 32}) {
        // Both palettes hold the same two colours, and the longer one adds alphas of 99 and 77.
        // Without them each entry must get 255.
        const Bytes palette = entry == 24 ? Bytes{1, 2, 3, 4, 5, 6} : Bytes{1, 2, 3, 99, 4, 5, 6, 77};
        // Indices: file rows (0, 1) then (1, 0), bottom up.
        Image image = read(header(1, 2, 2, 8, 0, 0, 2, entry, 1) + palette + Bytes{0, 1, 1, 0});
        ASSERT_TRUE(image) << int(entry);
        EXPECT_EQ(image->depth, 8);
        EXPECT_EQ(image->stride, 2);
        // Flipping puts the file's second row (1, 0) on top of its first (0, 1). The stride of 2
        // shows that rows are packed without padding.
        EXPECT_EQ(image->pixels, (Bytes{1, 0, 0, 1}));
        EXPECT_EQ(image->palette[0], 3);
        EXPECT_EQ(image->palette[1], 2);
        EXPECT_EQ(image->palette[2], 1);
        EXPECT_EQ(image->palette[3], entry == 24 ? 255 : 99);
        EXPECT_EQ(image->palette[4 + 3], entry == 24 ? 255 : 77);
    }
}

TEST(Tga, RunLengthPacketOf128PixelsAndRowsInFileOrder) {
    // In 0xFF the top bit marks a run and the other seven hold the count less one: 127 + 1 = 128
    // pixels. That is 16 x 8, so one packet has to cross all the row ends.
    Image image = read(header(10, 16, 8, 24) + Bytes{0xFF, 1, 2, 3});
    ASSERT_TRUE(image);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(rgba(*image, x, y), (std::vector<int>{3, 2, 1, 255})) << x << "," << y;

    // A raw packet of 2 for the first row, a run of 2 for the second; no flip with descriptor 0.
    Image rows = read(header(10, 2, 2, 24) + Bytes{0x01, 0, 0, 255, 255, 0, 0, 0x81, 0, 255, 0});
    // Header 0x01 is followed by two separate pixels, and 0x81 by one pixel that is used twice.
    ASSERT_TRUE(rows);
    EXPECT_EQ(rgba(*rows, 0, 0), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(*rows, 1, 0), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(rgba(*rows, 1, 1), (std::vector<int>{0, 255, 0, 255}));

    // A packet running past the image is cut at its end.
    Image cut = read(header(10, 10, 10, 24) + Bytes{0xFF, 9, 9, 9});
    // The image needs 100 pixels and the packet has 128, so the last 28 are dropped and the file
    // is still accepted.
    ASSERT_TRUE(cut);
    EXPECT_EQ(rgba(*cut, 9, 9), (std::vector<int>{9, 9, 9, 255}));
}

TEST(Tga, IdFieldIsSkipped) {
    Image plain = read(header(2, 2, 2, 24) + kPixels2x2);
    Image with_id = read(header(2, 2, 2, 24, 0, 5) + Bytes{'h', 'e', 'l', 'l', 'o'} + kPixels2x2);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(with_id);
    // The five ID bytes move the pixels from offset 18 to 23. A reader that ignored the length
    // would take the letters for colours.
    EXPECT_EQ(plain->pixels, with_id->pixels);
}

TEST(Tga, ColourMapOfATrueColourFileIsSkipped) {
    Image image = read(header(2, 2, 2, 24, 0, 0, 2, 24, 1) + Bytes{7, 7, 7, 8, 8, 8} + kPixels2x2);
    ASSERT_TRUE(image);
    // The map takes 2 entries x 3 bytes = 6 bytes, which must be passed over although a
    // true-colour image makes no use of them.
    EXPECT_EQ(rgba(*image, 0, 1), (std::vector<int>{255, 0, 0, 255}));
}

TEST(Tga, UnsupportedKindsAreNoImageWithoutAMessage) {
    // The data in these files is long enough for their sizes, for example 2 x 2 x 2 = 8 bytes at
    // 16 bits, so it is the kind that gets them refused.
    const Bytes cases[] = {
        header(3, 2, 2, 8) + Bytes(4, 0),                  // grey scale
        header(2, 2, 2, 16) + Bytes(8, 0),                 // 16-bit true colour
        header(1, 1, 1, 8, 0, 0, 1, 16, 1) + Bytes{0, 0, 0},  // 16-bit colour map
        header(10, 2, 1, 32) + Bytes{0x81, 1, 2, 3, 4},    // run-length 32-bit pixels
        header(10, 2, 1, 16) + Bytes{0x81, 1, 2},          // run-length 16-bit pixels
    };
    for (const Bytes& file : cases) {
        std::string said;
        EXPECT_FALSE(read(file, &said));
        EXPECT_EQ(said, "");
    }
}

TEST(Tga, DamagedFilesAreRefusedWithAMessage) {
    // Several cases miss by little: 11 bytes where 2 x 2 x 3 = 12 are needed, or 3 indices for 4
    // pixels. The map of 300 entries has its 900 bytes and an index, so there the number of
    // entries itself is refused.
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"short header", Bytes{0, 0, 2, 0, 0}},
        {"ID past the end", header(2, 1, 1, 24, 0, 200) + Bytes{1, 2, 3}},
        {"true colour cut short", header(2, 2, 2, 24) + Bytes(11, 0)},
        {"colour map cut short", header(1, 2, 2, 8, 0, 0, 4, 24, 1) + Bytes(10, 0)},
        {"indices cut short", header(1, 2, 2, 8, 0, 0, 1, 24, 1) + Bytes{1, 2, 3, 0, 0, 0}},
        {"colour map too long", header(1, 1, 1, 8, 0, 0, 300, 24, 1) + Bytes(901, 0)},
        {"run length cut short", header(10, 4, 1, 24) + Bytes{0x03, 1, 2, 3, 4, 5}},
        {"run length header only", header(10, 4, 1, 24)},
        {"huge image, tiny file", header(10, 65535, 65535, 24) + Bytes{0xFF, 1, 2, 3}},
        {"skipped colour map cut short", header(2, 1, 1, 24, 0, 0, 100, 24, 1) + Bytes(10, 0)},
        // No row is touched: an empty image is no image.
        {"true colour of width 0", header(2, 0, 2, 24)},
        {"true colour of height 0", header(2, 2, 0, 24, 0x20)},
        {"colour-mapped of width 0", header(1, 0, 3, 8, 0, 0, 1, 24, 1) + Bytes{1, 2, 3}},
        {"run length of height 0", header(10, 3, 0, 24) + Bytes{0x80, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        std::string said;
        EXPECT_FALSE(read(c.file, &said)) << c.what;
        // The prefix with the file name is what matters here. The rest of the message is free to
        // change.
        EXPECT_NE(said.find("tga: test.tga: "), std::string::npos) << c.what << ": " << said;
    }
}

class TgaFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::path(testing::TempDir()) / ("tga_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

TEST_F(TgaFiles, WrittenFileIsBottomUp24BitAndReadsBackTheSame) {
    Image image(tga_image_create(3, 2, 32));
    for (int i = 0; i < 6; ++i) {
        image->pixels[i * 4] = u8(10 * i);
        image->pixels[i * 4 + 1] = u8(10 * i + 1);
        image->pixels[i * 4 + 2] = u8(10 * i + 2);
        image->pixels[i * 4 + 3] = 17; // not written
    }
    const std::string file = path("001.tga");
    // Success is reported by returning the image that was passed in, and failure by null.
    EXPECT_EQ(tga_write_file(image.get(), file.c_str()), image.get());
    Bytes bytes;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // c is an int so that a byte of 0xFF is not mistaken for the end of the file.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(u8(c));
    std::fclose(f);
    ASSERT_EQ(bytes.size(), 18u + 3 * 2 * 3);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 18), header(2, 3, 2, 24));
    // The bottom row starts with pixel 3, whose red, green and blue are 30, 31 and 32, written in
    // reverse.
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 21), (Bytes{32, 31, 30})) << "bottom row first, BGR";

    Image back(tga_read_file(file.c_str()));
    ASSERT_TRUE(back);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const int i = y * 3 + x;
            // Alpha comes back as 255 and not 17, because the file has no room for it.
            EXPECT_EQ(rgba(*back, x, y), (std::vector<int>{10 * i, 10 * i + 1, 10 * i + 2, 255}));
        }
}

TEST_F(TgaFiles, MissingOrUnwritableFilesAndWrongDepthsGiveZero) {
    EXPECT_EQ(tga_read_file(path("none.tga").c_str()), nullptr);
    Image image(tga_image_create(1, 1, 32));
    EXPECT_EQ(tga_write_file(image.get(), path("no/such/dir/x.tga").c_str()), nullptr);
    Image indexed(tga_image_create(1, 1, 8));
    // The wrong depth can print a message. It is caught to keep the test output quiet, and its
    // text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(tga_write_file(indexed.get(), path("x.tga").c_str()), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(TgaFiles, ScreenshotThroughTheWriterMatchesTheFrameReadBack) {
    ASSERT_TRUE(host::video_open({.headless = true}));
    GXInit(nullptr, 0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetDispCopySrc(0, 0, 640, 480);
    // Two copies: a red frame cleared to green, so the copy shows a picture with two colours.
    static u8 xfb[16];
    GXSetCopyClear(GXColor{200, 30, 40, 255}, 0xFFFFFF);
    // The copy fills its source area with the clear colour afterwards, so this leaves the whole
    // frame red. The 16 bytes of xfb could not hold a picture, and the test reads the frame back
    // with gx_read_frame_rgb.
    GXCopyDisp(xfb, GX_TRUE);
    GXSetDispCopySrc(0, 0, 320, 480);
    GXSetCopyClear(GXColor{10, 220, 90, 255}, 0xFFFFFF);
    // Just the left 320 columns are cleared this time, to green, and the right half stays red.
    GXCopyDisp(xfb, GX_TRUE);
    GXSetDispCopySrc(0, 0, 640, 480);
    // Copies the full frame with both halves and clears nothing. This is the picture that is read
    // back.
    GXCopyDisp(xfb, GX_FALSE);
    std::vector<u8> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(gx_read_frame_rgb(&rgb, &w, &h));
    ASSERT_EQ(w, 640);
    Image shot(tga_image_create(w, h, 32));
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // Widens three bytes per pixel to four, since the writer takes 32-bit images.
        for (int c = 0; c < 3; ++c) shot->pixels[i * 4 + c] = rgb[i * 3 + c];
        shot->pixels[i * 4 + 3] = 255;
    }
    const std::string file = path("frame.tga");
    ASSERT_TRUE(tga_write_file(shot.get(), file.c_str()));
    Image back(tga_read_file(file.c_str()));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->width, w);
    ASSERT_EQ(back->height, h);
    for (size_t i = 0; i < size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(back->pixels[i * 4 + c], rgb[i * 3 + c]) << i;
    // Column 10 lies in the green half and column 600 in the red one, so the comparison above
    // cannot pass on a blank frame alone.
    EXPECT_EQ(rgba(*back, 10, 10), (std::vector<int>{10, 220, 90, 255}));
    EXPECT_EQ(rgba(*back, 600, 470), (std::vector<int>{200, 30, 40, 255}));
    gx_shutdown();
}

} // namespace
