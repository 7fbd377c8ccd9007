// The fighter effects' art rows (content/effect_art.def), painted per motif.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

enum class motif { PUFF, GLOW, STREAK, SPARK };

struct art_row {
    u32 section, entry, sheet, cell, cells;
    motif kind;
    const char* name;
    rgba core, edge;
    u32 seed;
};

const art_row kRows[] = {
#define EFFECT_ART(section, entry, sheet, cell, cells, kind, name, r0, g0, b0, a0, r1, g1, b1, a1, \
                   seed)                                                                          \
    {section, entry, sheet, cell, cells, motif::kind, name, {r0, g0, b0, a0}, {r1, g1, b1, a1}, seed},
#include "content/effect_art.def"
#undef EFFECT_ART
};

// A puff over the cells: small and dense in the first, billowing wider and thinner to the last;
// it stays inside its cell.
texture_desc puff_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 n = noise(x * 2.0f + 17.0f * static_cast<f32>(k), y * 2.0f, half * 0.6f, r.seed);
        const f32 radius = half * (0.45f + 0.4f * t);
        const f32 d = std::hypot(x - half, y - half - 0.1f * half * t) / radius;
        const f32 body = smooth((1.0f - d) * 1.6f + 0.7f * (n - 0.5f));
        const f32 inside = smooth((half - 1.0f - std::hypot(x - half, y - half)) / 1.5f);
        const rgba c = mix(r.core, r.edge, clamp01(0.6f * t + 0.5f * d));
        return rgba{c.r, c.g, c.b, body * inside * c.a * (1.0f - 0.65f * t)};
    });
}

// A soft glow, white hot at its centre.
texture_desc glow_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - half, y - half) / (half - 1.5f);
        const rgba c = mix(r.edge, r.core, smooth(1.0f - 1.6f * d));
        return rgba{c.r, c.g, c.b, std::exp(-d * d * 2.2f) * smooth((1.0f - d) * 4.0f) * c.a};
    });
}

// A spark streak along x, white hot at the core and the edge colour round it; over the cells it
// shortens, thins and cools toward the edge colour.
texture_desc streak_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 dx = (x - half) / ((half - 1.0f) * (1.0f - 0.55f * t));
        const f32 dy = (y - half) / (half * (0.28f - 0.12f * t));
        const f32 d = std::sqrt(dx * dx + dy * dy);
        const f32 core = smooth((0.5f - d) / 0.25f) * (1.0f - 0.7f * t);
        const f32 glow = std::exp(-d * d * 2.0f) * smooth((1.0f - d) * 3.0f);
        const rgba c = mix(r.edge, r.core, core);
        return rgba{c.r, c.g, c.b, std::max(core, glow * r.edge.a * (1.0f - 0.5f * t))};
    });
}

f32 to_segment(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by) {
    const f32 dx = bx - ax, dy = by - ay;
    const f32 l2 = dx * dx + dy * dy;
    const f32 t = l2 > 0.0f ? clamp01(((px - ax) * dx + (py - ay) * dy) / l2) : 0.0f;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// An electric spark: a white-hot heart throwing three jagged forks of the edge colour, new forks
// in every cell; over the cells the heart shrinks and the forks reach out and thin.
texture_desc spark_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        f32 d = 99.0f;
        for (s32 fork = 0; fork < 3; ++fork) {
            f32 a = 2.0f * kPi * (static_cast<f32>(fork) / 3.0f + 0.3f * lattice(fork, s32(k), r.seed));
            f32 ax = half, ay = half;
            const f32 reach = (half - 1.5f) * (0.55f + 0.45f * t) / 3.0f;
            for (s32 j = 1; j <= 3; ++j) {
                a += 1.1f * (lattice(fork * 7 + j, s32(k), r.seed + 1) - 0.5f);
                const f32 bx = ax + reach * std::cos(a), by = ay + reach * std::sin(a);
                d = std::min(d, to_segment(x, y, ax, ay, bx, by));
                ax = bx, ay = by;
            }
        }
        const f32 heart = smooth(1.0f - std::hypot(x - half, y - half) / (half * (0.5f - 0.25f * t)));
        const f32 fork = smooth(1.0f - d / (0.9f - 0.3f * t));
        const f32 glow = std::exp(-d * d / 3.0f) * 0.5f * (1.0f - 0.5f * t);
        const rgba c = mix(r.edge, r.core, std::max(heart, 0.6f * fork));
        const f32 border = std::min(std::min(x, 2.0f * half - x), std::min(y, 2.0f * half - y));
        return rgba{c.r, c.g, c.b,
                    std::max({heart, fork * r.edge.a, glow}) * smooth((border - 0.5f) / 1.5f)};
    });
}

texture_desc paint_row(const art_row& r) {
    switch (r.kind) {
    case motif::PUFF: return puff_sheet(r);
    case motif::GLOW: return glow_sheet(r);
    case motif::STREAK: return streak_sheet(r);
    case motif::SPARK: return spark_sheet(r);
    }
    return glow_sheet(r);
}

} // namespace

std::vector<effect_sheet> with_effect_art(const std::vector<effect_sheet>& others) {
    std::vector<effect_sheet> all = others;
    for (const art_row& r : kRows)
        all.push_back({r.section << 16 | r.entry, paint_row(r)});
    return all;
}

} // namespace content
