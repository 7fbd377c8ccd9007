// The weather's art in the game art, and the vault's fog:
// - 0x10077 a hailstone tumbling, 64: sixteen 16 x 16 cells, a cloudy ball of ice whose glint
//   and facets turn round it; 0x10076 a chip of hail, 16: a small splinter of ice;
// - 0x10078 a rain streak, 32: a thin bright line fading at both ends;
// - 0x1007A and 0x10079 splash rings, 64: sixteen 16 x 16 cells, a ring spreading flat on the
//   ground with droplets thrown up at first, thinning as it grows;
// - 0x10080 a snowflake, 32: six branched arms in a soft glow; 0x10081 a flake melting, 64:
//   sixteen 16 x 16 cells, the arms shrinking into a drop that fades;
// - 0x1270009 the vault's fog tile, 64: a soft, lumpy wisp, white so that the fog's light
//   tints it.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

texture_desc hailstone() {
    return sheet("fx_hailstone", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 turn = static_cast<f32>(k) * 2.0f * kPi / 16.0f;
        const f32 dx = x - 8.0f, dy = y - 8.0f;
        const f32 phi = std::atan2(dy, dx);
        // A slightly lumpy outline that turns with the stone.
        const f32 r = 5.2f + 0.6f * std::sin(3.0f * (phi - turn)) + 0.3f * std::sin(5.0f * phi + turn);
        const f32 d = std::hypot(dx, dy) / r;
        if (d >= 1.0f) return rgba{0, 0, 0, 0};
        const f32 h = std::sqrt(1.0f - d * d);
        // The light comes from the upper left; the glint rides round with the tumble.
        const f32 lit = clamp01(0.45f + 0.55f * (h * 0.6f - (dx * 0.5f + dy * 0.7f) / r * 0.5f));
        const f32 gx = 2.2f * std::cos(turn) - 1.5f, gy = 2.2f * std::sin(turn) - 1.5f;
        const f32 glint = smooth(1.0f - std::hypot(dx - gx, dy - gy) / 1.8f);
        const f32 cloud = noise(x + 16.0f * static_cast<f32>(k), y, 3.0f, 401);
        rgba c = mix({0.62f, 0.72f, 0.86f, 1}, {0.95f, 0.98f, 1.0f, 1}, lit * (0.7f + 0.3f * cloud));
        c = mix(c, {1, 1, 1, 1}, glint);
        return rgba{c.r, c.g, c.b, smooth((1.0f - d) / 0.25f) * (0.75f + 0.25f * h)};
    });
}

texture_desc hail_chip() {
    return sheet("fx_hail_chip", 16, 16, 16, 1, [](u32, f32 x, f32 y) {
        // A splinter: a narrow, pointed wedge lying across the cell.
        const f32 u = (x - 8.0f) * 0.8f + (y - 8.0f) * 0.6f;
        const f32 v = -(x - 8.0f) * 0.6f + (y - 8.0f) * 0.8f;
        const f32 half = 2.4f * (1.0f - std::fabs(u) / 5.5f);
        if (half <= 0.0f) return rgba{0, 0, 0, 0};
        const f32 edge = smooth((half - std::fabs(v)) / 0.8f);
        const f32 lit = clamp01(0.6f - v / 4.0f);
        const rgba c = mix({0.65f, 0.75f, 0.88f, 1}, {1, 1, 1, 1}, lit);
        return rgba{c.r, c.g, c.b, edge * 0.9f};
    });
}

texture_desc rain_streak() {
    return sheet("fx_rain_streak", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 dx = x - 16.0f;
        const f32 across = std::exp(-dx * dx / (2.0f * 0.9f * 0.9f));
        // Long and faint above, brightest near its lower end.
        const f32 along = smooth((y - 2.0f) / 10.0f) * smooth((29.0f - y) / 3.0f) *
                          (0.45f + 0.55f * clamp01((y - 2.0f) / 25.0f));
        const rgba c = mix({0.75f, 0.82f, 0.9f, 1}, {1, 1, 1, 1}, across);
        return rgba{c.r, c.g, c.b, across * along};
    });
}

// A ring spreading on the ground, seen from the side; early cells throw droplets up.
texture_desc splash_rings(const char* name, rgba tint, u32 seed) {
    return sheet(name, 64, 16, 16, 16, [tint, seed](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        const f32 r = 1.2f + 4.6f * std::sqrt(t);
        const f32 dx = x - 8.0f, dy = (y - 10.0f) / 0.45f;
        const f32 d = std::hypot(dx, dy);
        const f32 width = 0.8f + 0.6f * t;
        const f32 ring = std::exp(-(d - r) * (d - r) / (2.0f * width * width));
        const f32 fade = 1.0f - 0.7f * t * t;
        f32 a = ring * fade * (0.55f + 0.45f * noise(x * 2.0f, y * 2.0f, 3.0f, seed));
        // Droplets: rising then falling back over the first cells.
        for (s32 j = 0; j < 4; ++j) {
            const f32 ang = (static_cast<f32>(j) + 0.5f) * kPi / 4.0f;
            const f32 px = 8.0f - 4.5f * std::cos(ang) * std::sqrt(t);
            const f32 py = 9.0f - 7.0f * std::sin(ang) * (4.0f * t * (1.0f - t));
            const f32 drop = smooth(1.0f - std::hypot(x - px, y - py) / 1.1f) * (t < 0.7f ? 1.0f : 0.0f);
            a = std::max(a, drop * 0.9f);
        }
        // Kept off the cell's edges.
        const f32 win = smooth((7.0f - std::fabs(x - 7.5f)) / 1.2f) * smooth((7.0f - std::fabs(y - 7.5f)) / 1.2f);
        const rgba c = mix(tint, {1, 1, 1, 1}, ring);
        return rgba{c.r, c.g, c.b, clamp01(a) * win};
    });
}

