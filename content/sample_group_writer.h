#pragma once
// The writer of the sound kit's sample groups (format: platform/soundkit/SndGroup.h): the four
// blocks a bank hands to sndPushGroup.
#include <vector>

#include "content/dsp_adpcm_encoder.h"
#include "platform/os/OSTypes.h"

namespace content {

struct group_sample {
    std::vector<s16> pcm;
    u32 rate = 32000;
    bool adpcm = false; // encoded with the DSP-ADPCM encoder
    bool loops = false;
    u32 loop_start = 0;
    u32 loop_end = 0; // 0: the end of the sample
    const dsp_adpcm* encoded = nullptr; // adpcm already encoded (then pcm may be empty)
};

struct group_effect {
    u16 number = 0;
    u16 sample = 0;
    u8 volume = 127;
    u8 volume_group = 255;
};

struct sample_group {
    std::vector<u8> project;
    std::vector<u8> pool;
    std::vector<u8> directory;
    std::vector<u8> samples;
};

sample_group write_sample_group(u16 group_id, const std::vector<group_sample>& samples,
                                const std::vector<group_effect>& effects);

} // namespace content
