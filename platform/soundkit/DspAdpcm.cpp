/*
 * Decodes ADPCM frames to 16-bit samples, carrying the last two outputs from one frame into the
 * next. The whole-buffer call checks the length first, then decodes each frame into a local array
 * and copies out the part that is wanted.
 */
#include "platform/soundkit/DspAdpcm.h"

#include <cstring>

void dsp_adpcm_decode_frame(const u8* frame, const s16 coefs[16], DspAdpcmHistory* history,
                            s16 out[kAdpcmFrameSamples]) {
    const u32 predictor = (frame[0] >> 4) & 7;
    const u32 scale = frame[0] & 0xF;
    const s32 c1 = coefs[2 * predictor];
    const s32 c2 = coefs[2 * predictor + 1];
    s32 h1 = history->hist1;
    s32 h2 = history->hist2;
    for (u32 i = 0; i < kAdpcmFrameSamples; ++i) {
        const u8 byte = frame[1 + i / 2];
        s32 nibble = (i & 1) ? (byte & 0xF) : (byte >> 4);
        // Residuals are 4-bit two's complement: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        if (nibble >= 8) nibble -= 16;
        const s16 s = dsp_adpcm_sample(nibble, scale, c1, c2, h1, h2);
        out[i] = s;
        h2 = h1;
        h1 = s;
    }
    history->hist1 = static_cast<s16>(h1);
    history->hist2 = static_cast<s16>(h2);
}

bool dsp_adpcm_decode(const u8* data, size_t bytes, u32 samples, const s16 coefs[16],
                      DspAdpcmHistory history, s16* out) {
    if (dsp_adpcm_bytes(samples) > bytes) return false;
    s16 frame[kAdpcmFrameSamples];
    for (u32 done = 0; done < samples; done += kAdpcmFrameSamples, data += kAdpcmFrameBytes) {
        dsp_adpcm_decode_frame(data, coefs, &history, frame);
        // The last frame may be partial: 20 samples copy 14, then 6.
        const u32 n = samples - done < kAdpcmFrameSamples ? samples - done : kAdpcmFrameSamples;
        std::memcpy(out + done, frame, n * sizeof(s16));
    }
    return true;
}
