/*
 * Encodes one or two channels of 16-bit samples as DSP ADPCM and appends each to the stream file's
 * bytes, left before right, reporting where each one starts.
 */
#include "content/stream_writer.h"

#include "content/dsp_adpcm_encoder.h"

namespace content {

namespace {

constexpr u32 kLoopSamples = 56;

u32 append_channel(std::vector<u8>& file, const s16* pcm, u32 count, u32 rate, bool looping) {
    while (file.size() % 32)
        file.push_back(0);
    // Taken after the padding, so it is the offset of the channel's own first byte.
    const u32 at = static_cast<u32>(file.size());
    const std::vector<u8> channel = dsp_stream_channel(dsp_adpcm_encode(pcm, count, looping), rate);
    file.insert(file.end(), channel.begin(), channel.end());
    return at;
}

} // namespace

stream_offsets append_stream(std::vector<u8>& file, const std::vector<s16>& left,
                             const std::vector<s16>& right, u32 rate, bool looping) {
    const bool stereo = !right.empty();
    // The shorter channel sets the length for both, so neither is read past its end.
    u32 count = static_cast<u32>(stereo && right.size() < left.size() ? right.size() : left.size());
    // A looping stream of 130 samples keeps 112.
    if (looping) count -= count % kLoopSamples;
    stream_offsets out;
    out.samples = count;
    out.flags = (stereo ? 2u : 1u) << 1;
    out.offset1 = append_channel(file, left.data(), count, rate, looping);
    if (stereo) out.offset2 = append_channel(file, right.data(), count, rate, looping);
    return out;
}

} // namespace content
