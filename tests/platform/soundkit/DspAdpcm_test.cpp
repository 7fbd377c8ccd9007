/*
 * Runs samples through the content encoder and back through the kit's decoder, and measures what
 * is lost. Lossy signals get an error limit relative to their own level, while silence must return
 * exactly. Hand-made frames drive the decoder to both ends of the 16-bit range, and the last test
 * reads back the big-endian header that is put before a stream channel's data.
 */
#include "platform/soundkit/DspAdpcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "content/dsp_adpcm_encoder.h"

namespace {

struct Signal {
    const char* name;
    std::vector<s16> pcm;
    double max_rms_error; // as a share of the signal's own RMS
};

std::vector<s16> make(u32 n, double (*f)(u32)) {
    std::vector<s16> v(n);
    for (u32 i = 0; i < n; ++i)
        v[i] = static_cast<s16>(std::lround(f(i)));
    return v;
}

TEST(DspAdpcm, OurFramesDecodeCloseToTheSource) {
    std::mt19937 rng(7);
    std::vector<s16> noise(4800);
    for (s16& s : noise)
        s = static_cast<s16>(s32(rng() % 16001) - 8000);
    // Each limit fits how well its signal can be predicted, from 0.002 for a pure tone to 0.1 for
    // noise. The square jumps between both 16-bit extremes every 40 samples, and 1001 samples are
    // 71 frames of 14 plus 7, so the last frame is only partly used.
    const Signal signals[] = {
        {"tone 440 Hz",
         make(32000, [](u32 i) { return 20000 * std::sin(2 * M_PI * 440 * i / 32000); }), 0.002},
        {"two tones",
         make(32000,
              [](u32 i) {
                  return 12000 * std::sin(2 * M_PI * 300 * i / 32000) +
                         9000 * std::sin(2 * M_PI * 2500 * i / 32000);
              }),
         0.02},
        {"full-scale square", make(9600, [](u32 i) { return (i / 40) % 2 ? 32767.0 : -32768.0; }),
         0.08},
        {"noise", noise, 0.1},
        {"odd length", make(1001, [](u32 i) { return 15000 * std::sin(i * 0.05); }), 0.01},
    };
    for (const Signal& s : signals) {
        SCOPED_TRACE(s.name);
        const u32 n = static_cast<u32>(s.pcm.size());
        const content::dsp_adpcm e = content::dsp_adpcm_encode(s.pcm.data(), n);
        ASSERT_EQ(e.frames.size(), dsp_adpcm_bytes(n));
        std::vector<s16> back(n);
        ASSERT_TRUE(
            dsp_adpcm_decode(e.frames.data(), e.frames.size(), n, e.coefs, {}, back.data()));
        double err = 0, sig = 0;
        for (u32 i = 0; i < n; ++i) {
            // The conversion to double comes before the product: a difference can reach 65535,
            // whose square does not fit in 32 bits.
            err += double(back[i] - s.pcm[i]) * (back[i] - s.pcm[i]);
            sig += double(s.pcm[i]) * s.pcm[i];
        }
        EXPECT_LT(std::sqrt(err / sig), s.max_rms_error);
    }
}

TEST(DspAdpcm, SilenceIsExactAndShortDataIsRefused) {
    const std::vector<s16> zero(140, 0);
    const content::dsp_adpcm e = content::dsp_adpcm_encode(zero.data(), 140);
    // Filled with 1 so that a sample the decoder leaves unwritten shows up as a difference from
    // silence.
    std::vector<s16> back(140, 1);
    ASSERT_TRUE(dsp_adpcm_decode(e.frames.data(), e.frames.size(), 140, e.coefs, {}, back.data()));
    EXPECT_EQ(back, zero);
    EXPECT_FALSE(
        dsp_adpcm_decode(e.frames.data(), e.frames.size() - 1, 140, e.coefs, {}, back.data()));
}

TEST(DspAdpcm, ExtremeFramesSaturateInsteadOfOverflowing) {
    const s16 coefs[16] = {32767, 32767, -32768, -32768, 32767, -32768, 0,     0,
                           32767, 32767, 32767,  32767,  32767, 32767,  32767, 32767};
    // The first byte selects coefficient pair 0 and shift 15, and every nibble is 7. The two
    // history products alone make 2 * 32767 * 32767 = 2147352578, just below 2^31, so adding the
    // nibble's share passes the range of a signed 32-bit sum.
    const u8 frame[8] = {0x0F, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    DspAdpcmHistory h{32767, 32767};
    s16 out[14];
    dsp_adpcm_decode_frame(frame, coefs, &h, out);
    for (s16 s : out)
        EXPECT_EQ(s, 32767);
    // Pair 3 is 0, 0, so the full-scale history left by the first frame has no effect and the
    // nibbles of -8 alone must reach the lower limit.
    const u8 down[8] = {0x3F, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88};
    dsp_adpcm_decode_frame(down, coefs, &h, out);
    for (s16 s : out)
        EXPECT_EQ(s, -32768);
}

TEST(DspAdpcm, StreamChannelHeaderAndPadding) {
    const std::vector<s16> pcm(100, 500);
    const content::dsp_adpcm e = content::dsp_adpcm_encode(pcm.data(), 100);
    const std::vector<u8> ch = content::dsp_stream_channel(e, 48000);
    auto be32 = [&](size_t at) {
        return u32(ch[at]) << 24 | u32(ch[at + 1]) << 16 | u32(ch[at + 2]) << 8 | ch[at + 3];
    };
    EXPECT_EQ(be32(0), 100u);
    EXPECT_EQ(be32(8), 48000u);
    // The field at 4 counts nibbles, two to a byte, so half of it is the padded data size in
    // bytes.
    const u32 data = be32(4) / 2;
    EXPECT_EQ(data % 32, 0u);
    EXPECT_GE(data, dsp_adpcm_bytes(100));
    EXPECT_EQ(ch.size(), 96 + data);
    // Coefficients start at byte 28, high byte first, so bytes 30 and 31 hold the second one.
    EXPECT_EQ(s16(ch[28 + 2] << 8 | ch[29 + 2]), e.coefs[1]);
}

} // namespace
