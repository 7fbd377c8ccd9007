#pragma once
// Vertex decoding: command-stream and array vertices in any attribute format become the fixed
// float layout the generated programs read.
#include "platform/gx/GXCommandStream.h"

namespace gx {

// Decoded vertex layout, only the attributes present: position (3 f32), normal (3 f32), colour 0
// and 1 (4 u8 each), matrix index (f32), texture coordinates 0..7 (2 f32 each).
struct OutLayout {
    u32 stride = 0;
    s32 pos = -1, nrm = -1, clr[2] = {-1, -1}, pnmtx = -1, tex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

struct DecodePlan {
    u32 in_size = 0;
    OutLayout out;
    struct Step {
        u8 attr, kind, type, ncomp, keep;
        u8 clr_fmt;
        u8 op; // how the element becomes its output (a plain copy where the formats agree)
        f32 scale;
        u32 elem_size; // bytes of one element (direct data, or the array element)
        s32 out_offset;
    };
    Step steps[21];
    u32 nsteps = 0;
    bool valid = false;
};

const DecodePlan& decode_plan(u32 vtxfmt);

// Bit of an attribute in a decode mask.
constexpr u32 attr_bit(u32 attr) { return 1u << attr; }
constexpr u32 kAllAttrs = ~0u;

// Decodes `count` vertices into `out` (which must hold out.stride * count more bytes). Only the
// attributes in `attrs` are written; the others' output bytes are left as they are.
void decode_vertices(const DecodePlan& plan, const u8* in, u32 count, u8* out,
                     u32 attrs = kAllAttrs);

} // namespace gx
