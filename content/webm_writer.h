#pragma once
// Writes a movie as a WebM file the movie kit plays (platform/moviekit/MovieFile.h) and any
// ordinary player opens: the EBML header, then one segment of known size holding Info
// (timecode scale 1 ms, the duration), Tracks (track 1 VP9 pictures, track 2 Opus sound when
// there is sound), the Cues (one per cluster, before the clusters) and the clusters. A cluster
// starts at every key picture; blocks are SimpleBlocks in time order, the picture first at
// equal times.
#include <string>
#include <vector>

#include "platform/os/OSTypes.h"

namespace content {

struct webm_packet {
    bool video = true;
    bool key = false;
    s64 time_ms = 0;
    std::vector<u8> data;
};

struct webm_movie {
    u32 width = 0, height = 0;
    u32 fps = 30;
    double duration_ms = 0;
    std::vector<u8> opus_head; // empty: no sound track
    u64 codec_delay_ns = 0;
    std::vector<webm_packet> packets; // each track's packets in time order
};

std::vector<u8> write_webm(const webm_movie& movie);

} // namespace content
