#include "content/shatter_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

using namespace paint;

texture_desc ice_shard_sheet() {
    return sheet("fx_ice_shard", 128, 32, 42, 12, [](u32 k, f32 px, f32 py) {
        const f32 turn = 2.0f * kPi * static_cast<f32>(k) / 12.0f;
        const f32 roll = std::cos(turn * 2.0f); // it rolls twice while turning once
        const f32 squash = std::max(std::fabs(roll), 0.35f);
        const f32 ca = std::cos(turn), sa = std::sin(turn);
        const f32 u = px - 16.0f, v = py - 21.0f;
        // Back into the shard's plane: a long splinter, pointed at both ends, wider below.
        const f32 x = (u * ca + v * sa) / squash, y = -u * sa + v * ca;
        const f32 half_len = 13.5f;
        if (std::fabs(y) >= half_len) return rgba{0, 0, 0, 0};
        const f32 t = (y + half_len) / (2.0f * half_len); // 0 top to 1 bottom
        const f32 width = 6.5f * std::sin(kPi * std::pow(t, 0.8f)) + 0.4f;
        const f32 edge = width - std::fabs(x);
        if (edge <= 0.0f) return rgba{0, 0, 0, 0};
        // Two facets meeting at the ridge: one faces the light, the other away.
        const bool lit_side = (x < 0.0f) == (roll >= 0.0f);
        const f32 facet = lit_side ? 1.0f : 0.62f;
        const f32 frost = noise(x * 2.0f + 50.0f, y * 2.0f, 5.0f, 7);
        const rgba deep = {0.55f, 0.75f, 0.95f, 1}, pale = {0.88f, 0.96f, 1.0f, 1};
        rgba c = mix(deep, pale, 0.5f * facet + 0.4f * frost);
        const f32 rim = smooth(1.0f - edge / 1.4f); // the edges catch the light
        c = mix(c, {1, 1, 1, 1}, 0.8f * rim);
        f32 a = (0.45f + 0.3f * facet + 0.25f * rim) * smooth(edge / 0.8f);
        // A glint on cells 2, 6 and 10 where the edge turns to the light.
        if (k % 4 == 2) {
            const f32 gx = u - 3.0f, gy = v + 6.0f;
            const f32 star = std::max(smooth(1.0f - std::fabs(gx) / 1.2f) * smooth(1.0f - std::fabs(gy) / 7.0f),
                                      smooth(1.0f - std::fabs(gy) / 1.2f) * smooth(1.0f - std::fabs(gx) / 7.0f));
            c = mix(c, {1, 1, 1, 1}, star);
            a = std::max(a, star);
        }
        return rgba{c.r, c.g, c.b, clamp01(a)};
    });
}

texture_desc charred_lump_sheet() {
    return sheet("fx_charred_lump", 64, 16, 16, 16, [](u32 k, f32 px, f32 py) {
        const f32 turn = 2.0f * kPi * static_cast<f32>(k) / 16.0f;
        const f32 ca = std::cos(turn), sa = std::sin(turn);
        const f32 u = px - 8.0f, v = py - 8.0f;
        const f32 x = u * ca + v * sa, y = -u * sa + v * ca;
        // A lumpy outline that turns with the lump.
        const f32 bump = noise(std::atan2(y, x) * 3.0f + 20.0f, 4.0f, 1.5f, 19);
        const f32 r = std::hypot(x / 1.15f, y) / (5.0f + 1.8f * bump);
        if (r >= 1.0f) return rgba{0, 0, 0, 0};
        const f32 crust = noise(x * 1.5f + 9.0f, y * 1.5f + 3.0f, 2.5f, 23);
        const f32 crack = smooth(1.0f - std::fabs(crust - 0.5f) / 0.07f);
        const f32 lit = clamp01(0.55f - 0.09f * v); // light from above
        rgba c = mix({0.05f, 0.035f, 0.03f, 1}, {0.24f, 0.16f, 0.11f, 1}, lit * (0.5f + 0.5f * crust));
        const f32 heat = crack * (0.6f + 0.4f * std::sin(turn * 3.0f + crust * 6.0f));
        c = mix(c, {0.95f, 0.35f, 0.07f, 1}, heat);
        return rgba{c.r, c.g, c.b, smooth((1.0f - r) / 0.12f)};
    });
}

} // namespace content
