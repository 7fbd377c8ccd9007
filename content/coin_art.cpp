// The coins: a round face with a raised rim and an embossed eight-pointed star, lit from the
// upper left, in each kind's metal or stone; the award panel is a dark lacquered plate with a
// gilded rim, so that the amount, the coin and the texts stand out on it.
#include "content/coin_art.h"

#include "content/disc_builder.h"
#include "content/menu_picture.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

struct coin_look {
    colour base, light;
    f32 gloss; // how sharply the highlight falls off
};
// By coin kind.
const coin_look kLooks[6] = {
    {{0.62f, 0.64f, 0.68f}, {0.96f, 0.97f, 1.00f}, 18.0f}, // platinum
    {{0.10f, 0.09f, 0.09f}, {0.55f, 0.52f, 0.50f}, 30.0f}, // onyx
    {{0.08f, 0.16f, 0.52f}, {0.55f, 0.70f, 1.00f}, 26.0f}, // sapphire
    {{0.07f, 0.36f, 0.15f}, {0.55f, 0.90f, 0.55f}, 14.0f}, // jade
    {{0.50f, 0.03f, 0.06f}, {1.00f, 0.45f, 0.45f}, 26.0f}, // ruby
    {{0.72f, 0.48f, 0.10f}, {1.00f, 0.90f, 0.55f}, 16.0f}, // gold
};

// The face's height field at (u, v) in -1..1: the rim, a sunken field and a raised star.
f32 relief(f32 u, f32 v) {
    const f32 r = std::hypot(u, v);
    if (r > 1.0f) return -1.0f;
    if (r > 0.86f) return 0.6f + 0.4f * std::cos((r - 0.93f) / 0.07f * 1.5707964f);
    const f32 a = std::atan2(v, u);
    const f32 star = 0.55f * (0.62f + 0.38f * std::cos(8.0f * a)); // the star's edge radius
    const f32 ring = std::fabs(r - 0.74f) < 0.025f ? 0.25f : 0.0f;
    return r < star ? 0.5f - 0.4f * r / star : ring;
}

picture coin_picture(s32 kind, u32 size) {
    const coin_look& k = kLooks[std::clamp(kind, 0, 5)];
    picture p(size, size);
    const f32 half = f32(size) / 2.0f;
    const f32 e = 1.5f / half;
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            const f32 u = (f32(x) + 0.5f - half) / (half - 1.0f);
            const f32 v = (f32(y) + 0.5f - half) / (half - 1.0f);
            const f32 h = relief(u, v);
            if (h < 0.0f) continue;
            // The normal from the height field, the light from the upper left (rows top first).
            const f32 dx = (relief(u + e, v) - relief(u - e, v)) / (2 * e);
            const f32 dy = (relief(u, v + e) - relief(u, v - e)) / (2 * e);
            f32 nx = -dx * 0.12f, ny = -dy * 0.12f, nz = 1.0f;
            const f32 n = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= n, ny /= n, nz /= n;
            const f32 lx = -0.5f, ly = -0.6f, lz = 0.62f;
            const f32 diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            const f32 shine = std::pow(std::max(0.0f, nz * 0.8f + (nx * lx + ny * ly) * 0.6f), k.gloss);
            const f32 shade = 0.35f + 0.75f * diffuse + 0.25f * h;
            colour c{std::min(1.0f, k.base.r * shade + k.light.r * shine),
                     std::min(1.0f, k.base.g * shade + k.light.g * shine),
                     std::min(1.0f, k.base.b * shade + k.light.b * shine)};
            const f32 r = std::hypot(u, v);
            p.put(s32(x), s32(y), c, std::clamp((1.0f - r) * half, 0.0f, 1.0f));
        }
    return p;
}

