// The zyp effects' art:
// - 0x1030006 the portal's ember, 32: a white-hot spark in a soft orange halo;
// - 0x10074 the breaking dust, 64: a soft, lumpy cloud, pale so that its colour tints it;
// - 0x1260003 warm tomb stone, 0x12B0001 dark lair stone, 0x12B0002 bone and skull, 0x1080013
//   the strength test's marble, 256: twelve 64 x 85 cells each, one faceted fragment tumbling
//   through a full turn, lit from above;
// - 0x1080014 wood splinters, 256: twelve 64 x 64 cells, a splinter with its grain tumbling;
// - fighter 16's: 0x80E30006 the tongue's glossy red-pink bead, 32 (hundreds of them make the
//   tongue); 0x80E30014 the acid splat, 64: four 32 x 32 cells of a green splash spreading into
//   droplets; 0x80E30015 the acid steam, 32: a green, lumpy wisp;
// - fighter 2's: 0x808C0015 a pale soul, 32: a glowing wisp with two dark eyes and an open mouth
//   trailing a wavering tail (also the ring's soul), 0x808C0016 its tail, 32: a soft pale glow;
// - fighter 10's: 0x80B10018 the arc, 64: sixteen 16 x 16 cells of blue-white forks, a new
//   fork in every cell;
// - 0x1007C the electrocution smoke, 64: sixteen 16 x 16 cells of a bluish puff that grows and
//   thins;
// - the palace grounds' souls 0x1050003 (blue-white) and their tail 0x1050004, the palace's
//   0x1060002 (green-white) and tail 0x1060003, each 32.
// - 0x10083 a soft round puff, 32: white, densest at its heart, for mists, smokes and jets;
// - 0x80820014 fighter 0's summoned flame, 64: sixteen 16 x 16 cells, a tongue of fire that
//   flares white-hot, licks upward and burns out into a dull red wisp;
// - 0x80CA000D fighter 18's fly, 16: four 8 x 8 cells, a dark body with glassy wings beating up
//   and down;
// - 0x80D40010 fighter 20's stomp dust, 64: a billowing puff, pale so that the arena's dust
//   colour tints it.
// - 0xFF0001 the fortress's and 0x1040007 the sea-beast's water streaks, 32: a falling ribbon of
//   water with bright threads, fading at both ends; 0x1040006 the sea-beast's splash, 128: six
//   42 x 64 cells of a crown of spray rising, spreading and falling apart;
// - 0xFD0013 the dragonfly's white and 0x1030004 the portal's blue-grey cloud banks, 64: a wide,
//   lumpy bank lit from above;
// - 0xFE0015 the drum arena's wind-blown dust, 32: a long pale sandy streak; 0x10084 a dust puff,
//   32: a small, lumpy sandy puff.
// The fragments turn about the view axis while they roll about the horizontal one, so their
// faces catch the light from above in turn and their backs show darker.
#include "content/effect_sheets.h"
#include "content/shatter_sheets.h"
#include "content/arena_fx_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

texture_desc ember() {
    return sheet("fx_portal_ember", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f);
        const f32 core = smooth(1.0f - d / 3.5f);
        const f32 halo = std::exp(-d * d / (2.0f * 5.5f * 5.5f));
        const rgba c = mix({1.0f, 0.55f, 0.15f, 1}, {1.0f, 0.97f, 0.85f, 1}, core + 0.4f * halo);
        return rgba{c.r, c.g, c.b, std::max(core, 0.85f * halo) * smooth((15.0f - d) / 3.0f)};
    });
}

