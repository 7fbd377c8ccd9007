// The fighter effects' art rows (content/effect_art.def), painted per motif.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

enum class motif { PUFF, GLOW, STREAK, SPARK, FLAME, BURST, STAR, CHUNKS, ROCKS, CRACKS, SWARM, SPLAT };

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

// A tongue of flame rising from the cell's foot: a white-hot core under edge-coloured licks that
// flicker upward from cell to cell; over the cells it sinks, narrows and reddens into embers.
texture_desc flame_sheet(const art_row& r) {
    const f32 size = static_cast<f32>(r.cell);
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, size, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 base = size * 0.9f;
        const f32 height = size * (0.78f - 0.38f * t);
        const f32 h = (base - y) / height; // 0 at the foot, 1 at the tip
        const f32 lick = noise(x * 1.3f, y + 9.0f * static_cast<f32>(k), size * 0.16f, r.seed);
        const f32 sway = (noise(y * 0.7f, 5.0f * static_cast<f32>(k), size * 0.3f, r.seed + 7) -
                          0.5f) * size * 0.18f * clamp01(h);
        const f32 half = size * (0.3f - 0.1f * t) * std::sqrt(clamp01(1.0f - h)) *
                         (0.75f + 0.5f * lick);
        const f32 dx = std::fabs(x - size * 0.5f - sway) / std::max(half, 0.5f);
        const f32 below = smooth((size * 0.97f - y) / (size * 0.08f));
        const f32 body = smooth((1.0f - dx) * 2.2f) * smooth((1.0f - h) * 3.0f + 0.6f * (lick - 0.5f)) *
                         below * (h > -0.15f ? 1.0f : 0.0f);
        const f32 heat = clamp01((1.0f - dx) * (1.0f - clamp01(h)) * 1.6f) * (1.0f - 0.7f * t);
        const rgba ember = {r.edge.r * 0.55f, r.edge.g * 0.12f, r.edge.b * 0.05f, 1.0f};
        const rgba outer = mix(r.edge, ember, clamp01(0.5f * clamp01(h) + 0.6f * t));
        const rgba c = mix(outer, r.core, smooth(heat * 1.4f - 0.2f));
        return rgba{c.r, c.g, c.b, clamp01(body * (1.0f - 0.55f * t * t)) * r.core.a};
    });
}

// A fiery burst: a white-hot flash that swells into a ragged ring of edge-coloured fire and
// cools to thin dark smoke over the cells.
texture_desc burst_sheet(const art_row& r) {
    const f32 half = static_cast<f32>(r.cell) * 0.5f;
    const f32 last = r.cells > 1 ? static_cast<f32>(r.cells - 1) : 1.0f;
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, half, last](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / last;
        const f32 ang = std::atan2(y - half, x - half);
        const f32 rag = noise(ang * 6.0f + 40.0f, 3.0f * static_cast<f32>(k), 2.0f, r.seed);
        const f32 radius = (half - 1.0f) * (0.3f + 0.7f * std::sqrt(t)) * (0.8f + 0.35f * rag);
        const f32 d = std::hypot(x - half, y - half) / std::max(radius, 0.5f);
        const f32 n = noise(x * 1.5f + 23.0f * static_cast<f32>(k), y * 1.5f, half * 0.35f, r.seed + 3);
        const f32 ring = smooth((1.0f - std::fabs(d - (0.35f + 0.5f * t)) / (0.65f - 0.2f * t)) * 1.5f);
        const f32 core = smooth((1.0f - d / (0.8f - 0.7f * t)) * 2.0f) * (1.0f - t);
        const f32 body = std::max(ring * (0.6f + 0.5f * n), core) * smooth((1.0f - d) * 3.0f);
        const rgba smoke = {0.22f, 0.2f, 0.19f, 0.7f};
        const rgba fire = mix(r.edge, smoke, smooth((t - 0.45f) * 2.2f));
        const rgba c = mix(fire, r.core, clamp01(core * 1.3f + 0.3f * (1.0f - t) * n));
        return rgba{c.r, c.g, c.b, clamp01(body * c.a * (1.0f - 0.5f * t))};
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

// A swarm of specks over a faint haze of the edge colour; the specks shift from cell to cell, so
// a looping flip-book makes them buzz about.
texture_desc swarm_sheet(const art_row& r) {
    const f32 size = static_cast<f32>(r.cell);
    return sheet(r.name, r.sheet, r.cell, r.cell, r.cells, [r, size](u32 k, f32 x, f32 y) {
        const f32 half = size * 0.5f;
        const f32 haze = 0.25f * smooth(1.0f - std::hypot(x - half, y - half) / half);
        f32 speck = 0.0f;
        for (u32 n = 0; n < 7; ++n) {
            const f32 sx = 2.0f + (size - 4.0f) * lattice(s32(n), s32(k), r.seed);
            const f32 sy = 2.0f + (size - 4.0f) * lattice(s32(n) + 31, s32(k), r.seed + 7u);
            speck = std::max(speck, std::exp(-((x - sx) * (x - sx) + (y - sy) * (y - sy)) * 1.8f));
        }
        const rgba c = mix(r.edge, r.core, speck);
        // Nothing on the cell's border row, so that no speck bleeds into the next cell.
        const f32 border = std::min(std::min(x, size - x), std::min(y, size - y));
        return rgba{c.r, c.g, c.b,
                    std::max(haze * r.edge.a, speck * r.core.a) * smooth((border - 0.5f) / 1.5f)};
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
    case motif::SPARK: return spark_sheet(r);
    case motif::FLAME: return flame_sheet(r);
    case motif::BURST: return burst_sheet(r);
    case motif::STAR: return star_sheet(r);
    case motif::CHUNKS: return chunks_sheet(r);
    case motif::ROCKS: return rock_sheet(r);
    case motif::CRACKS: return crack_sheet(r);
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
