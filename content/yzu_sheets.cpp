// The yzu effects' art in the game art:
// - 0x10070 meat chunks, 128: sixteen 32 x 32 cells, one lump of dark red meat marbled with fat,
//   tumbling through a full turn under a light from above;
// - 0x10071 skin and flesh, 128: sixteen 32 x 32 cells, a torn flap whose skin side and raw red
//   side show in turn as it rolls;
// - 0x10082 the sweat drop, 32: a clear, pale drop with a bright glint;
// - the ice effects' sparkles, frost patches, mists and shard sheets of fighters 11 (0x80CF0012
//   to 0x80CF0015) and 19 (0x80DE0012, 0x80DE0014), and the erupt test's grit (0x80B60006),
//   painted in content/ice_sheets.cpp.
#include "content/effect_sheets.h"
#include "content/ice_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

// A lump of radius about `radius` at the cell's middle, turned by `turn`: its edge is broken by
// noise along the angle, so every cell shows the same lump at another angle. Returns the dome
// height (0 outside, 1 at the top) and writes the lit shade (0 dark to 1 bright) and the point
// in the lump's own frame.
f32 lump(f32 x, f32 y, f32 radius, f32 turn, u32 seed, f32* shade, f32* u, f32* v) {
    const f32 dx = x - 16.0f, dy = y - 16.0f;
    const f32 c = std::cos(turn), s = std::sin(turn);
    *u = dx * c + dy * s;
    *v = -dx * s + dy * c;
    const f32 phi = std::atan2(*v, *u);
    // The edge: a wobbly outline from noise sampled round a circle of the lump's own frame.
    const f32 edge = radius * (0.72f + 0.38f * noise(8.0f + 6.0f * std::cos(phi), 8.0f + 6.0f * std::sin(phi), 3.0f, seed));
    const f32 d = std::hypot(*u, *v) / edge;
    if (d >= 1.0f) {
        *shade = 0.0f;
        return 0.0f;
    }
    const f32 h = std::sqrt(1.0f - d * d);
    // The light comes from above the screen: the dome's normal against it.
    const f32 ny = dy / edge;
    *shade = clamp01(0.35f + 0.65f * (h * 0.7f - ny * 0.55f));
    return h;
}

texture_desc meat_chunks() {
    return sheet("fx_gore_meat", 128, 32, 32, 16, [](u32 k, f32 x, f32 y) {
        const f32 turn = static_cast<f32>(k) * 2.0f * kPi / 16.0f;
        f32 shade, u, v;
        const f32 h = lump(x, y, 12.5f, turn, 211, &shade, &u, &v);
        if (h <= 0.0f) return rgba{0, 0, 0, 0};
        // Marbling: thin pale bands of fat through the meat, fixed to the lump.
        const f32 band = std::fabs(std::sin(u * 0.55f + 2.5f * noise(u + 20, v + 20, 6.0f, 17)));
        const f32 fat = smooth((0.18f - band) / 0.12f) * 0.8f;
        rgba c = mix({0.32f, 0.03f, 0.04f, 1}, {0.78f, 0.16f, 0.14f, 1}, shade);
        c = mix(c, {0.92f, 0.78f, 0.66f, 1}, fat * shade);
        // A wet glint near the top.
        const f32 glint = smooth((h - 0.82f) / 0.12f) * smooth((shade - 0.75f) / 0.2f);
        c = mix(c, {1.0f, 0.85f, 0.82f, 1}, 0.6f * glint);
        return rgba{c.r, c.g, c.b, smooth(h / 0.15f)};
    });
}

texture_desc skin_flesh() {
    return sheet("fx_gore_skin", 128, 32, 32, 16, [](u32 k, f32 x, f32 y) {
        const f32 turn = static_cast<f32>(k) * 2.0f * kPi / 16.0f;
        f32 shade, u, v;
        // A flatter, wider flap than the meat.
        const f32 h = lump(x, (y - 16.0f) * 1.35f + 16.0f, 13.5f, turn, 307, &shade, &u, &v);
        if (h <= 0.0f) return rgba{0, 0, 0, 0};
        // Rolling over: the skin side faces out for half the turn, the raw side for the other.
        const f32 side = 0.5f + 0.5f * std::cos(turn);
        const rgba skin = mix({0.55f, 0.36f, 0.28f, 1}, {0.93f, 0.72f, 0.6f, 1}, shade);
        const rgba raw = mix({0.38f, 0.04f, 0.05f, 1}, {0.85f, 0.2f, 0.18f, 1}, shade);
        rgba c = mix(raw, skin, smooth((side - 0.35f) / 0.3f));
        // Torn edges always show red.
        c = mix(c, raw, smooth((0.35f - h) / 0.25f));
        return rgba{c.r, c.g, c.b, smooth(h / 0.15f)};
    });
}

texture_desc sweat_drop() {
    return sheet("fx_sweat_drop", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        // A drop pointing up: round below, drawn out to a tip above.
        const f32 dx = x - 16.0f, dy = y - 18.0f;
        const f32 r = dy < 0.0f ? 9.0f * (1.0f + dy / 15.0f) : 9.0f;
        const f32 d = r > 0.5f ? std::hypot(dx / r, dy < 0.0f ? 0.0f : dy / 9.0f) : 2.0f;
        const f32 body = smooth((1.0f - d) / 0.2f) * (dy < -14.0f ? 0.0f : 1.0f);
        const f32 rim = smooth((d - 0.65f) / 0.3f);
        const f32 glint = smooth(1.0f - std::hypot(x - 13.0f, y - 15.0f) / 2.5f);
        const rgba c = mix({0.78f, 0.86f, 0.95f, 1}, {1.0f, 1.0f, 1.0f, 1}, std::max(glint, 0.3f * rim));
        return rgba{c.r, c.g, c.b, body * (0.45f + 0.35f * rim + 0.2f * glint)};
    });
}

} // namespace

std::vector<effect_sheet> with_yzu_sheets(const std::vector<effect_sheet>& others) {
    std::vector<effect_sheet> all = others;
    all.push_back({0x10070, meat_chunks()});
    all.push_back({0x10071, skin_flesh()});
    all.push_back({0x10082, sweat_drop()});
    for (effect_sheet& s : yzu_moves_sheets()) all.push_back(std::move(s));
    for (effect_sheet& s : weather_sheets()) all.push_back(std::move(s));
    // The ice effects' (content/ice_sheets.cpp) and the erupt test's.
    all.push_back({0x80B60006, eruption_sheet("fx_erupt_test", 131)});
    all.push_back({0x80CF0012, ice_sparkle("fx_zirvela_sparkle", 137)});
    all.push_back({0x80CF0013, frosted_patch("fx_zirvela_frost", 139)});
    all.push_back({0x80CF0014, frosty_mist("fx_zirvela_mist", 149)});
    all.push_back({0x80CF0015, ice_shard_sheet("fx_zirvela_shards", 151)});
    all.push_back({0x80DE0012, frosted_patch("fx_volkrash_frost", 157)});
    all.push_back({0x80DE0014, ice_shard_sheet("fx_volkrash_shards", 163)});
    std::sort(all.begin(), all.end(),
              [](const effect_sheet& a, const effect_sheet& b) { return a.art_id < b.art_id; });
    return all;
}

} // namespace content
