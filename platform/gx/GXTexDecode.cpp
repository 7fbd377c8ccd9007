/*
 * Turns one level of tiled, big-endian texels into linear RGBA8. decode_texture checks the format
 * and the buffer size up front, then walks the tiles row by row and, within each, its texels,
 * handing CMPR tiles to cmpr_block and palette indices to decode_tlut_entry. tile_shape is the one
 * table of tile sizes that the size arithmetic and the walk share, so a new format needs an entry
 * there as well as a case in the decoder. Nothing is kept between calls.
 */
#include "platform/gx/GXTexDecode.h"

#include "platform/gx/GXEnum.h"

namespace gx {
namespace {

inline u16 be16(const u8* p) { return u16(p[0] << 8 | p[1]); }
// These widen a channel to 8 bits by repeating its top bits below, so that 0 stays 0 and the
// maximum reaches 255. For 5 bits, 31 gives 248 + 7 = 255 and 16 gives 128 + 4 = 132.
inline u8 x4(u32 v) { return u8(v << 4 | v); }
inline u8 x5(u32 v) { return u8(v << 3 | v >> 2); }
inline u8 x6(u32 v) { return u8(v << 2 | v >> 4); }
inline u8 x3(u32 v) { return u8(v << 5 | v << 2 | v >> 1); }

inline void rgb565(u16 v, u8* o) {
    o[0] = x5(v >> 11);
    o[1] = x6((v >> 5) & 63);
    o[2] = x5(v & 31);
    o[3] = 255;
}

// The top bit selects the layout: set means opaque with 5 bits per colour, clear means 3 bits of
// alpha and 4 per colour. 0x3F80 has alpha 3, which widens to 109, and colours 255, 136, 0.
inline void rgb5a3(u16 v, u8* o) {
    if (v & 0x8000) {
        o[0] = x5((v >> 10) & 31);
        o[1] = x5((v >> 5) & 31);
        o[2] = x5(v & 31);
        o[3] = 255;
    } else {
        o[0] = x4((v >> 8) & 15);
        o[1] = x4((v >> 4) & 15);
        o[2] = x4(v & 15);
        o[3] = x3((v >> 12) & 7);
    }
}

inline void ia8(u16 v, u8* o) {
    o[0] = o[1] = o[2] = u8(v & 0xFF);
    o[3] = u8(v >> 8);
}

// CMPR's intermediate colours: the hardware blends by 3/8 and 5/8, not by thirds.
inline u8 blend38(u32 near, u32 far) { return u8((near * 5 + far * 3) >> 3); }

// Decodes 8 bytes into 4 x 4 texels: two RGB565 colours, then one byte per row. x0 and y0 are the
// block's place in the whole picture.
void cmpr_block(const u8* b, u8* rgba, u32 w, u32 h, u32 x0, u32 y0) {
    const u16 c0 = be16(b), c1 = be16(b + 2);
    u8 pal[4][4];
    rgb565(c0, pal[0]);
    rgb565(c1, pal[1]);
    // The raw 16-bit values are compared, not the widened colours; their order is what selects
    // between four opaque colours and three plus transparent.
    if (c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            pal[2][i] = blend38(pal[0][i], pal[1][i]);
            pal[3][i] = blend38(pal[1][i], pal[0][i]);
        }
        pal[2][3] = pal[3][3] = 255;
    } else {
        // Three colours: the fourth entry is the mean again, transparent.
        for (int i = 0; i < 3; ++i) pal[2][i] = pal[3][i] = u8((pal[0][i] + pal[1][i]) / 2);
        pal[2][3] = 255;
        pal[3][3] = 0;
    }
    for (u32 y = 0; y < 4; ++y) {
        const u8 row = b[4 + y];
        for (u32 x = 0; x < 4; ++x) {
            const u32 px = x0 + x, py = y0 + y;
            if (px >= w || py >= h) continue;
            // The leftmost texel is in the top two bits: a row byte of 0x1B picks entries 0, 1, 2,
            // 3 from left to right.
            const u8* c = pal[(row >> (6 - 2 * x)) & 3];
            u8* o = rgba + (py * w + px) * 4;
            o[0] = c[0]; o[1] = c[1]; o[2] = c[2]; o[3] = c[3];
        }
    }
}

} // namespace

TileShape tile_shape(u32 fmt) {
    switch (fmt) {
    case GX_TF_I4: case GX_TF_C4: case GX_TF_CMPR: return {8, 8, 32};
    case GX_TF_I8: case GX_TF_IA4: case GX_TF_C8: return {8, 4, 32};
    case GX_TF_IA8: case GX_TF_RGB565: case GX_TF_RGB5A3: case GX_TF_C14X2: return {4, 4, 32};
    case GX_TF_RGBA8: return {4, 4, 64};
    // Zero bytes is the sign of an unknown format. Callers must test it before dividing by the
    // width or height, which are zero too.
    default: return {0, 0, 0};
    }
}

