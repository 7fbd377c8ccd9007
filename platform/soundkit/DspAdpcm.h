#pragma once
// The console's DSP-ADPCM format: frames of 8 bytes for 14 samples. A frame starts with a byte
// holding the predictor (high nibble, 0 to 7) and the scale exponent (low nibble); 7 bytes of
// 4-bit residuals follow, high nibble first. Predictor p uses the coefficient pair
// coefs[2p], coefs[2p + 1] (signed, 11 fraction bits) on the two previous output samples.
#include <cstddef>

#include "platform/os/OSTypes.h"

inline constexpr u32 kAdpcmFrameBytes = 8;
inline constexpr u32 kAdpcmFrameSamples = 14;

struct DspAdpcmHistory {
    s16 hist1 = 0; // the last sample out
    s16 hist2 = 0; // the one before it
};

// Bytes that hold `samples` samples (whole frames).
constexpr size_t dsp_adpcm_bytes(u32 samples) {
    return (size_t(samples) + kAdpcmFrameSamples - 1) / kAdpcmFrameSamples * kAdpcmFrameBytes;
}

// One sample from a residual, as the decoder makes it.
// 64-bit: damaged data (any exponent, any coefficients) must not overflow.
inline s16 dsp_adpcm_sample(s32 residual, u32 scale, s32 c1, s32 c2, s32 hist1, s32 hist2) {
    const s64 v =
        ((s64(residual) << (scale & 15)) * 2048 + 1024 + s64(c1) * hist1 + s64(c2) * hist2) >> 11;
    return static_cast<s16>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Decodes one frame into out[0..13].
void dsp_adpcm_decode_frame(const u8* frame, const s16 coefs[16], DspAdpcmHistory* history,
                            s16 out[kAdpcmFrameSamples]);
// Decodes `samples` samples from `bytes` of frames; false (nothing decoded) when the frames
// are too short for that many samples.
bool dsp_adpcm_decode(const u8* data, size_t bytes, u32 samples, const s16 coefs[16],
                      DspAdpcmHistory history, s16* out);