texture_desc dust_cloud() {
    return sheet("fx_break_dust", 64, 64, 64, 1, [](u32, f32 x, f32 y) {
        // Five overlapping lumps merged softly, broken up by noise, fading well inside the edge.
        static const f32 lumps[5][3] = {{32, 33, 17}, {23, 29, 13}, {41, 28, 13},
                                        {26, 40, 12}, {39, 40, 12}};
        const f32 n = noise(x, y, 9.0f, 311);
        f32 clear = 1.0f;
        for (const auto& l : lumps) {
            const f32 d = std::hypot(x - l[0], y - l[1]) / l[2];
            clear *= 1.0f - 0.7f * smooth(1.1f * (1.0f - d) + 0.6f * (n - 0.5f));
        }
        const f32 density = 1.0f - clear;
        const f32 rim = smooth((30.0f - std::hypot(x - 32.0f, y - 33.0f)) / 6.0f);
        const rgba c = mix({0.78f, 0.76f, 0.72f, 1}, {0.98f, 0.97f, 0.95f, 1}, n);
        return rgba{c.r, c.g, c.b, 0.8f * density * (0.55f + 0.45f * n) * rim};
    });
}

texture_desc soft_puff() {
    return sheet("fx_soft_puff", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 15.0f;
        const f32 body = std::exp(-3.2f * d * d) * smooth((1.0f - d) / 0.25f);
        return rgba{1.0f, 1.0f, 1.0f, body};
    });
}

texture_desc summoned_flame() {
    return sheet("fx_summoned_flame", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        // Grows fast to its flare at cell 3, then shrinks and rises as it burns out.
        const f32 flare = t < 0.2f ? t / 0.2f : 1.0f - 0.55f * (t - 0.2f) / 0.8f;
        const f32 cx = 8.0f, cy = 10.0f - 3.0f * t;
        const f32 n =
            noise(x + 17.0f * static_cast<f32>(k), y + 5.0f * static_cast<f32>(k), 3.5f, 131);
        // A tongue: wide at its foot, pointed at its tip, licked sideways by the noise.
        const f32 up = (cy - y) / (6.5f * flare + 0.5f);
        const f32 half = (3.0f + 3.2f * flare) * clamp01(1.0f - 0.6f * up) + 0.3f;
        const f32 side = std::fabs(x - cx - 1.5f * (n - 0.5f) * up) / half;
        const f32 below = std::max(0.0f, y - cy) / (2.5f + 2.0f * flare);
        const f32 d = std::sqrt(side * side + below * below + std::max(0.0f, up - 1.0f));
        const f32 body = smooth(1.0f - d + 0.5f * (n - 0.5f));
        const f32 heat = smooth(1.0f - 1.6f * d) * (1.0f - t) * (1.0f - t);
        const rgba ember = {0.55f, 0.12f, 0.05f, 1}, flame = {1.0f, 0.45f, 0.08f, 1};
        const rgba gold = {1.0f, 0.82f, 0.3f, 1}, white = {1.0f, 0.98f, 0.88f, 1};
        rgba c = mix(ember, flame, clamp01(1.4f - t));
        c = mix(c, gold, heat * 1.4f);
        c = mix(c, white, smooth(heat * 2.0f - 1.0f));
        const f32 inside = smooth((7.2f - std::hypot(x - 8.0f, y - 8.0f)) / 1.5f);
        return rgba{c.r, c.g, c.b, inside * body * (1.0f - 0.7f * t * t)};
    });
}

texture_desc fly() {
    return sheet("fx_fly", 16, 8, 8, 4, [](u32 k, f32 x, f32 y) {
        // Wings up, level, down, level.
        static const f32 lift[4] = {-1.6f, 0.0f, 1.4f, 0.0f};
        const f32 cx = 4.0f, cy = 4.5f;
        const f32 body = smooth(1.0f - std::hypot((x - cx) / 1.3f, (y - cy) / 2.1f));
        const f32 head = smooth(1.0f - std::hypot(x - cx, y - (cy - 2.1f)) / 1.0f);
        f32 wing = 0.0f;
        for (f32 s : {-1.0f, 1.0f}) {
            const f32 wx = cx + s * 2.2f, wy = cy - 0.4f + lift[k];
            wing = std::max(wing, smooth(1.0f - std::hypot((x - wx) / 1.9f, (y - wy) / 1.1f)));
        }
        const f32 solid = std::max(body, head);
        const rgba dark = {0.08f, 0.09f, 0.07f, 1}, glass = {0.75f, 0.8f, 0.85f, 1};
        const rgba c = mix(glass, dark, solid);
        return rgba{c.r, c.g, c.b, std::max(solid, 0.55f * wing)};
    });
}

