#pragma once
// Texel decoding: the console's tiled, big-endian texel formats into linear RGBA8 rows (top row
// first), done once when a texture is created.
#include "platform/os/OSTypes.h"

namespace gx {

struct TileShape {
    u32 width, height, bytes; // texels per tile and bytes per tile; 0 when unknown
};

TileShape tile_shape(u32 fmt);
bool is_ci_format(u32 fmt);

// Bytes of one level of w x h texels, whole tiles (65535 x 65535 RGBA8 is 16 GiB: 64 bits).
u64 tex_level_size(u32 fmt, u32 w, u32 h);

// Decodes one level. `src_size` bounds every read; a short buffer fails (returns false) without
// reading past it. Colour-index formats need the table (big-endian 16-bit entries); an index past
// the table's end gives transparent black.
bool decode_texture(u32 fmt, const u8* src, u32 src_size, u32 w, u32 h, const u8* tlut,
                    u32 tlut_fmt, u32 tlut_entries, u8* rgba);

// One table entry as RGBA8.
void decode_tlut_entry(u32 tlut_fmt, u16 v, u8 out[4]);

} // namespace gx
