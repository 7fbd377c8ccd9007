/*
 * Turns 16-bit PCM into DSP-ADPCM frames and packs them into a channel stream. Encoding first
 * fixes eight coefficient pairs for the whole sound, then walks the frames in order, trying pairs
 * and scales on each and keeping the trial with the least squared error. The decoded history of
 * the winning trial feeds the next frame, so frames can't be encoded independently or out of
 * order. The stream function then takes the finished result and adds header and padding.
 */
#include "content/dsp_adpcm_encoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/soundkit/DspAdpcm.h"

namespace content {
namespace {

// Least-squares x[n] ~ c1 x[n-1] + c2 x[n-2] over [begin, end), in 11-bit fixed point.
void fit(const s16* pcm, u32 begin, u32 end, s16* c1, s16* c2) {
    double r11 = 0, r12 = 0, r22 = 0, r01 = 0, r02 = 0;
    // Each sample needs two before it, so the sum starts at 2 at the earliest; a later part reads
    // two samples from before its begin. With nothing to sum, both coefficients stay 0.
    for (u32 n = std::max<u32>(begin, 2); n < end; ++n) {
        const double x0 = pcm[n], x1 = pcm[n - 1], x2 = pcm[n - 2];
        r11 += x1 * x1;
        r12 += x1 * x2;
        r22 += x2 * x2;
        r01 += x0 * x1;
        r02 += x0 * x2;
    }
    const double det = r11 * r22 - r12 * r12;
    double a = 0, b = 0;
    // Near-zero determinant means the two histories are proportional, as in a constant signal; a
    // first-order fit then gives a = 1, stored as 2048.
    if (std::fabs(det) > 1e-9 * (r11 * r22 + 1)) {
        a = (r01 * r22 - r02 * r12) / det;
        b = (r02 * r11 - r01 * r12) / det;
    } else if (r11 > 0) {
        a = r01 / r11;
    }
    auto q = [](double v) {
        return static_cast<s16>(std::clamp(std::lround(v * 2048.0), -32768L, 32767L));
    };
    *c1 = q(a);
    *c2 = q(b);
}

struct Trial {
    u8 header = 0;
    u8 nibbles[kAdpcmFrameSamples] = {};
    DspAdpcmHistory history;
    s64 error = std::numeric_limits<s64>::max();
};

// Takes the history by value, so each trial advances its own copy from the same starting point.
Trial try_frame(const s16* x, u32 n, const s16* coefs, u32 predictor, u32 scale,
                DspAdpcmHistory h) {
    Trial t;
    t.header = static_cast<u8>(predictor << 4 | scale);
    const s32 c1 = coefs[2 * predictor], c2 = coefs[2 * predictor + 1];
    s64 error = 0;
    for (u32 i = 0; i < kAdpcmFrameSamples; ++i) {
        // Slots past the end of the sound aim for 0 but don't count toward the error.
        const s32 target = i < n ? x[i] : 0;
        // Predicts from decoded output rather than the source, so rounding errors don't build up
        // unseen.
        const double predicted = (double(c1) * h.hist1 + double(c2) * h.hist2) / 2048.0;
        s32 best =
            std::clamp<s32>(s32(std::lround((target - predicted) / double(1 << scale))), -8, 7);
        // The rounding above is close; the exact decoder decides between neighbours.
        s16 best_out = dsp_adpcm_sample(best, scale, c1, c2, h.hist1, h.hist2);
        for (s32 d : {-1, 1}) {
            const s32 r = best + d;
            if (r < -8 || r > 7) continue;
            const s16 out = dsp_adpcm_sample(r, scale, c1, c2, h.hist1, h.hist2);
            if (std::abs(out - target) < std::abs(best_out - target)) {
                best = r;
                best_out = out;
            }
        }
        // Two's complement in four bits: -3 becomes 0xD.
        t.nibbles[i] = static_cast<u8>(best & 0xF);
        const s64 e = best_out - target;
        if (i < n) error += e * e;
        h.hist2 = h.hist1;
        h.hist1 = best_out;
    }
    t.history = h;
    t.error = error;
    return t;
}

void be16(std::vector<u8>& b, size_t at, u16 v) {
    b[at] = u8(v >> 8);
    b[at + 1] = u8(v);
}
void be32(std::vector<u8>& b, size_t at, u32 v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (24 - 8 * i));
}

} // namespace

dsp_adpcm dsp_adpcm_encode(const s16* pcm, u32 count, bool loop_safe) {
    dsp_adpcm out;
    out.samples = count;
    // Fixed pairs: none, first order, and two second-order curves for smooth sounds.
    static const s16 fixed[4][2] = {{0, 0}, {2048, 0}, {3584, -1536}, {4096, -2048}};
    for (int i = 0; i < 4; ++i) {
        out.coefs[2 * i] = fixed[i][0];
        out.coefs[2 * i + 1] = fixed[i][1];
    }
    // Pair 4 fits the whole sound, pairs 5 to 7 its thirds: 100 samples split at 33 and 66.
    fit(pcm, 0, count, &out.coefs[8], &out.coefs[9]);
    for (u32 part = 0; part < 3; ++part)
        fit(pcm, count * part / 3, count * (part + 1) / 3, &out.coefs[10 + 2 * part],
            &out.coefs[11 + 2 * part]);

    // Rounds up: 30 samples take 3 frames, the last holding 2.
    const u32 frames = (count + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples;
    out.frames.assign(size_t(frames) * kAdpcmFrameBytes, 0);
    DspAdpcmHistory h;
    for (u32 f = 0; f < frames; ++f) {
        const u32 first = f * kAdpcmFrameSamples;
        const u32 n = std::min(kAdpcmFrameSamples, count - first);
        Trial best;
        const u32 pairs = loop_safe && f == 0 ? 1 : 8;
        for (u32 p = 0; p < pairs; ++p)
            for (u32 scale = 0; scale <= 12; ++scale) {
                Trial t = try_frame(pcm + first, n, out.coefs, p, scale, h);
                // Strict comparison, so ties keep the lower pair, then the lower scale.
                if (t.error < best.error) best = t;
            }
        u8* frame = out.frames.data() + size_t(f) * kAdpcmFrameBytes;
        frame[0] = best.header;
        for (u32 i = 0; i < kAdpcmFrameSamples; i += 2)
            frame[1 + i / 2] = u8(best.nibbles[i] << 4 | best.nibbles[i + 1]);
        h = best.history;
    }
    return out;
}

std::vector<u8> dsp_stream_channel(const dsp_adpcm& e, u32 rate) {
    std::vector<u8> frames = e.frames;
    while (frames.size() % 32)
        frames.insert(frames.end(), kAdpcmFrameBytes, 0); // silent frames
    std::vector<u8> b(96 + frames.size(), 0);
    be32(b, 0, e.samples);
    // Counts header nibbles and padding too, unlike the sample count: 32 bytes give 64.
    be32(b, 4, static_cast<u32>(frames.size() * 2));
    be32(b, 8, rate);
    for (int i = 0; i < 16; ++i)
        be16(b, 28 + 2 * i, static_cast<u16>(e.coefs[i]));
    if (!frames.empty()) be16(b, 62, frames[0]);
    std::copy(frames.begin(), frames.end(), b.begin() + 96);
    return b;
}

} // namespace content