bool is_ci_format(u32 fmt) { return fmt == GX_TF_C4 || fmt == GX_TF_C8 || fmt == GX_TF_C14X2; }

u64 tex_level_size(u32 fmt, u32 w, u32 h) {
    const TileShape t = tile_shape(fmt);
    if (!t.bytes) return 0;
    // Partly filled tiles count whole: 10 x 10 in GX_TF_I8 takes 2 x 3 tiles of 32 bytes, 192 in
    // all. The cast comes first so that the products are made in 64 bits.
    return u64((w + t.width - 1) / t.width) * ((h + t.height - 1) / t.height) * t.bytes;
}

void decode_tlut_entry(u32 tlut_fmt, u16 v, u8 out[4]) {
    switch (tlut_fmt) {
    case GX_TL_IA8: ia8(v, out); break;
    case GX_TL_RGB565: rgb565(v, out); break;
    default: rgb5a3(v, out); break;
    }
}

bool decode_texture(u32 fmt, const u8* src, u32 src_size, u32 w, u32 h, const u8* tlut,
                    u32 tlut_fmt, u32 tlut_entries, u8* rgba) {
    const TileShape t = tile_shape(fmt);
    if (!t.bytes || !src || !w || !h) return false;
    // This single check covers all later reads of src, since the loops stay within the whole tiles
    // counted here. rgba has no such check and must have room for w * h * 4 bytes.
    if (tex_level_size(fmt, w, h) > src_size) return false;
    // Without a table no index is in range, so put_index writes transparent black and never reads
    // through the null pointer.
    if (is_ci_format(fmt) && !tlut) tlut_entries = 0;
    const u32 tiles_x = (w + t.width - 1) / t.width;
    const u32 tiles_y = (h + t.height - 1) / t.height;

    auto put_index = [&](u8* o, u32 idx) {
        if (idx < tlut_entries) {
            decode_tlut_entry(tlut_fmt, be16(tlut + idx * 2), o);
        } else {
            o[0] = o[1] = o[2] = o[3] = 0;
        }
    };

    for (u32 ty = 0; ty < tiles_y; ++ty) {
        for (u32 tx = 0; tx < tiles_x; ++tx) {
            const u8* tile = src + (ty * tiles_x + tx) * t.bytes;
            if (fmt == GX_TF_CMPR) {
                // An 8 x 8 tile holds four blocks of 8 bytes: top left, top right, bottom left,
                // bottom right. Block 3 therefore starts 4 texels right and 4 down.
                for (u32 sb = 0; sb < 4; ++sb)
                    cmpr_block(tile + sb * 8, rgba, w, h, tx * 8 + (sb & 1) * 4,
                               ty * 8 + (sb >> 1) * 4);
                continue;
            }
            for (u32 y = 0; y < t.height; ++y) {
                for (u32 x = 0; x < t.width; ++x) {
                    const u32 px = tx * t.width + x, py = ty * t.height + y;
                    // Tiles at the right and bottom edges may reach past the picture; those texels
                    // are padding and have no place in rgba.
                    if (px >= w || py >= h) continue;
                    const u32 i = y * t.width + x; // texel within the tile
                    u8* o = rgba + (py * w + px) * 4;
                    switch (fmt) {
                    case GX_TF_I4: {
                        const u8 b = tile[i / 2];
                        // The high half of the byte is the left texel. Intensity goes into alpha
                        // as well, as it does for GX_TF_I8.
                        o[0] = o[1] = o[2] = o[3] = x4((i & 1) ? (b & 15) : (b >> 4));
                        break;
                    }
                    case GX_TF_I8: o[0] = o[1] = o[2] = o[3] = tile[i]; break;
                    case GX_TF_IA4:
                        o[0] = o[1] = o[2] = x4(tile[i] & 15);
                        o[3] = x4(tile[i] >> 4);
                        break;
                    case GX_TF_IA8: ia8(be16(tile + i * 2), o); break;
                    case GX_TF_RGB565: rgb565(be16(tile + i * 2), o); break;
                    case GX_TF_RGB5A3: rgb5a3(be16(tile + i * 2), o); break;
                    case GX_TF_RGBA8:
                        // The tile is split in two halves of 32 bytes, alpha and red pairs first,
                        // green and blue pairs after. Texel 5 is at bytes 10, 11, 42 and 43.
                        o[3] = tile[i * 2];
                        o[0] = tile[i * 2 + 1];
                        o[1] = tile[32 + i * 2];
                        o[2] = tile[32 + i * 2 + 1];
                        break;
                    case GX_TF_C4: {
                        const u8 b = tile[i / 2];
                        put_index(o, (i & 1) ? (b & 15) : (b >> 4));
                        break;
                    }
                    case GX_TF_C8: put_index(o, tile[i]); break;
                    // Only the low 14 bits are the index; the top two are ignored.
                    case GX_TF_C14X2: put_index(o, be16(tile + i * 2) & 0x3FFF); break;
                    default: return false;
                    }
                }
            }
        }
    }
    return true;
}

} // namespace gx
