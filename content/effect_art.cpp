// The fighter effects' art rows (content/effect_art.def), painted per motif.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

enum class motif { PUFF, GLOW, STREAK, FLAME, ROCKS, CRACKS };

struct art_row {
    u32 section, entry, sheet, cell, cell_h, cells; // cell: the width, and the height of a square
    motif kind;
    const char* name;
    rgba core, edge;
    u32 seed;
};

const art_row kRows[] = {
#define EFFECT_ART_WH(section, entry, sheet, cell_w, cell_h, cells, kind, name, r0, g0, b0, a0, r1, \
                      g1, b1, a1, seed)                                                           \
    {section, entry, sheet, cell_w, cell_h, cells, motif::kind, name, {r0, g0, b0, a0},           \
     {r1, g1, b1, a1}, seed},
#define EFFECT_ART(section, entry, sheet, cell, cells, ...) \
    EFFECT_ART_WH(section, entry, sheet, cell, cell, cells, __VA_ARGS__)
#include "content/effect_art.def"
#undef EFFECT_ART
#undef EFFECT_ART_WH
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

// A flame tongue rising over the cells: a teardrop with its point up, the core colour low in it
// and the edge colour at its tip; it licks sideways as it rises, and thins and cools toward the
// last cell.
texture_desc flame_sheet(const art_row& r) {
    const f32 w = static_cast<f32>(r.cell), h = static_cast<f32>(r.cell_h);
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell_h, r.cells, [r, w, h, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 up = clamp01((h - 1.0f - y) / (h - 2.0f)); // 0 at the base, 1 at the top
        const f32 lick = 0.12f * w * std::sin(up * 4.0f + 1.7f * static_cast<f32>(k)) * up;
        const f32 n = noise(x * 1.5f + 11.0f * static_cast<f32>(k), y * 1.5f - 9.0f * t, w * 0.3f, r.seed);
        // Widest a third of the way up, tapering to a point.
        const f32 half_w = w * 0.42f * (1.0f - 0.35f * t) * std::sqrt(std::max(up, 0.0f) * 3.0f) *
                           (1.0f - up) * 1.15f;
        const f32 dx = std::fabs(x - w * 0.5f - lick) / std::max(half_w, 0.5f);
        const f32 body = smooth((1.0f - dx) * 2.5f + 0.8f * (n - 0.5f)) *
                         smooth((y - 1.0f) / 2.0f) * smooth((h - 1.0f - y) / 2.0f);
        const f32 heat = clamp01((1.0f - dx) * (1.0f - up) * 1.6f - 0.35f * t);
        const rgba c = mix(r.edge, r.core, heat);
        return rgba{c.r, c.g, c.b, body * c.a * (1.0f - 0.55f * t)};
    });
}

// A rock turning over the cells: a lumpy outline lit from the top left, with darker pits.
texture_desc rock_sheet(const art_row& r) {
    const f32 cx = static_cast<f32>(r.cell) * 0.5f, cy = static_cast<f32>(r.cell_h) * 0.5f;
    const f32 size = std::min(cx, cy) - 2.0f;
    const f32 turn = 2.0f * kPi / static_cast<f32>(r.cells > 0 ? r.cells : 1);
    return sheet(r.name, r.sheet, r.cell, r.cell_h, r.cells, [r, cx, cy, size, turn](u32 k, f32 x, f32 y) {
        const f32 a = turn * static_cast<f32>(k);
        const f32 ca = std::cos(a), sa = std::sin(a);
        // The rock's own frame: the outline and surface turn with it.
        const f32 u = ((x - cx) * ca + (y - cy) * sa) / size;
        const f32 v = (-(x - cx) * sa + (y - cy) * ca) / (size * 0.8f);
        const f32 ang = std::atan2(v, u);
        const f32 edge = 0.78f + 0.1f * std::sin(ang * 3.0f + 0.6f) + 0.07f * std::sin(ang * 5.0f + 2.1f);
        const f32 d = std::sqrt(u * u + v * v);
        const f32 inside = smooth((edge - d) * 6.0f);
        const f32 n = noise(u * 9.0f + 20.0f, v * 9.0f + 20.0f, 2.5f, r.seed);
        // Light from the top left of the screen, whichever way the rock has turned.
        const f32 lx = (x - cx) / size, ly = (y - cy) / size;
        const f32 lit = clamp01(0.75f - 0.45f * (lx + ly) - 0.6f * d * d + 0.35f * (n - 0.5f));
        const rgba c = mix(r.edge, r.core, lit);
        return rgba{c.r, c.g, c.b, inside * c.a};
    });
}

// Cracks across a floor tile: jagged lines branching out from the centre, dark in their middle,
// opaque only along the cracks, with a faint bruise round the point of impact.
texture_desc crack_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half](u32, f32 x, f32 y) {
        const f32 dx = x - half, dy = y - half;
        const f32 d = std::hypot(dx, dy) / (half - 2.0f);
        if (d >= 1.0f) return rgba{r.edge.r, r.edge.g, r.edge.b, 0.0f};
        const f32 ang = std::atan2(dy, dx);
        f32 crack = 0.0f;
        // Seven main cracks, each wandering round its own angle and thinning outward.
        constexpr s32 kMain = 7;
        for (s32 c = 0; c < kMain; ++c) {
            const f32 base = 2.0f * kPi * (static_cast<f32>(c) + 0.35f * noise(static_cast<f32>(c) * 13.0f, 3.0f, 1.0f, r.seed)) /
                             static_cast<f32>(kMain);
            const f32 wander = 0.35f * (noise(d * 6.0f, static_cast<f32>(c) * 7.0f, 1.0f, r.seed + 1) - 0.5f);
            f32 off = std::remainder(ang - base - wander, 2.0f * kPi);
            const f32 px = std::fabs(off) * d * half; // pixels off the crack's line
            const f32 width = 1.6f * (1.0f - 0.75f * d) + 0.4f;
            crack = std::max(crack, smooth((width - px) / 0.8f) * smooth((0.95f - d) * 8.0f));
            // A side branch from the middle of every other crack.
            if (c % 2 == 0 && d > 0.35f) {
                off = std::remainder(ang - base - 0.45f * (d - 0.35f) - wander, 2.0f * kPi);
                const f32 bx = std::fabs(off) * d * half;
                crack = std::max(crack, smooth((width * 0.7f - bx) / 0.8f) * smooth((0.8f - d) * 8.0f));
            }
        }
        // The crushed centre and a ring fracture round it.
        const f32 ring = smooth((1.2f - std::fabs(d * half - 0.3f * half)) / 0.8f) *
                         (noise(ang * 6.0f, 1.0f, 1.0f, r.seed + 2) > 0.45f ? 1.0f : 0.0f);
        const f32 centre = smooth((0.12f - d) * 12.0f);
        const f32 a = std::max({crack, ring * 0.9f, centre});
        const rgba c = mix(r.edge, r.core, a);
        return rgba{c.r, c.g, c.b, a * c.a};
    });
}

texture_desc paint_row(const art_row& r) {
    switch (r.kind) {
    case motif::PUFF: return puff_sheet(r);
    case motif::GLOW: return glow_sheet(r);
    case motif::STREAK: return streak_sheet(r);
    case motif::FLAME: return flame_sheet(r);
    case motif::ROCKS: return rock_sheet(r);
    case motif::CRACKS: return crack_sheet(r);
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
