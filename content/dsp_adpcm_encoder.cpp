#include "content/dsp_adpcm_encoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/soundkit/DspAdpcm.h"

namespace content {
namespace {

// A pair is kept only with both poles of 1 / (1 - a z^-1 - b z^-2) inside a radius of 0.985:
// on or near the unit circle, a one-step difference in a decoder's rounding never dies away.
// Unstable fits are pulled in by shrinking both poles' radius, which keeps their angle (the
// sound's resonance).
double pole_radius(double a, double b) {
    const double d = a * a + 4.0 * b;
    if (d < 0.0) return std::sqrt(-b);
    const double s = std::sqrt(d);
    return std::max(std::fabs(a + s), std::fabs(a - s)) / 2.0;
}

// Also bounded: the gain at the lowest and the highest frequency (1 / (1 - a - b) and
// 1 / (1 + a - b)), at most 64, which bounds how far a steady rounding difference carries.
bool pair_is_stable(double a, double b) {
    return pole_radius(a, b) <= 0.985 && 1.0 - a - b >= 1.0 / 64 && 1.0 + a - b >= 1.0 / 64;
}

void stable_pair(double a, double b, s16* c1, s16* c2) {
    double r = 1.0;
    while (!pair_is_stable(a * r, b * r * r) && r > 0.0) r -= 0.01;
    if (r <= 0.0) r = 0.0;
    *c1 = static_cast<s16>(std::lround(a * r * 2048.0));
    *c2 = static_cast<s16>(std::lround(b * r * r * 2048.0));
    if (!pair_is_stable(*c1 / 2048.0, *c2 / 2048.0)) *c1 = *c2 = 0;
}

// Least-squares x[n] ~ c1 x[n-1] + c2 x[n-2] over [begin, end), in 11-bit fixed point.
void fit(const s16* pcm, u32 begin, u32 end, s16* c1, s16* c2) {
    double r11 = 0, r12 = 0, r22 = 0, r01 = 0, r02 = 0;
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
    if (std::fabs(det) > 1e-9 * (r11 * r22 + 1)) {
        a = (r01 * r22 - r02 * r12) / det;
        b = (r02 * r11 - r01 * r12) / det;
    } else if (r11 > 0) {
        a = r01 / r11;
    }
    stable_pair(a, b, c1, c2);
}

struct Trial {
    u8 header = 0;
    u8 nibbles[kAdpcmFrameSamples] = {};
    DspAdpcmHistory history;
    s64 error = std::numeric_limits<s64>::max();
};

Trial try_frame(const s16* x, u32 n, const s16* coefs, u32 predictor, u32 scale,
                DspAdpcmHistory h) {
    Trial t;
    t.header = static_cast<u8>(predictor << 4 | scale);
    const s32 c1 = coefs[2 * predictor], c2 = coefs[2 * predictor + 1];
    s64 error = 0;
    for (u32 i = 0; i < kAdpcmFrameSamples; ++i) {
        const s32 target = i < n ? x[i] : 0;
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

u32 needed_scale(const s16* x, u32 n, const s16* pair, DspAdpcmHistory h) {
    s32 h1 = h.hist1, h2 = h.hist2, peak = 0;
    for (u32 i = 0; i < n; ++i) {
        const s32 predicted = (s32(pair[0]) * h1 + s32(pair[1]) * h2) >> 11;
        peak = std::max(peak, std::abs(x[i] - predicted));
        h2 = h1;
        h1 = x[i];
    }
    u32 scale = 0;
    while (scale < 12 && (peak >> scale) > 7) ++scale;
    return scale;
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
    // Fixed pairs, all stable: none, first order, and two second-order curves for smooth
    // sounds (poles of radius 0.87 and 0.98).
    static const s16 fixed[4][2] = {{0, 0}, {1920, 0}, {3520, -1536}, {3968, -1984}};
    for (int i = 0; i < 4; ++i) {
        out.coefs[2 * i] = fixed[i][0];
        out.coefs[2 * i + 1] = fixed[i][1];
    }
    fit(pcm, 0, count, &out.coefs[8], &out.coefs[9]);
    for (u32 part = 0; part < 3; ++part)
        fit(pcm, count * part / 3, count * (part + 1) / 3, &out.coefs[10 + 2 * part],
            &out.coefs[11 + 2 * part]);

    const u32 frames = (count + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples;
    out.frames.assign(size_t(frames) * kAdpcmFrameBytes, 0);
    DspAdpcmHistory h;
    for (u32 f = 0; f < frames; ++f) {
        const u32 first = f * kAdpcmFrameSamples;
        const u32 n = std::min(kAdpcmFrameSamples, count - first);
        Trial best;
        const u32 pairs = loop_safe && f == 0 ? 1 : 8;
        for (u32 p = 0; p < pairs; ++p) {
            // The exponent the open-loop residual needs; its neighbours are tried against the
            // decoder, which is all the exhaustive search ever picks among.
            const u32 s0 = needed_scale(pcm + first, n, out.coefs + 2 * p, h);
            for (u32 scale = s0 > 0 ? s0 - 1 : 0; scale <= std::min<u32>(s0 + 1, 12); ++scale) {
                Trial t = try_frame(pcm + first, n, out.coefs, p, scale, h);
                if (t.error < best.error) best = t;
            }
        }
        u8* frame = out.frames.data() + size_t(f) * kAdpcmFrameBytes;
        frame[0] = best.header;
        for (u32 i = 0; i < kAdpcmFrameSamples; i += 2)
            frame[1 + i / 2] = u8(best.nibbles[i] << 4 | best.nibbles[i + 1]);
        h = best.history;
    }
    return out;
}

double dsp_adpcm_pole_radius(s16 c1, s16 c2) { return pole_radius(c1 / 2048.0, c2 / 2048.0); }

std::vector<u8> dsp_stream_channel(const dsp_adpcm& e, u32 rate) {
    std::vector<u8> frames = e.frames;
    while (frames.size() % 32)
        frames.insert(frames.end(), kAdpcmFrameBytes, 0); // silent frames
    std::vector<u8> b(96 + frames.size(), 0);
    be32(b, 0, e.samples);
    be32(b, 4, static_cast<u32>(frames.size() * 2));
    be32(b, 8, rate);
    for (int i = 0; i < 16; ++i)
        be16(b, 28 + 2 * i, static_cast<u16>(e.coefs[i]));
    if (!frames.empty()) be16(b, 62, frames[0]);
    std::copy(frames.begin(), frames.end(), b.begin() + 96);
    return b;
}

} // namespace content