// The award panel: 256 by 256 texels, the coin standing in its top part.
picture award_panel() {
    picture p(256, 256);
    p.slab(6, 40, 250, 250, 18, {0.10f, 0.07f, 0.10f}, {0.02f, 0.015f, 0.03f}, 0.86f);
    for (s32 i = 0; i < 2; ++i) {
        const f32 inset = 10.0f + 5.0f * f32(i);
        for (s32 x = s32(inset) + 14; x < 256 - s32(inset) - 14; ++x) {
            p.put(x, s32(44 + inset - 10), kGold, 0.7f - 0.3f * f32(i));
            p.put(x, s32(246 - inset + 10), kGold, 0.7f - 0.3f * f32(i));
        }
        for (s32 y = s32(44 + inset) + 4; y < s32(246 - inset) - 4; ++y) {
            p.put(s32(inset - 4), y, kGold, 0.7f - 0.3f * f32(i));
            p.put(s32(259 - inset), y, kGold, 0.7f - 0.3f * f32(i));
        }
    }
    p.glow(128, 40, 70, kEmber, 0.25f); // behind the coin
    p.glow(128, 150, 120, {0.3f, 0.2f, 0.45f}, 0.15f);
    return p;
}

// The ladder's emblem: a gilded shield with a ladder of three rungs.
picture ladder_emblem() {
    picture p(64, 64);
    for (s32 y = 4; y < 60; ++y) {
        const f32 t = f32(y - 4) / 56.0f;
        const f32 half = t < 0.6f ? 26.0f : 26.0f * (1.0f - (t - 0.6f) / 0.4f);
        for (s32 x = s32(32 - half); x < s32(32 + half); ++x)
            p.put(x, y, {0.55f - 0.3f * t, 0.16f, 0.12f}, 1.0f);
    }
    for (s32 y = 10; y < 50; ++y) {
        p.put(22, y, kGold, 1.0f), p.put(23, y, kGold, 1.0f);
        p.put(40, y, kGold, 1.0f), p.put(41, y, kGold, 1.0f);
    }
    for (s32 r : {16, 28, 40})
        for (s32 x = 22; x < 42; ++x) p.put(x, r, kGold, 1.0f), p.put(x, r + 1, kGold, 0.8f);
    return p;
}

// The plate under the ladder's coin and amount: a dark bar with a gilded edge.
picture award_plate() {
    picture p(128, 64);
    p.slab(0, 12, 128, 52, 10, {0.12f, 0.10f, 0.16f}, {0.04f, 0.03f, 0.06f}, 0.85f);
    for (s32 x = 8; x < 120; ++x) p.put(x, 12, kGold, 0.8f), p.put(x, 51, kGold, 0.6f);
    return p;
}

// Award-section entry of each coin kind, and the game art's coin row of each kind.
constexpr u32 kAwardEntry[6] = {5, 2, 1, 3, 6, 4};
constexpr u32 kGameArtRow[6] = {26, 25, 28, 24, 27, 23};

} // namespace

texture_desc coin_texture(s32 kind, u32 size, const std::string& name) {
    return coin_picture(kind, size).texture(name, size, size);
}

bool ladder_coin_art(u32 row, texture_desc* out) {
    if (row == 21) {
        *out = ladder_emblem().texture("ladder_emblem", 64, 64);
        return true;
    }
    if (row == 22) {
        *out = award_plate().texture("ladder_award_plate", 128, 64);
        return true;
    }
    for (s32 k = 0; k < 6; ++k)
        if (kGameArtRow[k] == row) {
            *out = coin_texture(k, 32, "ladder_coin_" + std::to_string(k));
            return true;
        }
    return false;
}

bytes coin_award_section(const manifest_member& m) {
    std::vector<section_entry> e;
    e.push_back(texture_entry(award_panel().texture("dukral_panel", 256, 256)));
    for (u32 entry = 1; entry <= 6; ++entry)
        for (s32 k = 0; k < 6; ++k)
            if (kAwardEntry[k] == entry) e.push_back(texture_entry(coin_texture(k, 64, "dukral_coin_" + std::to_string(k))));
    return write_section(m.recipe.section_id, e);
}

} // namespace content