texture_desc stomp_dust() {
    return sheet("fx_stomp_dust", 64, 64, 64, 1, [](u32, f32 x, f32 y) {
        // Billows rolling out from a low heart, thin at the rim, lumpy throughout.
        static const f32 billows[6][3] = {{32, 36, 16}, {20, 34, 12}, {44, 34, 12},
                                          {26, 25, 11}, {39, 25, 11}, {32, 44, 11}};
        const f32 n = noise(x, y, 7.0f, 419);
        f32 clear = 1.0f;
        for (const auto& b : billows) {
            const f32 d = std::hypot(x - b[0], y - b[1]) / b[2];
            clear *= 1.0f - 0.75f * smooth(1.15f * (1.0f - d) + 0.7f * (n - 0.5f));
        }
        const f32 rim = smooth((30.0f - std::hypot(x - 32.0f, y - 34.0f)) / 7.0f);
        const f32 shade = 0.82f + 0.18f * clamp01((44.0f - y) / 24.0f); // lit from above
        const rgba c = mix({0.86f, 0.84f, 0.8f, 1}, {1.0f, 0.99f, 0.97f, 1}, n);
        return rgba{c.r * shade, c.g * shade, c.b * shade,
                    0.85f * (1.0f - clear) * (0.6f + 0.4f * n) * rim};
    });
}

struct material {
    rgba light, dark;
    f32 grain_scale;
    u32 seed;
    bool splinter; // a long sliver with grain along its length, else a chunk
    bool socket;   // a dark hollow in the chunk, as a piece of skull
};

// The fragment's outline in its own plane: a chunk of seven corners or a sliver.
struct outline {
    f32 x[8], y[8];
    s32 n;
    f32 apex_x, apex_y;
};

outline make_outline(const material& m) {
    outline o{};
    if (m.splinter) {
        static const f32 sx[8] = {-23, -12, 4, 21, 23, 10, -6, -20};
        static const f32 sy[8] = {-1, -4, -4.5f, -2, 1, 4, 4.5f, 3};
        for (s32 i = 0; i < 8; ++i) {
            o.x[i] = sx[i] + 2.0f * (lattice(i, 1, m.seed) - 0.5f);
            o.y[i] = sy[i] + 1.0f * (lattice(i, 2, m.seed) - 0.5f);
        }
        o.n = 8;
        o.apex_x = 0.0f;
        o.apex_y = 0.0f;
        return o;
    }
    o.n = 7;
    for (s32 i = 0; i < o.n; ++i) {
        const f32 a = 2.0f * kPi * (static_cast<f32>(i) + 0.4f * lattice(i, 3, m.seed)) / 7.0f;
        const f32 r = 21.0f * (0.62f + 0.38f * lattice(i, 4, m.seed));
        o.x[i] = r * std::cos(a);
        o.y[i] = r * std::sin(a);
    }
    o.apex_x = 4.0f * (lattice(9, 5, m.seed) - 0.5f);
    o.apex_y = 4.0f * (lattice(9, 6, m.seed) - 0.5f);
    return o;
}

f32 cross(f32 ax, f32 ay, f32 bx, f32 by) {
    return ax * by - ay * bx;
}

