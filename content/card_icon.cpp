// The emblem: a crimson medallion with a gold rim, a gold "V" blade across it and a small
// star-point above, transparent outside the rim. Drawn with 4 x 4 supersampling so the edges stay
// smooth at 32 pixels.
//
// The palette file: magic 0x0020AF30, image count, the offset of the image table (12); the table
// holds one row {image header offset, palette header offset (0: none)}; the image header at 20 is
// height, width (u16), format (5: RGB5A3), data offset (64), wrap s and t (0: clamp), min and mag
// filter (1: linear), LOD bias (f32), edge LOD, min and max LOD, unpacked (u8); zero to 64, then
// the texels. All big-endian.
#include "content/card_icon.h"

#include "platform/os/ByteCursor.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

struct rgba {
    float r, g, b, a;
};

// Distance from p to segment ab.
float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// The colour at a point of the 32 x 32 square (y down, centre 16, 16).
rgba emblem_at(float x, float y) {
    const float cx = x - 16.0f, cy = y - 16.0f;
    const float r = std::sqrt(cx * cx + cy * cy);
    if (r > 15.5f) return {0, 0, 0, 0};
    const rgba gold = {0.95f, 0.78f, 0.30f, 1.0f};
    const rgba dark_gold = {0.62f, 0.43f, 0.12f, 1.0f};
    if (r > 13.5f) return r > 14.8f ? dark_gold : gold; // rim with a darker outer edge
    // The V: two blades meeting low in the medallion, a bevel down their middle.
    const float left = segment_distance(x, y, 8.5f, 7.5f, 16.0f, 24.5f);
    const float right = segment_distance(x, y, 23.5f, 7.5f, 16.0f, 24.5f);
    const float blade = std::min(left, right);
    if (blade < 2.3f) return blade < 0.8f ? rgba{1.0f, 0.93f, 0.62f, 1.0f} : gold;
    // A four-pointed star above the V's fork.
    const float sx = std::fabs(x - 16.0f), sy = std::fabs(y - 9.5f);
    if (sx * sy < 0.9f && sx + sy < 4.0f) return gold;
    // The field: crimson, lighter towards the upper left.
    const float shade = std::clamp(0.85f - (cx + cy) * 0.018f - r * 0.012f, 0.45f, 1.0f);
    return {0.62f * shade, 0.06f * shade, 0.10f * shade, 1.0f};
}

} // namespace

std::vector<u8> card_icon_rgba() {
    constexpr u32 n = kCardIconSize, ss = 4;
    std::vector<u8> out(n * n * 4);
    for (u32 y = 0; y < n; ++y)
        for (u32 x = 0; x < n; ++x) {
            rgba sum = {0, 0, 0, 0};
            for (u32 sy = 0; sy < ss; ++sy)
                for (u32 sx = 0; sx < ss; ++sx) {
                    const rgba c = emblem_at(x + (sx + 0.5f) / ss, y + (sy + 0.5f) / ss);
                    sum.r += c.r * c.a, sum.g += c.g * c.a, sum.b += c.b * c.a, sum.a += c.a;
                }
            u8* p = &out[(y * n + x) * 4];
            const float a = sum.a / (ss * ss);
            p[0] = u8(std::lround(sum.a > 0 ? sum.r / sum.a * 255 : 0));
            p[1] = u8(std::lround(sum.a > 0 ? sum.g / sum.a * 255 : 0));
            p[2] = u8(std::lround(sum.a > 0 ? sum.b / sum.a * 255 : 0));
            p[3] = u8(std::lround(a * 255));
        }
    return out;
}

bytes write_tpl_rgb5a3(u32 w, u32 h, const std::vector<u8>& rgba) {
    const bytes texels = encode_rgb5a3_image(w, h, rgba);
    bytes out(kTplHeaderSize + texels.size(), 0);
    os::ByteWriter wr(out.data(), out.size());
    wr.be32(0x0020AF30);
    wr.be32(1);
    wr.be32(12);
    wr.be32(20); // image header
    wr.be32(0);  // no palette
    wr.be16(u16(h));
    wr.be16(u16(w));
    wr.be32(5);
    wr.be32(kTplHeaderSize);
    wr.be32(0);
    wr.be32(0);
    wr.be32(1);
    wr.be32(1);
    wr.bef32(0.0f);
    wr.u8(0);
    wr.u8(0);
    wr.u8(0);
    wr.u8(0);
    wr.seek(kTplHeaderSize);
    wr.bytes(texels.data(), texels.size());
    return out;
}

bytes card_icon_tpl() {
    return write_tpl_rgb5a3(kCardIconSize, kCardIconSize, card_icon_rgba());
}

} // namespace content
