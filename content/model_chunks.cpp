/*
 * Builds the bodies of the skin and hierarchy plug-in chunks as flat little-endian bytes, each
 * opening with the kit's plug-in version. They carry no chunk header: model_writer.cpp wraps them
 * when it attaches them to a geometry or a frame.
 */
#include "content/model_chunks.h"

#include "platform/kit3d/StreamFormat.h"

#include <bit>

namespace content {

namespace {

constexpr u32 kKitPluginVersion = rwKITPLUGINSTREAMVERSION;

void le32(bytes& b, u32 v) {
    for (int s = 0; s <= 24; s += 8)
        b.push_back(static_cast<u8>(v >> s));
}
void lef32(bytes& b, f32 v) {
    le32(b, std::bit_cast<u32>(v));
}

} // namespace

bytes skin_chunk_body(const model_geometry& g) {
    const model_skin& s = g.skin;
    bytes b;
    le32(b, kKitPluginVersion);
    le32(b, static_cast<u32>(s.skin_to_bone.size()));
    le32(b, static_cast<u32>(g.positions.size()));
    le32(b, 0); // no used-bone map: matrix n belongs to node n
    for (const auto& m : s.skin_to_bone) {
        // right, up, at, pos of the row-major 4x4 (the fourth column is the kit's flags/pad).
        for (int row = 0; row < 4; ++row)
            for (int c = 0; c < 3; ++c)
                lef32(b, m[row * 4 + c]);
        le32(b, 0);
    }
    // A vertex past the end of both lists gets index 0 in its four slots and weights 1, 0, 0, 0,
    // so it follows node 0 rigidly.
    for (std::size_t v = 0; v < g.positions.size(); ++v) {
        const std::array<u8, 4> i = v < s.indices.size() ? s.indices[v] : std::array<u8, 4>{};
        le32(b, u32(i[0]) | u32(i[1]) << 8 | u32(i[2]) << 16 | u32(i[3]) << 24);
    }
    for (std::size_t v = 0; v < g.positions.size(); ++v) {
        const std::array<f32, 4> w =
            v < s.weights.size() ? s.weights[v] : std::array<f32, 4>{1, 0, 0, 0};
        for (f32 x : w)
            lef32(b, x);
    }
    return b;
}

bytes hanim_chunk_body(const model_frame& f) {
    bytes b;
    le32(b, kKitPluginVersion);
    le32(b, static_cast<u32>(f.node_id));
    le32(b, static_cast<u32>(f.nodes.size()));
    // A frame without a node table stops after its id and a count of 0, 12 bytes in all; the
    // flags, key-frame size and nodes follow only for the frame that owns the table.
    if (!f.nodes.empty()) {
        le32(b, f.hierarchy_flags);
        le32(b, 36); // the kit's standard key frame
        for (std::size_t n = 0; n < f.nodes.size(); ++n) {
            le32(b, static_cast<u32>(f.nodes[n].id));
            le32(b, static_cast<u32>(n));
            le32(b, static_cast<u32>(f.nodes[n].flags));
        }
    }
    return b;
}

} // namespace content