f32 segment_distance(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by) {
    const f32 dx = bx - ax, dy = by - ay;
    const f32 t = clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// ---- the finishing moves' and the palaces' art ----

// A pale soul: a glowing head with a face, a tapering tail that wavers below it.
texture_desc soul(const char* name, const rgba& tint, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [tint, seed](u32, f32 x, f32 y) {
        const f32 dx = (x - 16.0f) / 8.0f, dy = (y - 12.0f) / 9.0f;
        const f32 r = std::hypot(dx, dy);
        const f32 n = noise(x, y, 5.0f, seed);
        const f32 head = smooth((1.0f - r) * 3.0f);
        const f32 t = (y - 14.0f) / 17.0f; // 0 under the head, 1 at the tail's tip
        f32 tail = 0.0f;
        if (t > 0.0f && t < 1.0f) {
            const f32 sway = 3.0f * std::sin(t * 6.0f + static_cast<f32>(seed % 7)) * t;
            const f32 width = 6.5f * (1.0f - t) + 0.6f;
            tail = smooth((1.0f - std::fabs(x - 16.0f - sway) / width) * 2.0f) * (1.0f - t);
        }
        const f32 eyes = std::max(smooth(1.0f - std::hypot(x - 13.0f, y - 11.0f) / 1.9f),
                                  smooth(1.0f - std::hypot(x - 19.0f, y - 11.0f) / 1.9f));
        const f32 mouth = smooth(1.0f - std::hypot((x - 16.0f) / 1.8f, (y - 16.0f) / 2.4f));
        rgba c = mix(tint, {1, 1, 1, 1}, smooth(1.0f - r * 1.2f) * (0.7f + 0.3f * n));
        c = mix(c, {0.12f, 0.14f, 0.22f, 1}, std::max(eyes, 0.9f * mouth) * head);
        const f32 halo = 0.35f * std::exp(-r * r * 1.3f);
        return rgba{c.r, c.g, c.b, std::max(std::max(head, 0.8f * tail) * (0.75f + 0.25f * n), halo)};
    });
}

// A soft glow, brightest at its centre.
texture_desc glow(const char* name, const rgba& tint, f32 radius) {
    return sheet(name, 32, 32, 32, 1, [tint, radius](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / radius;
        const rgba c = mix(tint, {1, 1, 1, 1}, smooth(1.0f - 2.0f * d));
        return rgba{c.r, c.g, c.b, std::exp(-d * d * 2.5f) * smooth((1.0f - d) * 4.0f)};
    });
}

texture_desc tongue_bead() {
    return sheet("fx_zogmar_tongue", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 12.0f;
        const f32 shine = smooth(1.0f - std::hypot(x - 12.5f, y - 11.5f) / 4.0f);
        const f32 n = noise(x, y, 3.0f, 19);
        rgba c = mix({0.55f, 0.08f, 0.16f, 1}, {0.92f, 0.42f, 0.50f, 1}, smooth(1.0f - d) * (0.8f + 0.2f * n));
        c = mix(c, {1, 0.92f, 0.94f, 1}, 0.8f * shine);
        return rgba{c.r, c.g, c.b, smooth((1.0f - d) * 5.0f)};
    });
}

texture_desc acid_splat() {
    return sheet("fx_acid_splat", 64, 32, 32, 4, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 3.0f;
        const f32 n = noise(x, y, 4.0f, 83 + k);
        const f32 d = std::hypot(x - 16.0f, y - 16.0f);
        f32 v = smooth(1.0f - d / (5.0f + 5.0f * t) + 0.6f * (n - 0.5f));
        for (int i = 0; i < 8; ++i) {
            const f32 a = 2.0f * kPi * (static_cast<f32>(i) + lattice(i, 3, 83)) / 8.0f;
            const f32 reach = (6.0f + 6.0f * lattice(i, 4, 83)) * (0.6f + 0.7f * t);
            const f32 px = 16.0f + reach * std::cos(a), py = 16.0f + reach * std::sin(a);
            v = std::max(v, smooth(1.0f - std::hypot(x - px, y - py) / (2.2f - 0.8f * t)));
        }
        const rgba c = mix({0.35f, 0.62f, 0.08f, 1}, {0.75f, 0.95f, 0.35f, 1}, n);
        return rgba{c.r, c.g, c.b, v * (1.0f - 0.35f * t)};
    });
}

texture_desc acid_steam() {
    return sheet("fx_acid_steam", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 n = noise(x, y, 6.0f, 97);
        const f32 d = std::hypot((x - 16.0f) / 11.0f, (y - 17.0f) / 13.0f);
        const rgba c = mix({0.45f, 0.75f, 0.25f, 1}, {0.8f, 0.95f, 0.65f, 1}, n);
        return rgba{c.r, c.g, c.b, smooth((1.0f - d) * 1.6f + 0.7f * (n - 0.5f)) * 0.85f};
    });
}

