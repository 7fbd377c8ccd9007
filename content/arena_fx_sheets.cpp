// The arena ambient effects' art:
// - 0xFE000C and 0xFE000D the drum arena's two crowds, 256: eight 64 x 128 cells each of a
//   cheering figure who throws up his arms and jumps, one crowd in warm robes and bare heads,
//   the other in blue and green with hoods;
// - 0x12A0004 the sea's spray, 128: six 42 x 64 cells of a white-crested plume that rises,
//   spreads and falls apart into droplets;
// - 0x1030005 the portal's debris, 64: sixteen 16 x 16 cells of a violet-grey rock chunk
//   tumbling through a full turn;
// - 0x1020004 a burning rock, 128: twelve 32 x 42 cells of a dark rock with glowing cracks under
//   flickering flames;
// - 0x1020005 a fire burst, 128: twelve 32 x 42 cells of a fireball that swells, turns from
//   white-yellow to red and thins into smoke;
// - 0x1020006 lava drops, 64: twelve 16 x 16 cells of a molten drop cooling from yellow to a
//   dark red crust.
#include "content/arena_fx_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

f32 ellipse(f32 x, f32 y, f32 cx, f32 cy, f32 rx, f32 ry) {
    return smooth((1.0f - std::hypot((x - cx) / rx, (y - cy) / ry)) * std::min(rx, ry) * 0.8f);
}

// Distance from a point to a segment.
f32 to_segment(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by) {
    const f32 dx = bx - ax, dy = by - ay;
    const f32 t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct outfit {
    rgba robe, trim, skin, hair;
    bool hood;
};

// A figure in a 64 x 128 cell: the cheer goes arms up and a hop at frames 2 to 4, arms down
// again by frame 7.
texture_desc crowd(const char* name, const outfit& o, u32 seed) {
    return sheet(name, 256, 64, 128, 8, [o, seed](u32 k, f32 x, f32 y) {
        const f32 phase = std::sin(kPi * static_cast<f32>(k) / 8.0f);
        const f32 hop = 6.0f * phase * phase;
        const f32 cx = 32.0f + 1.5f * std::sin(kPi * static_cast<f32>(k) / 4.0f);
        const f32 base = 124.0f - hop;
        const f32 hip = base - 40.0f, neck = base - 82.0f;
        const f32 head_y = neck - 10.0f;
        // Legs, robe, arms and head; later ones lie in front.
        f32 alpha = 0.0f;
        rgba c = o.robe;
        const auto cover = [&](f32 a, const rgba& col) {
            if (a <= 0.0f) return;
            c = mix(c, col, a);
            alpha = std::max(alpha, a);
        };
        for (f32 s : {-1.0f, 1.0f}) {
            const f32 d = to_segment(x, y, cx + 5.0f * s, hip, cx + 8.0f * s + 2.0f * phase * s, base);
            cover(smooth(4.5f - d), mix(o.trim, {0.1f, 0.08f, 0.07f, 1}, 0.5f));
        }
        // The robe widens from shoulders to knees, creased by noise.
        if (y > neck + 2.0f && y < hip + 18.0f) {
            const f32 t = (y - neck) / (hip + 18.0f - neck);
            const f32 half = 9.0f + 8.0f * t;
            const f32 crease = noise(x * 2.0f, y * 0.5f, 5.0f, seed);
            rgba robe = mix(o.robe, {o.robe.r * 0.6f, o.robe.g * 0.6f, o.robe.b * 0.6f, 1}, crease);
            if (std::fabs(y - (hip - 2.0f)) < 2.5f) robe = o.trim; // the belt
            cover(smooth(half - std::fabs(x - cx)), robe);
        }
        // Arms: from hanging (frame 0) to raised high and waving (frames 2 to 5).
        for (f32 s : {-1.0f, 1.0f}) {
            const f32 lift = std::clamp(1.6f * phase, 0.0f, 1.0f);
            const f32 ang = (0.15f + 2.6f * lift) * s;
            const f32 sx = cx + 10.0f * s, sy = neck + 5.0f;
            const f32 ex = sx + 16.0f * std::sin(ang), ey = sy + 16.0f * std::cos(ang);
            const f32 wave = lift * 0.5f * std::sin(static_cast<f32>(k) * 1.7f + s);
            const f32 hx = ex + 14.0f * std::sin(ang + wave), hy = ey + 14.0f * std::cos(ang + wave);
            const f32 d = std::min(to_segment(x, y, sx, sy, ex, ey), to_segment(x, y, ex, ey, hx, hy));
            cover(smooth(3.8f - d), o.robe);
            cover(smooth(3.5f - std::hypot(x - hx, y - hy)), o.skin);
        }
        // The head, lit from the upper left; an open mouth while cheering.
        const f32 head = smooth(9.0f - std::hypot(x - cx, (y - head_y) * 0.9f));
        const f32 light = clamp01(0.75f + 0.04f * ((cx - x) + (head_y - y)));
        rgba skin = {o.skin.r * light, o.skin.g * light, o.skin.b * light, 1};
        if (phase > 0.4f && std::hypot(x - cx, (y - head_y - 4.0f) * 1.4f) < 2.4f * phase)
            skin = {0.25f, 0.08f, 0.06f, 1};
        if (std::fabs(y - head_y + 1.0f) < 1.2f && std::fabs(std::fabs(x - cx) - 3.5f) < 1.2f)
            skin = {0.1f, 0.08f, 0.06f, 1}; // eyes
        cover(head, skin);
        if (o.hood) {
            const f32 hood = smooth(12.0f - std::hypot(x - cx, (y - head_y + 1.0f) * 0.85f)) *
                             (1.0f - smooth(8.0f - std::hypot(x - cx, (y - head_y - 2.0f) * 0.9f)));
            cover(hood, o.trim);
        } else if (y < head_y - 3.0f) {
            cover(head * smooth(4.0f - std::fabs(y - head_y + 7.0f)), o.hair);
        }
        return rgba{c.r, c.g, c.b, alpha};
    });
}

texture_desc spray() {
    return sheet("fx_ship_spray", 128, 42, 64, 6, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 5.0f;
        const f32 cx = 21.0f, base = 62.0f;
        const f32 height = 20.0f + 34.0f * std::sin(kPi * (0.15f + 0.6f * t));
        const f32 top = base - height;
        // The plume: a column that widens at its crest and breaks up as it ages.
        const f32 h = clamp01((base - y) / height);
        const f32 half = 4.0f + 12.0f * h * h + 6.0f * t;
        const f32 n = noise(x * 1.3f, y * 1.3f + 17.0f * static_cast<f32>(k), 4.0f, 211);
        f32 body = smooth((half - std::fabs(x - cx)) / 3.0f) * smooth((y - top) / 4.0f) *
                   smooth((base - y) / 2.0f);
        body *= clamp01(1.1f - t * (0.6f + 0.8f * n));
        // Droplets thrown off the crest.
        f32 drops = 0.0f;
        for (u32 i = 0; i < 10; ++i) {
            const f32 dx = (lattice(static_cast<s32>(i), 1, 77) - 0.5f) * (22.0f + 30.0f * t);
            const f32 dy = top + 4.0f + lattice(static_cast<s32>(i), 2, 77) * 14.0f + 20.0f * t * t;
            drops = std::max(drops, smooth(1.8f - std::hypot(x - cx - dx, y - dy)));
        }
        const f32 a = std::max(body * (0.55f + 0.45f * n), drops * (1.0f - 0.5f * t));
        const rgba c = mix({0.72f, 0.82f, 0.9f, 1}, {1, 1, 1, 1}, clamp01(h + 0.3f * n));
        return rgba{c.r, c.g, c.b, a};
    });
}

