// The ice effects' art: sparkles, frost patches, cold mists and tumbling shards of clear ice for
// fighters 11 and 19, and the erupt test's burst of grit.
#include "content/ice_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

using namespace paint;

namespace {

const rgba kIceDeep = {0.45f, 0.72f, 0.98f, 1};
const rgba kIceLight = {0.92f, 0.97f, 1.0f, 1};

// Points inside the polygon of n corners (x, y), by crossings.
bool inside(const f32 (*p)[2], s32 n, f32 x, f32 y) {
    bool in = false;
    for (s32 i = 0, j = n - 1; i < n; j = i++)
        if ((p[i][1] > y) != (p[j][1] > y) &&
            x < (p[j][0] - p[i][0]) * (y - p[i][1]) / (p[j][1] - p[i][1]) + p[i][0])
            in = !in;
    return in;
}

} // namespace

texture_desc ice_sparkle(const char* name, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [seed](u32, f32 x, f32 y) {
        const f32 dx = x - 16.0f, dy = y - 16.0f;
        const f32 r = std::hypot(dx, dy);
        const f32 a = std::atan2(dy, dx);
        // Six rays, every other one longer, thinning toward their tips.
        const f32 spoke = std::fabs(std::cos(3.0f * a));
        const f32 reach = 6.0f + 8.0f * (std::fabs(std::cos(1.5f * a)) > 0.7f ? 1.0f : 0.55f);
        const f32 ray = smooth((spoke - 0.9f) / 0.1f) * smooth(1.0f - r / reach);
        const f32 core = smooth(1.0f - r / 3.5f);
        const f32 halo = 0.35f * smooth(1.0f - r / 12.0f) * (0.8f + 0.2f * noise(x, y, 4.0f, seed));
        const f32 v = std::max({ray, core, halo});
        const rgba c = mix(kIceDeep, kIceLight, std::max(core, ray));
        return rgba{c.r, c.g, c.b, clamp01(v)};
    });
}

texture_desc frosted_patch(const char* name, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [seed](u32, f32 x, f32 y) {
        const f32 dx = x - 16.0f, dy = y - 16.0f;
        const f32 r = std::hypot(dx, dy);
        const f32 a = std::atan2(dy, dx);
        const f32 edge = 12.5f + 2.5f * (noise(8.0f + 5.0f * std::cos(a), 8.0f + 5.0f * std::sin(a), 3.0f, seed) - 0.5f);
        const f32 body = smooth((edge - r) / 3.0f);
        // Feathery crystals radiating out, and a finer rime over them.
        const f32 feather = 0.5f + 0.5f * std::cos(a * 11.0f + 0.25f * r);
        const f32 rime = noise(x, y, 2.0f, seed + 7);
        const f32 v = body * (0.45f + 0.35f * feather * smooth(r / 6.0f) + 0.2f * rime);
        const rgba c = mix(kIceDeep, kIceLight, 0.55f + 0.45f * rime * feather);
        return rgba{c.r, c.g, c.b, clamp01(v)};
    });
}

texture_desc frosty_mist(const char* name, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [seed](u32, f32 x, f32 y) {
        const f32 r = std::hypot(x - 16.0f, y - 16.0f);
        const f32 wisp = noise(x, y, 6.0f, seed);
        const f32 v = smooth(1.0f - r / (10.0f + 4.0f * wisp)) * (0.5f + 0.5f * wisp);
        const rgba c = mix({0.78f, 0.88f, 1.0f, 1}, kIceLight, wisp);
        return rgba{c.r, c.g, c.b, 0.85f * v};
    });
}

texture_desc ice_shard_sheet(const char* name, u32 seed) {
    // A long chipped splinter of five corners, turned and foreshortened cell by cell.
    static const f32 kShape[5][2] = {{0.0f, -17.0f}, {6.5f, -4.0f}, {4.0f, 15.0f}, {-3.5f, 18.0f}, {-6.0f, 2.0f}};
    return sheet(name, 128, 32, 42, 12, [seed](u32 k, f32 x, f32 y) {
        const f32 turn = static_cast<f32>(k) * 2.0f * kPi / 12.0f;
        const f32 squash = 0.35f + 0.65f * std::fabs(std::cos(turn));
        const f32 c = std::cos(0.5f * turn), s = std::sin(0.5f * turn);
        f32 p[5][2];
        for (s32 i = 0; i < 5; ++i) {
            // Kept within 14 pixels of the middle, so that no turn reaches the cell's edge.
            const f32 u = kShape[i][0] * squash * 0.75f, v = kShape[i][1] * 0.75f;
            p[i][0] = 16.0f + u * c - v * s;
            p[i][1] = 21.0f + u * s + v * c;
        }
        if (!inside(p, 5, x, y)) return rgba{0, 0, 0, 0};
        // A bright ridge down the splinter's middle, clearer toward its edges.
        const f32 ax = p[2][0] - p[0][0], ay = p[2][1] - p[0][1];
        const f32 l = std::hypot(ax, ay);
        const f32 d = std::fabs((x - p[0][0]) * ay - (y - p[0][1]) * ax) / (l > 0 ? l : 1);
        const f32 ridge = smooth(1.0f - d / 2.5f);
        const f32 flaw = noise(x + 40.0f * f32(k), y, 3.0f, seed);
        const rgba col = mix(kIceDeep, kIceLight, 0.4f + 0.6f * std::max(ridge, 0.5f * flaw));
        return rgba{col.r, col.g, col.b, 0.55f + 0.35f * ridge + 0.1f * flaw};
    });
}

texture_desc eruption_sheet(const char* name, u32 seed) {
    return sheet(name, 128, 32, 32, 16, [seed](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k + 1) / 16.0f;
        // A plume from near the cell's bottom: it shoots up, widens and thins out as dust.
        const f32 base = 28.0f;
        const f32 top = base - 22.0f * std::sin(std::min(1.0f, 1.3f * t) * 0.5f * kPi);
        const f32 half = 3.0f + 8.0f * t;
        const f32 dx = (x - 16.0f) / half, h = (base - y) / (base - top);
        if (h < 0.0f) return rgba{0, 0, 0, 0};
        const f32 body = smooth(1.0f - std::fabs(dx) / (0.6f + 0.4f * h)) * smooth((1.0f - h) / 0.25f);
        const f32 grit = lattice(s32(x), s32(y) + 32 * s32(k), seed) > 0.86f - 0.1f * t ? 1.0f : 0.0f;
        const f32 dust = noise(x, y + 6.0f * t, 4.0f, seed + 3);
        const f32 v = body * (0.75f + 0.25f * dust) * (1.0f - 0.6f * t * t) + grit * body * 0.4f;
        const rgba c = mix({0.36f, 0.26f, 0.17f, 1}, {0.9f, 0.76f, 0.52f, 1}, dust * (1.0f - 0.4f * t));
        return rgba{c.r, c.g, c.b, clamp01(v)};
    });
}

} // namespace content