// Forks of lightning: a jagged bolt across each cell with a branch, brightest along its spine.
texture_desc electric_arc() {
    return sheet("fx_okthar_arc", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        f32 d = 99.0f;
        f32 ax = 1.0f + 3.0f * lattice(s32(k), 0, 211), ay = 1.0f + 14.0f * lattice(s32(k), 1, 211);
        for (int j = 1; j <= 4; ++j) {
            const f32 bx = 1.0f + 3.5f * static_cast<f32>(j), by = 2.0f + 12.0f * lattice(s32(k), j + 1, 211);
            d = std::min(d, segment_distance(x, y, ax, ay, bx, by));
            if (j == 2) {
                const f32 cx = bx + 3.0f, cy = by + (lattice(s32(k), 9, 211) < 0.5f ? -5.0f : 5.0f);
                d = std::min(d, 1.4f * segment_distance(x, y, bx, by, cx, cy));
            }
            ax = bx, ay = by;
        }
        const f32 spine = smooth(1.0f - d / 0.9f), glow = std::exp(-d * d / 4.0f);
        const rgba c = mix({0.45f, 0.6f, 1.0f, 1}, {1, 1, 1, 1}, spine);
        // Faded out at the cell's border, so no fork is cut off by its neighbour.
        const f32 border = std::min(std::min(x, 16.0f - x), std::min(y, 16.0f - y));
        return rgba{c.r, c.g, c.b, std::max(spine, 0.6f * glow) * smooth((border - 0.5f) / 1.5f)};
    });
}

texture_desc electric_smoke() {
    return sheet("fx_okthar_smoke", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        const f32 n = noise(x * 2.0f, y * 2.0f, 5.0f, 131 + k);
        const f32 d = std::hypot(x - 8.0f, y - 8.5f + 1.5f * t) / (3.5f + 3.5f * t);
        const rgba c = mix({0.75f, 0.8f, 1.0f, 1}, {0.55f, 0.57f, 0.62f, 1}, t);
        return rgba{c.r, c.g, c.b, smooth((1.0f - d) * 1.5f + 0.6f * (n - 0.5f)) * (1.0f - 0.7f * t)};
    });
}

