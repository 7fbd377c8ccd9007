/*
 * Packs linear RGBA8 rows into tiled texels. It walks the destination tile by tile and fetches the
 * source pixel for each texel, so output is written in tile order whatever the source stride.
 */
#include "platform/kit3d/TexelCodec.h"

#include "platform/gx/GXEnum.h"
#include "platform/gx/GXTexDecode.h"

#include <cstring>

namespace kit {

bool encode_texels(u32 fmt, const u8* rgba, u32 stride, u32 w, u32 h, u8* dst, u32 dstSize) {
    const gx::TileShape t = gx::tile_shape(fmt);
    if (!t.bytes || gx::tex_level_size(fmt, w, h) > dstSize) return false;
    if (fmt != GX_TF_RGBA8 && fmt != GX_TF_RGB565 && fmt != GX_TF_RGB5A3 && fmt != GX_TF_I8 &&
        fmt != GX_TF_C8 && fmt != GX_TF_C4)
        return false;
    // Partial tiles round up: a width of 10 with 4-wide tiles gives 3 tiles.
    const u32 tx = (w + t.width - 1) / t.width, ty = (h + t.height - 1) / t.height;
    // The C4 case ORs two texels into one byte and needs it zero first; texels beyond the image
    // edge also stay zero.
    std::memset(dst, 0, size_t(tx) * ty * t.bytes);
    for (u32 by = 0; by < ty; ++by)
        for (u32 bx = 0; bx < tx; ++bx) {
            u8* tile = dst + (by * tx + bx) * t.bytes;
            for (u32 y = 0; y < t.height; ++y)
                for (u32 x = 0; x < t.width; ++x) {
                    const u32 px = bx * t.width + x, py = by * t.height + y;
                    if (px >= w || py >= h) continue;
                    const u8* p = rgba + size_t(py) * stride + size_t(px) * 4;
                    const u32 i = y * t.width + x;
                    switch (fmt) {
                    // Alpha and red pairs fill the first 32 bytes, green and blue the next 32:
                    // texel 5 goes to bytes 10, 11, 42 and 43.
                    case GX_TF_RGBA8:
                        tile[i * 2] = p[3];
                        tile[i * 2 + 1] = p[0];
                        tile[32 + i * 2] = p[1];
                        tile[32 + i * 2 + 1] = p[2];
                        break;
                    case GX_TF_RGB565: {
                        // Red 255, green 128, blue 0 gives 0xFC00, stored high byte first.
                        const u16 v = u16(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
                        tile[i * 2] = u8(v >> 8);
                        tile[i * 2 + 1] = u8(v);
                        break;
                    }
                    case GX_TF_RGB5A3: {
                        u16 v;
                        // From 0xE0 up, alpha would round to 7 of 7, so the opaque form with bit
                        // 15 set keeps 5 bits per colour. Lower alphas keep 3 bits and leave 4 per
                        // colour: 0x80 becomes 4.
                        if (p[3] >= 0xE0)
                            v = u16(0x8000 | ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
                        else
                            v = u16(((p[3] >> 5) << 12) | ((p[0] >> 4) << 8) | ((p[1] >> 4) << 4) | (p[2] >> 4));
                        tile[i * 2] = u8(v >> 8);
                        tile[i * 2 + 1] = u8(v);
                        break;
                    }
                    case GX_TF_I8:
                        // The weights add up to 256, so white stays 255 and the sum cannot
                        // overflow the byte.
                        tile[i] = u8((u32(p[0]) * 77 + u32(p[1]) * 150 + u32(p[2]) * 29) >> 8);
                        break;
                    case GX_TF_C8:
                        tile[i] = p[0];
                        break;
                    case GX_TF_C4:
                        // The even texel takes the high half of the byte.
                        tile[i / 2] |= u8((i & 1) ? (p[0] & 15) : (p[0] & 15) << 4);
                        break;
                    }
                }
        }
    return true;
}

} // namespace kit
