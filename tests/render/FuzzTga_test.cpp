// Mutation runs over the TGA reader. Seeds: the program's own loading picture as a colour-mapped,
// a true-colour (from the writer) and a run-length file, and a disc texture's bytes as 32-bit
// pixels. What the reader accepts must match its header; the unmutated seeds read back exactly.
#include "render/image.h"
#include "render/tga.h"
#include "tests/support/Fuzz.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

namespace {

using fuzz::bytes;

// Lets every test path free its image through the reader's own destroy function; unique_ptr
// doesn't call it for a refused file's null.
struct ImageDeleter {
    void operator()(TgaImage* i) const { tga_image_destroy(i); }
};
using Image = std::unique_ptr<TgaImage, ImageDeleter>;

constexpr int kW = 48, kH = 40; // a corner of the loading picture

// Builds the 18-byte TGA header, with 16-bit values low byte first: a map length of 256 becomes
// the bytes 0 and 1. The type lands at byte 2, the width at 12, the height at 14 and the depth at
// 16, the offsets that the checks and the mutation loop use. A map length of zero also marks the
// file as having no colour map.
bytes header(u8 type, u16 w, u16 h, u8 depth, u8 descriptor, u16 map_length = 0, u8 entry = 0) {
    return {0,
            u8(map_length ? 1 : 0),
            type,
            0,
            0,
            u8(map_length),
            u8(map_length >> 8),
            entry,
            0,
            0,
            0,
            0,
            u8(w),
            u8(w >> 8),
            u8(h),
            u8(h >> 8),
            depth,
            descriptor};
}

// The picture's colour at (x, y), r g b, from its 15-bit palette.
void colour(int x, int y, u8 out[3]) {
    const u16 c = loading_palette[loading_image[y * 256 + x]];
    // The low three bits stay zero, so a full channel is 248 and not 255. The expected pixels and
    // the true-colour seeds share this function, so they agree exactly.
    out[0] = u8((c & 31) << 3);
    out[1] = u8((c >> 5 & 31) << 3);
    out[2] = u8((c >> 10 & 31) << 3);
}

// Map entries are stored blue, green, red, alpha. The alpha is the entry's own index, which lets
// the round trip show that each entry kept its place and its fourth byte.
bytes colour_mapped() {
    bytes f = header(1, kW, kH, 8, TGA_TOP_FIRST, 256, 32);
    for (int i = 0; i < 256; ++i) {
        const u16 c = loading_palette[i];
        f.insert(f.end(),
                 {u8((c >> 10 & 31) << 3), u8((c >> 5 & 31) << 3), u8((c & 31) << 3), u8(i)});
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            f.push_back(loading_image[y * 256 + x]);
    return f;
}

// Serves twice: as the writer's input for one seed and as the expected pixels for both true-colour
// round trips.
Image picture_image() {
    Image image(tga_image_create(kW, kH, 32));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            u8* p = &image->pixels[size_t(y) * image->stride + size_t(x) * 4];
            colour(x, y, p);
            p[3] = 255;
        }
    return image;
}

// Run-length packets over the picture's rows: runs where pixels repeat, raw packets elsewhere.
bytes run_length() {
    bytes f = header(10, kW, kH, 24, 0);
    // The rows are joined into one list, so a packet may run over the end of a row.
    std::vector<std::array<u8, 3>> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::array<u8, 3> c;
            colour(x, y, c.data());
            px.push_back({c[2], c[1], c[0]});
        }
    for (size_t i = 0; i < px.size();) {
        // The count is stored less one in seven bits, so 128 pixels is the longest packet: a run
        // of 5 gives 0x84 and a run of 128 gives 0xFF.
        size_t run = 1;
        while (i + run < px.size() && run < 128 && px[i + run] == px[i])
            ++run;
        if (run > 1) {
            f.push_back(u8(0x80 | (run - 1)));
            f.insert(f.end(), px[i].begin(), px[i].end());
            i += run;
            continue;
        }
        // A raw packet ends at the first pixel equal to the one before it, so it takes the first
        // pixel of a repeat with it. A B C C C D gives 0x02 with A B C, then 0x81 for the two
        // remaining C, then 0x00 with D.
        size_t raw = 1;
        while (i + raw < px.size() && raw < 128 && px[i + raw] != px[i + raw - 1])
            ++raw;
        f.push_back(u8(raw - 1));
        for (size_t k = 0; k < raw; ++k)
            f.insert(f.end(), px[i + k].begin(), px[i + k].end());
        i += raw;
    }
    return f;
}