texture_desc fragments(const char* name, u32 cell_h, const material& m) {
    const outline o = make_outline(m);
    return sheet(name, 256, 64, cell_h, 12, [o, m, cell_h](u32 k, f32 px, f32 py) {
        const f32 turn = 2.0f * kPi * static_cast<f32>(k) / 12.0f;
        const f32 ca = std::cos(turn), sa = std::sin(turn);
        const f32 roll = std::cos(turn); // the roll about the horizontal axis follows the turn
        const f32 squash = std::max(std::fabs(roll), 0.3f);
        const bool back = roll < 0.0f;
        // Back from the picture to the fragment's plane.
        const f32 u = px - 32.0f, v = (py - 0.5f * static_cast<f32>(cell_h)) / squash;
        const f32 x = u * ca + v * sa, y = -u * sa + v * ca;
        s32 facet = -1;
        f32 edge = 1e9f;
        for (s32 i = 0; i < o.n; ++i) {
            const s32 j = (i + 1) % o.n;
            edge = std::min(edge, segment_distance(x, y, o.x[i], o.y[i], o.x[j], o.y[j]));
            const f32 c0 = cross(o.x[i] - o.apex_x, o.y[i] - o.apex_y, x - o.apex_x, y - o.apex_y);
            const f32 c1 = cross(o.x[j] - o.x[i], o.y[j] - o.y[i], x - o.x[i], y - o.y[i]);
            const f32 c2 = cross(o.apex_x - o.x[j], o.apex_y - o.y[j], x - o.x[j], y - o.y[j]);
            if (c0 >= 0 && c1 >= 0 && c2 >= 0) facet = i;
        }
        if (facet < 0) return rgba{0, 0, 0, 0};
        // The facet slopes from the ridge down to its edge.
        const s32 j = (facet + 1) % o.n;
        f32 ox = 0.5f * (o.x[facet] + o.x[j]) - o.apex_x, oy = 0.5f * (o.y[facet] + o.y[j]) - o.apex_y;
        const f32 ol = std::max(std::hypot(ox, oy), 1e-3f);
        const f32 tilt = 0.55f + 0.3f * lattice(facet, 7, m.seed);
        f32 nx = tilt * ox / ol, ny = tilt * oy / ol, nz = 1.0f;
        // Turned with the fragment, then rolled; the face seen from the back is mirrored.
        const f32 tx = nx * ca - ny * sa, ty = nx * sa + ny * ca;
        const f32 rs = std::sqrt(std::max(0.0f, 1.0f - roll * roll));
        nx = tx;
        ny = ty * roll - nz * rs;
        nz = ty * rs + nz * roll;
        if (nz < 0) nx = -nx, ny = -ny, nz = -nz;
        const f32 nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        const f32 lit = std::max(0.0f, (0.2f * nx - 0.85f * ny + 0.5f * nz) / (nl * 1.0124f));
        // Grain: speckled stone, or wood's stripes along the sliver.
        f32 grain = noise(x * 1.7f + 40.0f, y * 1.7f, m.grain_scale, m.seed);
        if (m.splinter)
            grain = 0.5f + 0.5f * std::sin(y * 2.6f + 3.0f * noise(x, y * 3.0f, 6.0f, m.seed));
        rgba c = mix(m.dark, m.light, grain);
        if (m.socket) {
            const f32 d = std::hypot(x - 4.0f, y + 3.0f);
            c = mix(c, {0.22f, 0.17f, 0.12f, 1}, smooth((6.5f - d) / 1.5f));
        }
        f32 shade = (0.32f + 0.78f * lit) * (back ? 0.78f : 1.0f);
        shade *= 0.7f + 0.3f * smooth(edge / 1.6f); // a darker rim
        return rgba{c.r * shade, c.g * shade, c.b * shade, smooth(edge + 0.5f)};
    });
}

// A ribbon of falling water: bright threads along it, fading at its ends and sides.
texture_desc water_streak(const char* name, const rgba& tint, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [tint, seed](u32, f32 x, f32 y) {
        const f32 across = std::fabs(x - 16.0f) / 7.0f;
        const f32 along = smooth((14.5f - std::fabs(y - 16.0f)) / 5.0f);
        const f32 threads = noise(x * 3.0f, y * 0.35f, 4.0f, seed);
        const f32 body = std::exp(-2.2f * across * across) * smooth((1.0f - across * 0.62f) * 4.0f);
        const rgba c = mix(tint, {1, 1, 1, 1}, smooth(1.6f * threads - 0.5f));
        return rgba{c.r, c.g, c.b, body * along * (0.45f + 0.55f * threads)};
    });
}