// The flake's arms at a pixel: 1 on an arm or branch, falling off softly. `grow` scales the arms.
f32 flake(f32 x, f32 y, f32 cx, f32 cy, f32 length, f32 thick) {
    const f32 dx = x - cx, dy = y - cy;
    f32 best = 0.0f;
    for (s32 arm = 0; arm < 6; ++arm) {
        const f32 a = static_cast<f32>(arm) * kPi / 3.0f + kPi / 6.0f;
        const f32 u = dx * std::cos(a) + dy * std::sin(a);
        const f32 v = -dx * std::sin(a) + dy * std::cos(a);
        if (u < -thick || u > length) continue;
        f32 on = smooth((thick - std::fabs(v)) / (0.6f * thick));
        // Two pairs of side branches along the arm.
        for (f32 b : {0.45f, 0.7f}) {
            const f32 bu = u - b * length;
            const f32 reach = (1.0f - b) * length * 0.55f;
            const f32 along = std::fabs(v) * 0.87f + bu * 0.5f; // at 60 degrees
            if (std::fabs(v) < reach && bu > -thick)
                on = std::max(on, smooth((thick - std::fabs(bu - std::fabs(v) * 0.58f)) / (0.6f * thick)) *
                                      (along < reach + thick ? 1.0f : 0.0f));
        }
        best = std::max(best, on * smooth((length - u) / 1.2f));
    }
    return best;
}

texture_desc snowflake() {
    return sheet("fx_snowflake", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 arms = flake(x, y, 16.0f, 16.0f, 11.0f, 1.1f);
        const f32 d = std::hypot(x - 16.0f, y - 16.0f);
        const f32 glow = std::exp(-d * d / (2.0f * 5.0f * 5.0f)) * 0.45f;
        const rgba c = mix({0.82f, 0.88f, 1.0f, 1}, {1, 1, 1, 1}, arms);
        return rgba{c.r, c.g, c.b, std::max(arms, glow) * smooth((14.5f - d) / 2.0f)};
    });
}

texture_desc snow_melt() {
    return sheet("fx_snow_melt", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        // The arms shrink away while a flat drop forms under them and then fades.
        const f32 arms = flake(x, y, 8.0f, 8.0f, 5.5f * (1.0f - t), 0.7f) * (1.0f - t);
        const f32 d = std::hypot(x - 8.0f, (y - 8.5f) / 0.7f);
        const f32 drop_r = 1.5f + 3.0f * t;
        const f32 drop = smooth((drop_r - d) / 1.0f) * smooth(0.2f + 3.0f * t) * (1.0f - 0.6f * t);
        const f32 glint = smooth(1.0f - std::hypot(x - 6.8f, y - 7.2f) / 1.2f) * drop;
        rgba c = mix({0.7f, 0.8f, 0.95f, 1}, {1, 1, 1, 1}, std::max(arms, glint));
        return rgba{c.r, c.g, c.b, clamp01(std::max(arms, 0.6f * drop))};
    });
}

texture_desc vault_fog() {
    return sheet("fx_vault_fog", 64, 64, 64, 1, [](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 32.0f, y - 32.0f) / 28.0f;
        const f32 n = noise(x, y, 12.0f, 421) * 0.65f + noise(x, y, 5.0f, 433) * 0.35f;
        const f32 body = smooth((1.0f - d) / 0.6f) * smooth(0.35f + 1.1f * (n - 0.3f));
        const rgba c = mix({0.78f, 0.8f, 0.84f, 1}, {1, 1, 1, 1}, n);
        return rgba{c.r, c.g, c.b, body * 0.85f};
    });
}

} // namespace

std::vector<effect_sheet> weather_sheets() {
    std::vector<effect_sheet> all;
    all.push_back({0x10076, hail_chip()});
    all.push_back({0x10077, hailstone()});
    all.push_back({0x10078, rain_streak()});
    all.push_back({0x10079, splash_rings("fx_map_rain_splash", {0.7f, 0.78f, 0.88f, 1}, 443)});
    all.push_back({0x1007A, splash_rings("fx_rain_splash", {0.72f, 0.8f, 0.9f, 1}, 449)});
    all.push_back({0x10080, snowflake()});
    all.push_back({0x10081, snow_melt()});
    all.push_back({0x1270009, vault_fog()});
    return all;
}

} // namespace content
