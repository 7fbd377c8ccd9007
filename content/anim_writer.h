#pragma once
// The writer of animation records (layout: rig/anim_record.h). Keys are given in units and
// quantised the way the game's decoders read them back.
#include "content/section_writer.h"
#include "rig/anim_record.h"

#include <array>
#include <string>
#include <vector>

namespace content {

struct anim_key_desc {
    u16 frame = 0;
    std::array<f32, 4>
        v{};        // position x, y, z (kinds 1, 7: offset on bone B) or rotation x, y, z, w
    f32 yaw = 0.0f; // kind 2
    u16 word = 0;   // kinds 5 and 6: pose or bone; kind 7: bone A
    u32 bone_b = 0; // kind 7
    std::array<f32, 3> offset_a{}; // kind 7
};

struct anim_channel_desc {
    u32 kind = QXA_KIND_ROTATION12;
    u32 bone = 0;
    u32 slot = 0;
    std::vector<anim_key_desc> keys;
};

struct anim_desc {
    u32 index = 0;    // stored in bytes 0-3, big-endian
    std::string name; // stored from byte 4, at most 19 bytes, NUL-padded
    u32 frame_count = 1;
    std::array<f32, 3> total_movement{};
    std::vector<anim_channel_desc> channels;
};

bytes write_anim_record(const anim_desc& a);

} // namespace content