// A crown of spray: droplets thrown up and out from the foot, spreading and thinning as they fall.
texture_desc splash_crown() {
    return sheet("fx_seabeast_splash", 128, 42, 64, 6, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 5.0f;
        const f32 cx = 21.0f, foot = 56.0f;
        const f32 dx = (x - cx) / (6.0f + 12.0f * t);
        const f32 rise = 14.0f + 26.0f * std::sqrt(t) - 10.0f * t * t;
        // The crown: a wall of spray whose top is a parabola over the foot.
        const f32 top = foot - rise * (1.0f - dx * dx);
        const f32 in_crown = smooth((y - top) / 3.0f) * smooth((foot + 3.0f - y) / 3.0f) *
                             smooth((1.0f - std::fabs(dx)) * 4.0f);
        const f32 n = noise(x * 1.4f, y * 1.1f + 30.0f * f32(k), 3.5f, 733);
        const f32 drops = lattice(s32(x / 2.0f), s32(y / 2.0f) + 40 * s32(k), 757) > 0.82f ? 1.0f : 0.0f;
        const f32 above = smooth((top - y) / 6.0f) * smooth((1.2f - std::fabs(dx)) * 3.0f) *
                          smooth((y - (foot - rise - 8.0f)) / 3.0f);
        const f32 foam = smooth(1.0f - std::hypot((x - cx) / (15.0f + 4.0f * t), (y - foot) / 4.0f));
        const f32 a = std::max({in_crown * (0.35f + 0.65f * n) * (1.0f - 0.55f * t),
                                drops * above * (1.0f - 0.4f * t), foam * (0.8f - 0.5f * t)});
        const f32 inside = smooth((x - 1.0f) / 1.5f) * smooth((41.0f - x) / 1.5f) *
                           smooth((y - 1.0f) / 1.5f) * smooth((63.0f - y) / 1.5f);
        const rgba c = mix({0.72f, 0.82f, 0.88f, 1}, {1, 1, 1, 1}, n);
        return rgba{c.r, c.g, c.b, a * inside};
    });
}

// A wide bank of cloud: overlapping lumps, brighter on top.
texture_desc cloud_bank(const char* name, const rgba& lit, const rgba& shade, u32 seed) {
    return sheet(name, 64, 64, 64, 1, [lit, shade, seed](u32, f32 x, f32 y) {
        static const f32 lumps[6][3] = {{32, 36, 15}, {18, 38, 11}, {46, 38, 11},
                                        {25, 28, 11}, {39, 27, 12}, {32, 42, 12}};
        const f32 n = noise(x, y, 8.0f, seed);
        f32 clear = 1.0f;
        for (const auto& l : lumps) {
            const f32 d = std::hypot((x - l[0]) / 1.1f, y - l[1]) / l[2];
            clear *= 1.0f - 0.7f * smooth(1.1f * (1.0f - d) + 0.6f * (n - 0.5f));
        }
        const f32 rim = smooth((29.0f - std::hypot(x - 32.0f, (y - 35.0f) * 1.4f)) / 6.0f);
        const rgba c = mix(shade, lit, clamp01((44.0f - y) / 22.0f) * (0.7f + 0.3f * n));
        return rgba{c.r, c.g, c.b, 0.85f * (1.0f - clear) * (0.6f + 0.4f * n) * rim};
    });
}

// Sand blown along the floor: a long, thin, broken streak.
texture_desc dust_streak() {
    return sheet("fx_drum_wind_dust", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 along = smooth((14.0f - std::fabs(x - 16.0f)) / 6.0f);
        const f32 across = std::fabs(y - 17.0f) / 3.5f;
        const f32 n = noise(x * 0.4f, y * 2.5f, 3.0f, 811);
        const f32 body = std::exp(-2.0f * across * across) * smooth((1.0f - across * 0.3f) * 4.0f);
        const rgba c = mix({0.7f, 0.58f, 0.42f, 1}, {0.9f, 0.8f, 0.64f, 1}, n);
        return rgba{c.r, c.g, c.b, 0.5f * body * along * (0.4f + 0.6f * n)};
    });
}

// A puff kicked up by a foot: a small sandy cloud, lumpy at its edge.
texture_desc dust_puff() {
    return sheet("fx_dust_puff", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 n = noise(x, y, 4.0f, 823);
        const f32 d = std::hypot(x - 16.0f, y - 17.0f) / (11.0f + 3.0f * (n - 0.5f));
        const f32 body = smooth((1.0f - d) * 2.5f) * smooth((14.5f - std::hypot(x - 16.0f, y - 17.0f)) / 2.0f);
        const f32 shade = 0.85f + 0.15f * clamp01((24.0f - y) / 14.0f);
        const rgba c = mix({0.8f, 0.72f, 0.58f, 1}, {0.97f, 0.93f, 0.84f, 1}, n);
        return rgba{c.r * shade, c.g * shade, c.b * shade, 0.8f * body * (0.55f + 0.45f * n)};
    });
}

} // namespace

