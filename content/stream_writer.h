#pragma once
// The writer of the stream file "/sndsgc/CombinedADP.cmb": channel streams (the 96-byte header
// and the frames) appended at 32-byte boundaries. The offsets it reports go into a bank's stream
// records (content/bank_writer.h), whose flags carry the channel count in bits 1 to 3.
#include <vector>

#include "platform/os/OSTypes.h"

namespace content {

struct stream_offsets {
    u32 flags = 0; // the stream record's flags: the channel count << 1
    u32 offset1 = 0, offset2 = 0;
    u32 samples = 0; // per channel, after a looping stream's cut
};

// Appends a mono (`right` empty) or stereo stream at `rate` Hz. A looping stream is cut to a
// multiple of 56 samples (four frames: its data is then a multiple of 32 bytes with no silent
// padding inside the loop) and its first frame ignores the history, so the wrap has no click.
stream_offsets append_stream(std::vector<u8>& file, const std::vector<s16>& left,
                             const std::vector<s16>& right, u32 rate, bool looping);

} // namespace content
