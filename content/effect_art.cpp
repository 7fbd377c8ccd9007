// The fighter effects' art rows (content/effect_art.def), painted per motif.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

enum class motif { PUFF, GLOW, STREAK, STAR, CHUNKS };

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

// A star flash: a hot round core with four long rays and four short ones between them; over the
// cells (when there are several) it flares and then thins.
texture_desc star_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 fade = r.cells > 1 ? 1.0f - 0.5f * t * t : 1.0f;
        const f32 dx = (x - half) / (half - 1.0f), dy = (y - half) / (half - 1.0f);
        const f32 d = std::hypot(dx, dy);
        const f32 a = std::atan2(dy, dx);
        const f32 rays = std::pow(std::abs(std::cos(2.0f * a)), 24.0f) +
                         0.45f * std::pow(std::abs(std::sin(2.0f * a)), 40.0f);
        const f32 ray = rays * smooth((1.0f - d) * 2.0f) * std::exp(-d * 1.5f);
        const f32 core = std::exp(-d * d * (14.0f - 6.0f * t));
        const f32 v = std::min(1.0f, core + ray) * smooth((1.0f - d) * 6.0f);
        const rgba c = mix(r.edge, r.core, smooth(core * 1.6f + ray * 0.8f));
        return rgba{c.r, c.g, c.b, v * c.a * fade};
    });
}

// Tumbling stone chunks: one jagged, shaded lump per cell, turned a sixteenth of a turn from the
// cell before, so that the looping cells tumble.
texture_desc chunks_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half](u32 k, f32 x, f32 y) {
        const f32 turn = 2.0f * kPi * static_cast<f32>(k) / static_cast<f32>(r.cells);
        const f32 dx = x - half, dy = y - half;
        const f32 a = std::atan2(dy, dx) - turn;
        // A lump of five uneven faces.
        const f32 edge = (half - 2.0f) * (0.72f + 0.12f * std::cos(5.0f * a) +
                                          0.08f * std::sin(3.0f * a + 1.3f));
        const f32 d = std::hypot(dx, dy);
        const f32 inside = smooth((edge - d) / 1.2f);
        // Lit from the upper left as it turns; grit over it.
        const f32 lx = std::cos(turn + 2.4f), ly = std::sin(turn + 2.4f);
        const f32 facet = std::floor((a + kPi) / (2.0f * kPi / 5.0f));
        const f32 light = 0.55f + 0.35f * std::cos(facet * 1.3f + turn) + 0.1f * (dx * lx + dy * ly) / half;
        const f32 grit = noise(x * 3.0f + 31.0f * static_cast<f32>(k), y * 3.0f, 2.0f, r.seed);
        const rgba c = mix(r.edge, r.core, clamp01(light * (0.8f + 0.3f * grit)));
        return rgba{c.r, c.g, c.b, inside * c.a};
    });
}

texture_desc paint_row(const art_row& r) {
    switch (r.kind) {
    case motif::PUFF: return puff_sheet(r);
    case motif::GLOW: return glow_sheet(r);
    case motif::STREAK: return streak_sheet(r);
    case motif::STAR: return star_sheet(r);
    case motif::CHUNKS: return chunks_sheet(r);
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