std::vector<effect_sheet> with_zyp_sheets(const std::vector<effect_sheet>& others) {
    const material tomb = {{0.93f, 0.84f, 0.68f, 1}, {0.70f, 0.58f, 0.44f, 1}, 5.0f, 31, false,
                           false};
    const material lair = {{0.56f, 0.58f, 0.64f, 1}, {0.30f, 0.31f, 0.37f, 1}, 4.0f, 47, false,
                           false};
    const material bone = {{0.98f, 0.95f, 0.86f, 1}, {0.80f, 0.74f, 0.60f, 1}, 7.0f, 53, false,
                           true};
    const material marble = {{0.95f, 0.95f, 0.97f, 1}, {0.66f, 0.68f, 0.72f, 1}, 3.0f, 61, false,
                             false};
    const material wood = {{0.80f, 0.60f, 0.36f, 1}, {0.52f, 0.34f, 0.17f, 1}, 6.0f, 71, true,
                           false};
    std::vector<effect_sheet> all = with_arena_fx_sheets(others);
    all.push_back({0x1007C, electric_smoke()});
    all.push_back({0x1050003, soul("fx_grounds_soul", {0.7f, 0.8f, 1.0f, 1}, 5)});
    all.push_back({0x1050004, glow("fx_grounds_soul_tail", {0.65f, 0.75f, 1.0f, 1}, 9.0f)});
    all.push_back({0x1060002, soul("fx_palace_soul", {0.72f, 1.0f, 0.8f, 1}, 3)});
    all.push_back({0x1060003, glow("fx_palace_soul_tail", {0.7f, 1.0f, 0.78f, 1}, 9.0f)});
    all.push_back({0x808C0015, soul("fx_yrvan_soul", {0.85f, 1.0f, 0.85f, 1}, 11)});
    all.push_back({0x808C0016, glow("fx_yrvan_soul_tail", {0.8f, 1.0f, 0.8f, 1}, 8.0f)});
    all.push_back({0x80B10018, electric_arc()});
    all.push_back({0x80E30006, tongue_bead()});
    all.push_back({0x80E30014, acid_splat()});
    all.push_back({0x80E30015, acid_steam()});
    all.push_back({0x10074, dust_cloud()});
    all.push_back({0x10083, soft_puff()});
    all.push_back({0x80820014, summoned_flame()});
    all.push_back({0x80ca000d, fly()});
    all.push_back({0x80d40010, stomp_dust()});
    all.push_back({0x1030006, ember()});
    all.push_back({0x1080013, fragments("fx_marble_shards", 85, marble)});
    all.push_back({0x1080014, fragments("fx_wood_splinters", 64, wood)});
    all.push_back({0x1260003, fragments("fx_tomb_shards", 85, tomb)});
    all.push_back({0x12b0001, fragments("fx_lair_shards", 85, lair)});
    all.push_back({0x12b0002, fragments("fx_bone_shards", 85, bone)});
    all.push_back({0x1000005, ice_shard_sheet()});
    all.push_back({0x80B10019, charred_lump_sheet()});
    all.push_back({0xFF0001, water_streak("fx_fortress_falls", {0.62f, 0.7f, 0.9f, 1}, 839)});
    all.push_back({0x1040007, water_streak("fx_seabeast_falls", {0.7f, 0.8f, 0.86f, 1}, 853)});
    all.push_back({0x1040006, splash_crown()});
    all.push_back({0xFD0013, cloud_bank("fx_dragonfly_clouds", {1, 1, 1, 1}, {0.8f, 0.82f, 0.86f, 1}, 859)});
    all.push_back({0x1030004, cloud_bank("fx_portal_clouds", {0.78f, 0.84f, 0.9f, 1}, {0.5f, 0.56f, 0.64f, 1}, 863)});
    all.push_back({0xFE0015, dust_streak()});
    all.push_back({0x10084, dust_puff()});
    std::sort(all.begin(), all.end(),
              [](const effect_sheet& a, const effect_sheet& b) { return a.art_id < b.art_id; });
    return all;
}

} // namespace content
