#pragma once
// Encodes a movie's pictures (VP9, libvpx) and sound (Opus, libopus) into a WebM file. One
// thread per encoder, so the same input gives the same bytes on every run.
#include <functional>
#include <string>
#include <vector>

#include "platform/os/OSTypes.h"

namespace content {

struct movie_source {
    u32 width = 0, height = 0, fps = 30, pictures = 0;
    // Fills picture n as planar YUV 4:2:0 (Y, then Cb, then Cr; BT.601 video range).
    std::function<void(u32 n, u8* yuv)> picture;
    std::vector<s16> sound; // interleaved left, right at 48 kHz; empty: no sound track
};

struct movie_settings {
    u32 cq_level = 20;     // VP9 constant quality (lower: better)
    u32 cpu_used = 8;      // VP9 speed
    u32 key_interval = 30; // pictures between key pictures (one cluster each)
    u32 opus_bitrate = 160000;
};

// The WebM file, or empty with the reason in *error.
std::vector<u8> encode_movie(const movie_source& source, const movie_settings& settings,
                             std::string* error);

} // namespace content