// A faceted chunk of the given outline turning about the view axis while it rolls.
rgba chunk(f32 x, f32 y, f32 cx, f32 cy, f32 radius, f32 turn, u32 seed, const rgba& dark,
           const rgba& light, f32* crack) {
    const f32 ca = std::cos(turn), sa = std::sin(turn);
    const f32 u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
    const f32 a = std::atan2(v, u);
    const s32 lobe = static_cast<s32>(std::floor((a + kPi) / (2.0f * kPi) * 7.0f)) % 7;
    const f32 r = radius * (0.75f + 0.25f * lattice(lobe, 3, seed));
    const f32 d = std::hypot(u, v);
    const f32 inside = smooth((r - d) * 1.2f);
    // Lit from above: the facet facing up is brighter.
    const f32 facet_up = -std::sin(a - turn + 0.4f * lattice(lobe, 5, seed));
    const f32 grain = noise(u * 3.0f + 50.0f, v * 3.0f, 3.0f, seed);
    rgba c = mix(dark, light, clamp01(0.45f + 0.45f * facet_up * (d / radius) + 0.25f * (grain - 0.5f)));
    if (crack) *crack = inside * smooth(1.0f - std::fabs(noise(u * 4.0f, v * 4.0f, 4.0f, seed + 9) - 0.5f) * 12.0f);
    c.a = inside;
    return c;
}

texture_desc debris() {
    return sheet("fx_portal_debris", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 turn = 2.0f * kPi * static_cast<f32>(k) / 16.0f;
        return chunk(x, y, 8.0f, 8.0f, 6.5f, turn, 83, {0.22f, 0.18f, 0.28f, 1},
                     {0.72f, 0.66f, 0.8f, 1}, nullptr);
    });
}