// Compares an accepted image with the header bytes of its file, for mutated input whose right
// pixels aren't known.
void check_accepted(const TgaImage& image, const bytes& file) {
    const u16 w = u16(file[12] | file[13] << 8), h = u16(file[14] | file[15] << 8);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(image.depth, file[2] == 1 ? 8 : 32);
    ASSERT_EQ(image.stride, image.width * image.depth / 8);
    ASSERT_EQ(image.pixels.size(), size_t(image.stride) * image.height);
    if (file[2] == 10) {
        // No least file size is checked here, because a run packet can stand for many pixels.
        ASSERT_EQ(file[16], 24);
    } else if (file[2] == 2) {
        ASSERT_TRUE(file[16] == 24 || file[16] == 32);
        // Every pixel came from the file: it is at least as long as the pixels it holds.
        ASSERT_GE(file.size(), TGA_HEADER_SIZE + size_t(w) * h * (file[16] / 8));
    } else {
        ASSERT_EQ(file[2], 1);
        // A lower bound only: the colour map's bytes aren't counted.
        ASSERT_GE(file.size(), TGA_HEADER_SIZE + size_t(w) * h);
    }
}

TEST(FuzzTga, ReaderSeededFromThePictureAndTheDisc) {
    std::vector<u8> written;
    const Image picture = picture_image();
    ASSERT_TRUE(tga_write(picture.get(), &written));
    bytes top_first_32 = header(2, 8, 8, 32, TGA_TOP_FIRST);
    const bytes disc_art = fuzz::disc_member("gameart.ssf", "gameart.sec");
    ASSERT_GE(disc_art.size(), 4096u);
    // 8 x 8 pixels of 4 bytes are the 256 bytes taken from the end of the disc data.
    top_first_32.insert(top_first_32.end(), disc_art.end() - 256, disc_art.end());
    const std::vector<bytes> seeds = {colour_mapped(), written, run_length(), top_first_32};

    // Round trips of the seeds.
    testing::internal::CaptureStderr();
    Image mapped(tga_read(seeds[0].data(), seeds[0].size(), "mapped"));
    Image plain(tga_read(seeds[1].data(), seeds[1].size(), "written"));
    Image rle(tga_read(seeds[2].data(), seeds[2].size(), "rle"));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(mapped && plain && rle);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const u8 index = loading_image[y * 256 + x];
            ASSERT_EQ(mapped->pixels[size_t(y) * kW + x], index);
            ASSERT_EQ(mapped->palette[index * 4 + 3], index) << "32-bit entries keep their alpha";
            const u8* want = &picture->pixels[size_t(y) * picture->stride + size_t(x) * 4];
            ASSERT_EQ(
                std::memcmp(&plain->pixels[size_t(y) * plain->stride + size_t(x) * 4], want, 4), 0);
            ASSERT_EQ(std::memcmp(&rle->pixels[size_t(y) * rle->stride + size_t(x) * 4], want, 4),
                      0);
        }

    fuzz::Mutator m(0x76A);
    u32 accepted = 0;
    testing::internal::CaptureStderr();
    for (int round = 0; round < 3000; ++round) {
        bytes f = seeds[m.below(u32(seeds.size()))];
        m.mutate(&f, 4);
        // Bytes up to 16 are written below, so the mutated file must still have a whole header.
        if (f.size() >= TGA_HEADER_SIZE && m.chance(30)) {
            // Types 3 and 9 are in the list to be refused: check_accepted fails if one gets
            // through. So do 15 and 16 bits with types 2 and 10.
            static const u8 types[] = {1, 2, 10, 3, 9};
            static const u8 depths[] = {8, 16, 24, 32, 15};
            f[2] = types[m.below(5)];
            f[16] = depths[m.below(5)];
            // Sets the low byte of the width or the height to 0, 1 or 2 and clears the width's
            // high byte, which brings up tiny and empty images.
            if (m.chance(30)) f[12 + 2 * m.below(2)] = u8(m.below(3)), f[13] = 0;
        }
        fuzz::ExactBuffer buf(f, 1);
        Image image(tga_read(buf.data(), buf.size, "fuzz"));
        // A refusal is a valid result and ends the round.
        if (!image) continue;
        ++accepted;
        check_accepted(*image, f);
        // An ASSERT inside check_accepted leaves only that function, so the loop has to look for
        // the failure itself.
        if (HasFatalFailure()) break;
    }
    testing::internal::GetCapturedStderr();
    // More than one round in ten must be accepted, or the checks above would hardly have been
    // exercised.
    EXPECT_GT(accepted, 300u);
}

} // namespace
