#pragma once
// The DSP-ADPCM encoder for the disc's samples and streams (format: platform/soundkit/DspAdpcm.h).
// It picks eight predictor pairs for the whole sound (least-squares fits of the sound and of
// its parts, plus fixed ones), then for each frame tries every pair and exponent against the
// decoder itself and keeps the one with the least error.
#include <vector>

#include "platform/os/OSTypes.h"

namespace content {

struct dsp_adpcm {
    s16 coefs[16] = {};
    std::vector<u8> frames; // 8 bytes per 14 samples
    u32 samples = 0;
};

// With `loop_safe`, the first frame uses the pair that ignores the history (pair 0), so it decodes
// the same at the start and after a wrap from the end.
dsp_adpcm dsp_adpcm_encode(const s16* pcm, u32 count, bool loop_safe = false);

// A channel stream of the stream file: the 96-byte big-endian header (sample count, nibble
// count, rate, loop flag 0, format 0, loop start and end 0, current address 0, the 16
// coefficients at 28, gain, predictor/scale, history, loop predictor/scale and history) and
// the frames, padded with silent frames to a multiple of 32 bytes.
std::vector<u8> dsp_stream_channel(const dsp_adpcm& encoded, u32 rate);

} // namespace content