rgba fire_colour(f32 heat) {
    // Dark red through orange to white-yellow.
    if (heat < 0.5f) return mix({0.45f, 0.05f, 0.02f, 1}, {1.0f, 0.45f, 0.08f, 1}, heat * 2.0f);
    return mix({1.0f, 0.45f, 0.08f, 1}, {1.0f, 0.95f, 0.7f, 1}, (heat - 0.5f) * 2.0f);
}

texture_desc burning_rock() {
    return sheet("fx_burning_rock", 128, 32, 42, 12, [](u32 k, f32 x, f32 y) {
        const f32 tk = static_cast<f32>(k);
        // Flames lick up from the rock, flickering from cell to cell.
        const f32 n = noise(x * 1.4f, y * 1.1f + 9.0f * tk, 5.0f, 401);
        const f32 rise = clamp01((30.0f - y) / 26.0f);
        const f32 width = 9.0f * (1.0f - 0.8f * rise) + 3.0f * n;
        const f32 flame = smooth((width - std::fabs(x - 16.0f - 2.0f * std::sin(y * 0.3f + tk))) / 3.0f) *
                          smooth((y - 4.0f - 6.0f * n) / 5.0f) * (y < 34.0f);
        f32 crack = 0.0f;
        rgba rock = chunk(x, y, 16.0f, 31.0f, 9.5f, 2.0f * kPi * tk / 12.0f, 419,
                          {0.08f, 0.06f, 0.05f, 1}, {0.38f, 0.3f, 0.26f, 1}, &crack);
        const f32 glow = crack * (0.7f + 0.3f * std::sin(tk * 1.3f));
        rock = mix(rock, {1.0f, 0.6f, 0.15f, 1}, glow);
        const rgba f = fire_colour(clamp01(0.35f + 0.65f * (1.0f - rise) * n + 0.2f));
        const f32 fa = flame * (0.55f + 0.45f * n);
        const f32 ra = rock.a;
        const rgba c = mix(f, rock, ra);
        return rgba{c.r, c.g, c.b, std::max(fa, ra)};
    });
}

texture_desc fire_burst() {
    return sheet("fx_fire_burst", 128, 32, 42, 12, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 11.0f;
        const f32 r = 5.0f + 12.0f * std::sqrt(t);
        const f32 cy = 28.0f - 12.0f * t;
        const f32 n = noise(x * 1.5f + 30.0f * t, y * 1.5f, 4.0f, 433);
        const f32 d = std::hypot(x - 16.0f, (y - cy) * 0.85f) / r;
        const f32 body = smooth((1.0f - d) * 3.0f + 0.8f * (n - 0.5f));
        const f32 heat = clamp01((1.0f - d) * (1.3f - t) + 0.3f * n);
        rgba c = fire_colour(heat);
        c = mix(c, {0.18f, 0.15f, 0.14f, 1}, clamp01((t - 0.55f) * 2.0f) * (1.0f - heat));
        return rgba{c.r, c.g, c.b, body * (1.0f - 0.7f * t * t)};
    });
}

texture_desc lava_drop() {
    return sheet("fx_lava_drop", 64, 16, 16, 12, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 11.0f;
        // Stretched along its flight at first, rounder as it cools.
        const f32 stretch = 1.0f + 0.5f * (1.0f - t);
        const f32 a = ellipse(x, y, 8.0f, 8.0f, 5.0f, 5.0f * stretch);
        const f32 n = noise(x * 3.0f + 7.0f * static_cast<f32>(k), y * 3.0f, 3.0f, 443);
        const f32 rim = std::hypot(x - 7.0f, y - 6.5f) / 5.0f;
        const f32 heat = clamp01((1.0f - t) * (1.1f - 0.5f * rim) + 0.25f * (n - 0.5f));
        const rgba c = fire_colour(heat);
        return rgba{c.r, c.g, c.b, a};
    });
}

} // namespace

std::vector<effect_sheet> with_arena_fx_sheets(const std::vector<effect_sheet>& others) {
    std::vector<effect_sheet> all = others;
    const outfit warm = {{0.62f, 0.26f, 0.14f, 1}, {0.86f, 0.66f, 0.3f, 1}, {0.78f, 0.56f, 0.4f, 1},
                         {0.16f, 0.1f, 0.06f, 1}, false};
    const outfit cool = {{0.16f, 0.3f, 0.5f, 1}, {0.22f, 0.42f, 0.22f, 1}, {0.66f, 0.48f, 0.36f, 1},
                         {0.1f, 0.08f, 0.06f, 1}, true};
    all.push_back({0xFE000C, crowd("fx_crowd_warm", warm, 601)});
    all.push_back({0xFE000D, crowd("fx_crowd_cool", cool, 607)});
    all.push_back({0x12A0004, spray()});
    all.push_back({0x1030005, debris()});
    all.push_back({0x1020004, burning_rock()});
    all.push_back({0x1020005, fire_burst()});
    all.push_back({0x1020006, lava_drop()});
    return all;
}

} // namespace content
