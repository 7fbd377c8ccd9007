/*
 * Checks the texture decoder against texels whose values are computed from their coordinates, so a
 * wrong tile order, byte order or bit expansion shows up as a wrong pixel. Most tests build tiled
 * data with encode_tiled, pass it through the local decode helper and compare single pixels of the
 * row-major RGBA result. The compressed test lays out its blocks by hand, and the last two tests
 * cover refused input and the size calculations. Pixels are picked in later tiles as well as the
 * first, since a decoder that ignored tiling could still get pixel 0 right.
 */
#include "platform/gx/GXTexDecode.h"

#include "GXTestUtil.h"

#include <gtest/gtest.h>

using namespace gxtest;

namespace {

// Four bytes in RGBA order with no padding, because decode() copies the decoder's output straight
// over an array of these.
struct Px {
    u8 r, g, b, a;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Decodes one image and returns its pixels row by row. A refused decode is reported as a test
// failure but does not stop the caller, which then compares against the filler bytes.
std::vector<Px> decode(u32 fmt, const std::vector<u8>& data, u32 w, u32 h, const std::vector<u8>& tlut = {},
                       u32 tlut_fmt = 0) {
    // The non-zero filler makes a pixel the decoder never wrote differ from black and from
    // transparent.
    std::vector<u8> rgba(size_t(w) * h * 4, 0xCD);
    // Table entries are two bytes each, so the entry count is half the byte size; six bytes give 3
    // entries.
    EXPECT_TRUE(gx::decode_texture(fmt, data.data(), u32(data.size()), w, h, tlut.empty() ? nullptr : tlut.data(),
                                   tlut_fmt, u32(tlut.size() / 2), rgba.data()));
    std::vector<Px> out(size_t(w) * h);
    std::memcpy(out.data(), rgba.data(), rgba.size());
    return out;
}

} // namespace

TEST(GXTexDecode, IntensityAndIntensityAlphaFormats) {
    // 16 x 8 texels: two tiles across for the 8-wide formats, four for the 4-wide.
    const u32 w = 16, h = 8;
    auto at = [&](const std::vector<Px>& v, u32 x, u32 y) { return v[y * w + x]; };

    // Four-bit intensity is widened by 17, so 0 to 15 covers 0 to 255, and it fills alpha as well
    // as the colour channels.
    auto i4 = decode(GX_TF_I4, encode_tiled(GX_TF_I4, w, h, [](u32 x, u32 y) { return (x + y) & 15; }), w, h);
    EXPECT_EQ(at(i4, 0, 0), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(i4, 3, 2), (Px{85, 85, 85, 85}));       // 5 * 17
    EXPECT_EQ(at(i4, 15, 0), (Px{255, 255, 255, 255}));  // 15 in the second tile

    auto i8 = decode(GX_TF_I8, encode_tiled(GX_TF_I8, w, h, [](u32 x, u32 y) { return x * 16 + y; }), w, h);
    // 9 * 16 + 5 = 149.
    EXPECT_EQ(at(i8, 9, 5), (Px{149, 149, 149, 149}));   // second tile row and column

    auto ia4 = decode(GX_TF_IA4, encode_tiled(GX_TF_IA4, w, h, [](u32 x, u32) { return (x & 15) << 4 | 3; }), w, h);
    EXPECT_EQ(at(ia4, 10, 6), (Px{51, 51, 51, 170}));    // intensity 3, alpha 10

    auto ia8 = decode(GX_TF_IA8, encode_tiled(GX_TF_IA8, w, h, [](u32 x, u32 y) { return (x * 10) << 8 | (y * 20); }), w, h);
    // At x 13 and y 7 the high byte is 13 * 10 = 130, the alpha, and the low byte is 7 * 20 = 140,
    // the intensity.
    EXPECT_EQ(at(ia8, 13, 7), (Px{140, 140, 140, 130})); // alpha byte first
}

TEST(GXTexDecode, ColourFormats) {
    const u32 w = 8, h = 8;
    auto rgb565 = decode(GX_TF_RGB565, encode_tiled(GX_TF_RGB565, w, h, [](u32 x, u32) {
        return x == 5 ? 0xF800u : (x == 6 ? 0x07E0u : 0x001Fu); }), w, h);
    EXPECT_EQ(rgb565[5], (Px{255, 0, 0, 255}));
    EXPECT_EQ(rgb565[6 + 8 * 7], (Px{0, 255, 0, 255}));
    EXPECT_EQ(rgb565[0], (Px{0, 0, 255, 255}));

    // RGB5A3: top bit set is opaque 5:5:5, clear is 3:4:4:4 with alpha.
    auto rgb5a3 = decode(GX_TF_RGB5A3, encode_tiled(GX_TF_RGB5A3, w, h, [](u32 x, u32) {
        return x < 4 ? 0x8000u | (31u << 10) | (16u << 5) : (4u << 12) | (15u << 8) | (8u << 4) | 1u; }), w, h);
    // Five-bit values repeat their top bits below: green 16 becomes 16 * 8 + 16 / 4 = 132.
    EXPECT_EQ(rgb5a3[1], (Px{255, 132, 0, 255}));
    // Three-bit alpha 4 (binary 100) is repeated to fill eight bits, 10010010 = 146; the four-bit
    // colours 15, 8 and 1 are multiplied by 17.
    EXPECT_EQ(rgb5a3[5 + 8 * 4], (Px{255, 136, 17, 146}));

    auto rgba8 = decode(GX_TF_RGBA8, encode_tiled(GX_TF_RGBA8, w, h, [](u32 x, u32 y) {
        return (0x10u + x) << 24 | (0x20u + y) << 16 | (0x30u + x) << 8 | (0x40u + y); }), w, h);
    // The encoder's words hold alpha, red, green, blue from the top byte down. At x 6 and y 5 the
    // word is 0x16253645, so alpha 0x16 moves to the end of the pixel.
    EXPECT_EQ(rgba8[6 + 8 * 5], (Px{0x25, 0x36, 0x45, 0x16}));
}

TEST(GXTexDecode, ColourIndexThroughEveryTableFormat) {
    const u32 w = 8, h = 8;
    // Big-endian entries 0x801F, 0x7C00 and 0xFFFF, read below under three table formats. The C8
    // image uses indices 0 to 3, so its index 3 lies just past the end.
    std::vector<u8> tlut = {0x80, 0x1F, 0x7C, 0x00, 0xFF, 0xFF}; // 3 entries
    auto ci8 = encode_tiled(GX_TF_C8, w, h, [](u32 x, u32) { return x % 4; });
    auto a = decode(GX_TF_C8, ci8, w, h, tlut, GX_TL_RGB5A3);
    EXPECT_EQ(a[0], (Px{0, 0, 255, 255}));
    EXPECT_EQ(a[1], (Px{204, 0, 0, 255}));    // 0x7C00: alpha 7 of 7, red 12 of 15
    EXPECT_EQ(a[3], (Px{0, 0, 0, 0}));        // past the table: transparent black
    auto b = decode(GX_TF_C8, ci8, w, h, tlut, GX_TL_RGB565);
    EXPECT_EQ(b[2], (Px{255, 255, 255, 255}));
    auto c = decode(GX_TF_C8, ci8, w, h, tlut, GX_TL_IA8);
    // The same entry 0 that was blue under RGB5A3 is now alpha 0x80 followed by intensity 0x1F.
    EXPECT_EQ(c[0], (Px{0x1F, 0x1F, 0x1F, 0x80}));

    auto ci4 = encode_tiled(GX_TF_C4, w, h, [](u32 x, u32 y) { return (x + y) % 3; });
    auto d = decode(GX_TF_C4, ci4, w, h, tlut, GX_TL_RGB565);
    EXPECT_EQ(d[1 + 8 * 1], (Px{255, 255, 255, 255})); // index 2
}

TEST(GXTexDecode, CompressedBlocksBothModes) {
    // One 8 x 8 tile = four 4 x 4 blocks, top-left, top-right, bottom-left, bottom-right.
    std::vector<u8> data(32, 0);
    // Writes block i: two big-endian RGB565 colours, then four rows of 2-bit indices with the
    // leftmost texel in the top bits. 0x1B is binary 00 01 10 11, which gives indices 0, 1, 2, 3
    // from left to right.
    auto block = [&](int i, u16 c0, u16 c1, u8 row) {
        u8* b = data.data() + i * 8;
        b[0] = u8(c0 >> 8); b[1] = u8(c0); b[2] = u8(c1 >> 8); b[3] = u8(c1);
        for (int r = 0; r < 4; ++r) b[4 + r] = row;
    };
    block(0, 0xF800, 0x001F, 0x1B); // c0 > c1: indices 0,1,2,3 across each row
    block(1, 0x001F, 0xF800, 0x1B); // c0 <= c1: index 3 the mean, transparent
    block(2, 0x07E0, 0x07E0, 0x00);
    block(3, 0xFFFF, 0x0000, 0xFF); // all index 3
    auto px = decode(GX_TF_CMPR, data, 8, 8);
    EXPECT_EQ(px[0], (Px{255, 0, 0, 255}));
    EXPECT_EQ(px[1], (Px{0, 0, 255, 255}));
    // 255 * 5 / 8 = 159 and 255 * 3 / 8 = 95, rounded down. Plain thirds would give 170 and 85
    // instead.
    EXPECT_EQ(px[2], (Px{159, 0, 95, 255}));  // 5/8 red + 3/8 blue
    EXPECT_EQ(px[3], (Px{95, 0, 159, 255}));
    EXPECT_EQ(px[4 + 2], (Px{127, 0, 127, 255})); // half way in the 3-colour mode
    EXPECT_EQ(px[4 + 3], (Px{127, 0, 127, 0}));
    // Row 5, column 1 lies in the bottom-left block, whose two colours are equal and whose indices
    // are all 0.
    EXPECT_EQ(px[8 * 5 + 1], (Px{0, 255, 0, 255}));
    // White and black with index 3: three eighths of 255 is 95.
    EXPECT_EQ(px[8 * 7 + 7], (Px{95, 95, 95, 255}));
}

TEST(GXTexDecode, PartialTilesAndShortBuffers) {
    // 5 x 3 in an 8 x 4 tile format: only the covered texels are written.
    auto data = encode_tiled(GX_TF_I8, 5, 3, [](u32 x, u32 y) { return 10 * y + x; });
    ASSERT_EQ(data.size(), 32u);
    auto px = decode(GX_TF_I8, data, 5, 3);
    // The last covered texel, x 4 and y 2, holds 10 * 2 + 4 = 24.
    EXPECT_EQ(px[5 * 2 + 4].r, 24);
    std::vector<u8> rgba(5 * 3 * 4);
    // One byte short of the single 32-byte tile is refused, even though the missing byte lies
    // outside the 5 x 3 image. The next call has enough bytes and is refused for its format value.
    EXPECT_FALSE(gx::decode_texture(GX_TF_I8, data.data(), 31, 5, 3, nullptr, 0, 0, rgba.data()));
    EXPECT_FALSE(gx::decode_texture(0x7, data.data(), 32, 5, 3, nullptr, 0, 0, rgba.data()));
    // RGBA8 tiles are 4 x 4 texels of 64 bytes, so 5 x 3 takes two across and one down. CMPR tiles
    // are 8 x 8 of 32 bytes, so 16 x 16 takes four.
    EXPECT_EQ(gx::tex_level_size(GX_TF_RGBA8, 5, 3), 2u * 64);
    EXPECT_EQ(gx::tex_level_size(GX_TF_CMPR, 16, 16), 4u * 32);
}

TEST(GXTexDecode, BufferSizesDoNotWrap) {
    // 65535 texels round up to 16384 tiles each way, and 16384 * 16384 * 64 is 2^34 bytes. That
    // does not fit in 32 bits, so the GX call returns the largest u32 while tex_level_size keeps
    // the exact 64-bit value.
    EXPECT_EQ(GXGetTexBufferSize(65535, 65535, GX_TF_RGBA8, GX_FALSE, 0), 0xFFFFFFFFu);
    EXPECT_EQ(gx::tex_level_size(GX_TF_RGBA8, 65535, 65535), u64(16384) * 16384 * 64);
    EXPECT_EQ(GXGetTexBufferSize(8, 8, GX_TF_RGBA8, GX_FALSE, 0), 256u);
    // 8x8 + 4x4 + 2x2 + 1x1, each level whole tiles.
    EXPECT_EQ(GXGetTexBufferSize(8, 8, GX_TF_RGBA8, GX_TRUE, 3), 256u + 64 + 64 + 64);
}
