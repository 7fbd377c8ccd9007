// The fighter effects' art rows (content/effect_art.def), painted per motif.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

enum class motif { PUFF, GLOW, STREAK, SWARM, SPLAT };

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

// A swarm of specks over a faint haze of the edge colour; the specks shift from cell to cell, so
// a looping flip-book makes them buzz about.
texture_desc swarm_sheet(const art_row& r) {
    const f32 size = static_cast<f32>(r.cell);
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, size](u32 k, f32 x, f32 y) {
        const f32 half = size * 0.5f;
        const f32 haze = 0.25f * smooth(1.0f - std::hypot(x - half, y - half) / half);
        f32 speck = 0.0f;
        for (u32 n = 0; n < 7; ++n) {
            const f32 sx = 1.0f + (size - 2.0f) * lattice(s32(n), s32(k), r.seed);
            const f32 sy = 1.0f + (size - 2.0f) * lattice(s32(n) + 31, s32(k), r.seed + 7u);
            speck = std::max(speck, std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) * 1.8f));
        }
        const rgba c = mix(r.edge, r.core, speck);
        return rgba{c.r, c.g, c.b, std::max(haze * r.edge.a, speck * r.core.a)};
    });
}

// A wet splat seen from above: a lumpy pool of the core colour with a darker rim and droplets
// thrown round it.
texture_desc splat_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half](u32, f32 x, f32 y) {
        const f32 dx = x - half, dy = y - half;
        const f32 a = std::atan2(dy, dx);
        const f32 lumps = 0.55f + 0.12f * std::sin(5.0f * a + 1.3f) + 0.08f * std::sin(9.0f * a) +
                          0.15f * (noise(x, y, half * 0.4f, r.seed) - 0.5f);
        const f32 d = std::hypot(dx, dy) / (half - 1.0f);
        f32 body = smooth((lumps - d) * 8.0f);
        for (u32 n = 0; n < 6; ++n) {
            const f32 t = 6.2832f * lattice(s32(n), 3, r.seed);
            const f32 rr = (0.72f + 0.2f * lattice(s32(n), 5, r.seed)) * (half - 1.0f);
            const f32 px = half + rr * std::cos(t), py = half + rr * std::sin(t);
            body = std::max(body, smooth(1.0f - std::hypot(x - px, y - py) / 1.6f));
        }
        const f32 inside = smooth((half - 0.5f - std::hypot(dx, dy)) / 1.0f);
        const rgba c = mix(r.core, r.edge, clamp01(d * d * 1.4f));
        return rgba{c.r, c.g, c.b, body * inside * c.a};
    });
}

texture_desc paint_row(const art_row& r) {
    switch (r.kind) {
    case motif::PUFF: return puff_sheet(r);
    case motif::GLOW: return glow_sheet(r);
    case motif::STREAK: return streak_sheet(r);
    case motif::SWARM: return swarm_sheet(r);
    case motif::SPLAT: return splat_sheet(r);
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
