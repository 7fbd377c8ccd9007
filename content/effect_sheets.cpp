// The particle effects' art, painted per pixel from soft radial shapes and value noise; every sheet
// is square, its cells numbered row by row from the top left, as the flip-books read them:
// - 0x10011 smoke, 128: six 42 x 64 cells, a grey puff that grows, rises and thins;
// - 0x10013 embers, 64: twelve 16 x 21 cells, a spark that glows white-yellow and dims to red;
// - 0x10075 fireball, 64: sixteen 16 x 16 cells, a flame ball that swells from white through
//   orange to a dark red wisp;
// - 0xFB0001 the acid-bath statue's vomit, 32: one green-yellow glob with a wet highlight;
// - 0xFB0002 its splat, 64: four 32 x 32 cells, a splash spreading into droplets;
// - 0x1040005 sea spray, 128: six 42 x 64 cells, a pale blue mist puff spreading out;
// - 0x1080015 the diamond's sparkle, 128: sixteen 32 x 32 cells, a four-pointed star that
//   flares and fades while it turns, its alpha in the sheet itself (row 0x16 is the strength
//   test's item bar);
// - the projectiles', in their fighters' shared art: flame flip-books like the fireball's (64:
//   sixteen 16 x 16 cells) in orange 0x808C0013, hot yellow 0x80EA000D and spirit green
//   0x80ED000D, with a matching 32-pixel ball each (0x808C0014, 0x80EA000E, 0x80ED000E);
//   fighter 4's crackling bolt 0x80960005, 128: four 64 x 64 cells of a violet ball throwing
//   arcs that turn from cell to cell; fighter 10's ball, four 32-pixel frames of blue arcs
//   0x80B10014 to 0x80B10017 (the first named "electricball", the name its model's material
//   gives); 32-pixel balls for fighter 14's green bolt 0x80C00014, the blood ball 0x80D90005
//   and the acid 0x80E30017, with the acid's mist 0x80E30016 and its drops 0x80E30013 (64:
//   sixteen 16 x 16 cells, a glossy bead thinning into a green haze);
//   fighter 18's fly ball 0x80CA000E, a clot of black flies; fighter 11's ice ray 0x80CF0011, a
//   six-pointed frost spark in a cold haze;
//   fighter 19's ice mist 0x80DE0013, glint 0x80DE0015 and frost burst 0x80DE0016 (64: sixteen
//   16 x 16 cells of a ring spreading into glittering motes);
// - the ropes, 32: fighter 0's twisted brown cord 0x80820007, fighter 13's steel chain link
//   0x80BB0007 (a blocked throw flashes the rope with the sweat drop 0x10082, content/yzu_sheets.cpp).
#include "content/effect_sheets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace content {

namespace paint {

u32 hash(u32 x, u32 y, u32 seed) {
    u32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

f32 lattice(s32 x, s32 y, u32 seed) {
    return static_cast<f32>(hash(u32(x), u32(y), seed) & 0xFFFF) / 65535.0f;
}

// Smooth value noise in 0 to 1 with a feature size of `scale` pixels, two octaves.
f32 noise(f32 x, f32 y, f32 scale, u32 seed) {
    f32 sum = 0.0f, weight = 0.0f, amp = 1.0f;
    for (int octave = 0; octave < 2; ++octave) {
        const f32 u = x / scale, v = y / scale;
        const s32 i = static_cast<s32>(std::floor(u)), j = static_cast<s32>(std::floor(v));
        f32 fu = u - static_cast<f32>(i), fv = v - static_cast<f32>(j);
        fu = fu * fu * (3 - 2 * fu);
        fv = fv * fv * (3 - 2 * fv);
        const f32 a = lattice(i, j, seed), b = lattice(i + 1, j, seed);
        const f32 c = lattice(i, j + 1, seed), d = lattice(i + 1, j + 1, seed);
        sum += amp * (a + (b - a) * fu + (c - a) * fv + (a - b - c + d) * fu * fv);
        weight += amp;
        amp *= 0.5f;
        scale *= 0.5f;
        seed += 101;
    }
    return sum / weight;
}

f32 clamp01(f32 v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
f32 smooth(f32 v) {
    v = clamp01(v);
    return v * v * (3 - 2 * v);
}
rgba mix(const rgba& a, const rgba& b, f32 t) {
    t = clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// A sheet of `cells` cells of w x h; paint(k, x, y) gives the colour at pixel (x, y) of cell k,
// x and y measured from the cell's top left. Pixels outside every cell are clear.
texture_desc sheet(const char* name, u32 size, u32 w, u32 h, u32 cells,
                   const std::function<rgba(u32, f32, f32)>& paint) {
    texture_desc t;
    t.name = name;
    t.width = t.height = t.original_width = t.original_height = size;
    t.rgba.assign(size_t(size) * size * 4, 0);
    const u32 columns = size / w;
    for (u32 k = 0; k < cells; ++k) {
        const u32 x0 = (k % columns) * w, y0 = (k / columns) * h;
        for (u32 y = 0; y < h && y0 + y < size; ++y)
            for (u32 x = 0; x < w && x0 + x < size; ++x) {
                const rgba c = paint(k, static_cast<f32>(x) + 0.5f, static_cast<f32>(y) + 0.5f);
                u8* p = &t.rgba[(size_t(y0 + y) * size + x0 + x) * 4];
                p[0] = static_cast<u8>(std::lround(clamp01(c.r) * 255));
                p[1] = static_cast<u8>(std::lround(clamp01(c.g) * 255));
                p[2] = static_cast<u8>(std::lround(clamp01(c.b) * 255));
                p[3] = static_cast<u8>(std::lround(clamp01(c.a) * 255));
            }
    }
    return t;
}

} // namespace paint

namespace {

using namespace paint;

// A billowing puff: three overlapping lobes whose density falls off from their centres, broken up
// by noise.
f32 puff(f32 x, f32 y, f32 cx, f32 cy, f32 radius, u32 seed) {
    const f32 n = noise(x, y, radius * 0.5f, seed);
    f32 density = 0.0f;
    for (int lobe = 0; lobe < 3; ++lobe) {
        const f32 a = 2.1f * static_cast<f32>(lobe) + 6.0f * lattice(lobe, 5, seed);
        const f32 lx = cx + 0.35f * radius * std::cos(a), ly = cy + 0.3f * radius * std::sin(a);
        const f32 d = std::hypot(x - lx, y - ly) / (0.72f * radius);
        density = std::max(density, smooth(1.4f * (1.0f - d) + 0.5f * (n - 0.5f)));
    }
    return density * (0.6f + 0.4f * n);
}

texture_desc smoke() {
    return sheet("fx_smoke", 128, 42, 64, 6, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 5.0f;
        const f32 density = puff(x, y, 21.0f, 38.0f - 8.0f * t, 12.0f + 8.0f * t, 11 + k);
        const rgba c = mix({0.86f, 0.85f, 0.82f, 1}, {0.58f, 0.58f, 0.60f, 1}, t);
        return rgba{c.r, c.g, c.b, density * (1.0f - 0.6f * t)};
    });
}

texture_desc sea_spray() {
    return sheet("fx_sea_spray", 128, 42, 64, 6, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 5.0f;
        const f32 density = puff(x, y * 0.8f + 6.0f, 21.0f, 31.0f, 10.0f + 9.0f * t, 211 + k);
        const rgba c = mix({0.94f, 0.98f, 1.0f, 1}, {0.72f, 0.84f, 0.94f, 1}, t);
        return rgba{c.r, c.g, c.b, density * (0.9f - 0.6f * t)};
    });
}

texture_desc embers() {
    return sheet("fx_embers", 64, 16, 21, 12, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 11.0f;
        const f32 flicker = 0.85f + 0.15f * lattice(s32(k), 3, 7);
        const f32 d = std::hypot(x - 8.0f, (y - 10.5f) * 0.85f);
        const f32 core = smooth(1.0f - d / (2.6f - 1.2f * t));
        const f32 glow = std::exp(-d * d / (2.0f * (3.2f - 1.0f * t) * (3.2f - 1.0f * t)));
        const rgba hot = mix({1.0f, 0.97f, 0.75f, 1}, {1.0f, 0.55f, 0.12f, 1}, t * 1.5f);
        const rgba edge = mix({1.0f, 0.45f, 0.05f, 1}, {0.55f, 0.08f, 0.02f, 1}, t);
        const rgba c = mix(edge, hot, core);
        return rgba{c.r, c.g, c.b, flicker * (1.0f - 0.6f * t) * std::max(core, glow)};
    });
}

using fire_ramp = std::array<rgba, 4>;
const fire_ramp kFireRamp = {{{1.0f, 0.98f, 0.85f, 1},
                              {1.0f, 0.72f, 0.18f, 1},
                              {0.85f, 0.25f, 0.05f, 1},
                              {0.25f, 0.08f, 0.05f, 1}}};

// A flame ball swelling from hot to a dark wisp, through the ramp's four colours.
texture_desc fire_sheet(const char* name, const fire_ramp& ramp, u32 seed) {
    return sheet(name, 64, 16, 16, 16, [ramp, seed](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        const f32 radius = 3.0f + 4.6f * std::sqrt(t);
        const f32 d = std::hypot(x - 8.0f, y - 8.0f) / radius;
        const f32 n = noise(x + 16.0f * k, y, 3.0f, seed);
        const f32 body = smooth(1.0f - d + 0.45f * (n - 0.5f));
        const f32 heat = smooth(1.0f - d * 1.3f) * (1.0f - t);
        const f32 s = t * 3.0f * (1.0f - 0.5f * heat);
        const s32 i = std::min(2, static_cast<s32>(s));
        const rgba c = mix(ramp[i], ramp[i + 1], s - static_cast<f32>(i));
        return rgba{c.r, c.g, c.b, body * (1.0f - 0.75f * t * t)};
    });
}

// A four-pointed star turned by `turn`, with a round glow; 0 to 1.
f32 star(f32 x, f32 y, f32 cx, f32 cy, f32 length, f32 turn) {
    const f32 dx = x - cx, dy = y - cy;
    const f32 c = std::cos(turn), s = std::sin(turn);
    const f32 u = std::fabs(dx * c + dy * s), v = std::fabs(-dx * s + dy * c);
    auto ray = [&](f32 along, f32 across) {
        if (along > length) return 0.0f;
        const f32 width = 1.6f * (1.0f - along / length) + 0.3f;
        return smooth(1.0f - across / width) * (1.0f - along / length);
    };
    const f32 r = std::hypot(dx, dy);
    const f32 glow = std::exp(-r * r / (0.18f * length * length + 1.0f));
    return std::max({ray(u, v), ray(v, u), glow});
}

f32 sparkle_value(u32 k, f32 x, f32 y) {
    const f32 life = std::sin(kPi * static_cast<f32>(k + 1) / 17.0f);
    return star(x, y, 16.0f, 16.0f, 2.0f + 13.5f * life, static_cast<f32>(k) * kPi / 32.0f) *
           (0.35f + 0.65f * life);
}

texture_desc sparkle() {
    return sheet("fx_sparkle", 128, 32, 32, 16, [](u32 k, f32 x, f32 y) {
        const f32 v = sparkle_value(k, x, y);
        const rgba c = mix({0.55f, 0.75f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, v * 1.3f);
        return rgba{c.r, c.g, c.b, std::clamp(v * 1.2f, 0.0f, 1.0f)};
    });
}

const rgba kAcid = {0.55f, 0.78f, 0.12f, 1};
const rgba kAcidDark = {0.25f, 0.42f, 0.05f, 1};

texture_desc vomit_glob() {
    return sheet("fx_statue_vomit", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 14.0f;
        const f32 n = noise(x, y, 6.0f, 501);
        const f32 body = smooth((1.0f - d) * 3.0f + 0.6f * (n - 0.5f));
        const f32 shine = smooth(1.0f - std::hypot(x - 11.0f, y - 10.0f) / 4.5f);
        rgba c = mix(kAcidDark, kAcid, smooth(1.2f - d) * (0.7f + 0.3f * n));
        c = mix(c, {0.95f, 1.0f, 0.75f, 1}, shine * 0.8f);
        return rgba{c.r, c.g, c.b, body * 0.92f};
    });
}

texture_desc vomit_splat() {
    return sheet("fx_statue_splat", 64, 32, 32, 4, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 3.0f;
        const f32 dx = x - 16.0f, dy = y - 16.0f;
        const f32 r = std::hypot(dx, dy);
        const f32 a = std::atan2(dy, dx);
        // A splash whose rim is lobed, and droplets thrown out along eight directions.
        const f32 rim = (5.0f + 6.0f * t) * (1.0f + 0.25f * std::sin(5.0f * a + 1.3f));
        f32 v = smooth((rim - r) / 2.0f);
        for (int i = 0; i < 8; ++i) {
            const f32 da = static_cast<f32>(i) * kPi / 4.0f + 0.4f * lattice(i, 0, 77);
            const f32 reach = (7.0f + 8.0f * t) * (0.7f + 0.3f * lattice(i, 1, 77));
            const f32 px = 16.0f + reach * std::cos(da), py = 16.0f + reach * std::sin(da);
            v = std::max(v, smooth(1.0f - std::hypot(x - px, y - py) / (2.2f - 0.8f * t)));
        }
        const rgba c = mix(kAcidDark, kAcid, 0.5f + 0.5f * noise(x + 32.0f * k, y, 4.0f, 9));
        return rgba{c.r, c.g, c.b, v * (0.95f - 0.35f * t)};
    });
}

// ---- the projectiles' art ----

// A glowing ball: a hot core, a coloured body broken by noise, a soft halo.
texture_desc orb(const char* name, const rgba& core, const rgba& body, f32 radius, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [core, body, radius, seed](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / radius;
        const f32 n = noise(x, y, 4.0f, seed);
        const f32 ball = smooth((1.0f - d) * 2.5f + 0.5f * (n - 0.5f));
        const f32 halo = std::exp(-d * d * 1.6f) * 0.55f;
        const rgba c = mix(body, core, smooth(1.0f - d * 1.6f) * (0.7f + 0.3f * n));
        return rgba{c.r, c.g, c.b, std::max(ball, halo)};
    });
}

// Crackling energy: a bright ball with jagged arcs thrown out from it, turning from cell to
// cell.
f32 energy_value(u32 k, f32 x, f32 y, f32 centre, f32 reach, u32 seed) {
    const f32 dx = x - centre, dy = y - centre;
    const f32 r = std::hypot(dx, dy);
    const f32 a = std::atan2(dy, dx);
    f32 v = smooth(1.0f - r / (0.3f * reach)) + 0.6f * std::exp(-r * r / (0.2f * reach * reach));
    for (int arc = 0; arc < 5; ++arc) {
        const f32 base = 2.0f * kPi * (static_cast<f32>(arc) + lattice(arc, s32(k), seed)) / 5.0f +
                         0.9f * static_cast<f32>(k);
        const f32 wander =
            0.35f * (noise(r * 1.5f, static_cast<f32>(arc * 7 + k), 3.0f, seed) - 0.5f);
        f32 da = std::fabs(a - base - wander * (r / reach) * 2.0f);
        da = std::fmin(da, 2.0f * kPi - da);
        const f32 across = da * r;
        if (r < reach) v = std::max(v, smooth(1.0f - across / 1.1f) * (1.0f - r / reach));
    }
    return clamp01(v);
}

texture_desc energy(const char* name, u32 size, u32 cell, u32 cells, const rgba& tint, u32 seed) {
    const f32 half = static_cast<f32>(cell) * 0.5f;
    return sheet(name, size, cell, cell, cells, [=](u32 k, f32 x, f32 y) {
        const f32 v = energy_value(k, x, y, half, half * 0.95f, seed);
        const rgba c = mix(tint, {1.0f, 1.0f, 1.0f, 1}, v * v);
        return rgba{c.r, c.g, c.b, v};
    });
}

// One frame of the bolt's animated ball.
texture_desc electric_frame(const char* name, u32 k) {
    return sheet(name, 32, 32, 32, 1, [k](u32, f32 x, f32 y) {
        const f32 v = energy_value(k, x, y, 16.0f, 15.0f, 431);
        const rgba c = mix({0.35f, 0.55f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, v);
        const f32 glow = 0.25f * smooth(1.0f - std::hypot(x - 16.0f, y - 16.0f) / 14.0f);
        return rgba{c.r, c.g, c.b, std::max(v, glow)};
    });
}

// Fighter 16's acid, a flip-book of sixteen cells: a glossy bead with a bright highlight in the
// first, thinning over the cells into a loose green haze with a few droplets left in it.
texture_desc acid_drops() {
    return sheet("fx_acid_drops", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        const f32 bead = smooth((4.2f - 2.2f * t - std::hypot(x - 8.0f, y - 8.0f)) / 1.2f);
        f32 drops = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const f32 a = 2.0f * kPi * lattice(i, s32(k), 43);
            const f32 reach = (1.5f + 4.0f * lattice(i, 2, 43)) * t;
            drops = std::max(drops, smooth(1.0f - std::hypot(x - 8.0f - reach * std::cos(a),
                                                             y - 8.0f - reach * std::sin(a)) / 1.3f));
        }
        const f32 n = noise(x * 2.0f + 9.0f * static_cast<f32>(k), y * 2.0f, 4.0f, 43);
        const f32 haze = t * smooth((6.5f - std::hypot(x - 8.0f, y - 8.0f)) / 3.0f) * (0.3f + 0.4f * n);
        const f32 body = std::max(bead, drops * (1.0f - 0.5f * t));
        const f32 shine = smooth(1.0f - std::hypot(x - 6.6f, y - 6.4f) / 1.6f) * bead;
        rgba c = mix({0.55f, 0.95f, 0.2f, 1}, {0.85f, 1.0f, 0.45f, 1}, body);
        c = mix(c, {1, 1, 1, 1}, shine);
        const f32 edge = smooth(std::min(std::min(x, 16.0f - x), std::min(y, 16.0f - y)) - 0.5f);
        return rgba{c.r, c.g, c.b, std::max(body, haze) * edge};
    });
}
// Fighter 18's fly ball: a clot of two dozen black flies, thicker at the middle, their wings
// catching a grey glint.
texture_desc fly_clot() {
    return sheet("fx_keshult_flies", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        f32 body = 0.0f, wing = 0.0f;
        for (int i = 0; i < 24; ++i) {
            const f32 a = 2.0f * kPi * lattice(i, 1, 61);
            const f32 reach = 12.0f * std::sqrt(lattice(i, 2, 61));
            const f32 px = 16.0f + reach * std::cos(a), py = 16.0f + reach * std::sin(a);
            body = std::max(body, smooth(1.0f - std::hypot(x - px, y - py) / 1.5f));
            wing = std::max(wing, 0.45f * smooth(1.0f - std::hypot(x - px - 1.3f, y - py + 0.9f) / 1.7f));
        }
        if (body >= wing) return rgba{0.08f, 0.07f, 0.05f, body};
        return rgba{0.55f, 0.6f, 0.65f, wing};
    });
}
texture_desc mist(const char* name, const rgba& colour, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [colour, seed](u32, f32 x, f32 y) {
        return rgba{colour.r, colour.g, colour.b, puff(x, y, 16.0f, 16.0f, 11.0f, seed) * colour.a};
    });
}

// A frost flash: a bright ring spreading out, breaking into glittering motes as it fades.
texture_desc ice_burst() {
    return sheet("fx_ice_burst", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = static_cast<f32>(k) / 15.0f;
        const f32 r = std::hypot(x - 8.0f, y - 8.0f);
        const f32 ring_r = 1.5f + 4.5f * std::sqrt(t);
        const f32 ring = smooth(1.0f - std::fabs(r - ring_r) / (1.2f + 1.0f * t));
        const f32 core = smooth(1.0f - r / (3.5f * (1.0f - t) + 0.5f));
        const f32 motes = lattice(s32(x), s32(y) + 16 * s32(k), 613) > 0.8f ? 1.0f : 0.0f;
        // Everything stays inside the cell's circle.
        const f32 inside = smooth((7.2f - r) / 1.5f);
        const f32 v = inside * std::max({ring * (1.0f - 0.6f * t), core, motes * t});
        const rgba c = mix({0.55f, 0.8f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, v);
        return rgba{c.r, c.g, c.b, v * (1.0f - 0.6f * t * t)};
    });
}

texture_desc ice_glint() {
    return sheet("fx_ice_glint", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 v = star(x, y, 16.0f, 16.0f, 14.0f, kPi / 4.0f);
        const rgba c = mix({0.55f, 0.85f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, v);
        return rgba{c.r, c.g, c.b, v};
    });
}

// A shard of frost: a bright six-pointed spark over a soft cold haze, speckled with rime.
texture_desc ice_ray() {
    return sheet("fx_ice_ray", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 spark = std::max(star(x, y, 16.0f, 16.0f, 15.0f, 0.0f),
                                   0.7f * star(x, y, 16.0f, 16.0f, 10.0f, kPi / 6.0f));
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 16.0f;
        const f32 haze = std::exp(-d * d * 4.0f) * 0.5f;
        const f32 rime = noise(x, y, 3.0f, 47) > 0.72f ? 0.35f * (1.0f - d) : 0.0f;
        const f32 a = clamp01(spark + haze + rime);
        const rgba c = mix({0.45f, 0.7f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, clamp01(spark * 1.2f));
        return rgba{c.r, c.g, c.b, a};
    });
}

// A round knot of twisted cord, lit from the top left: the rope's particles overlap into a line.
texture_desc cord() {
    return sheet("fx_spear_cord", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 r = std::hypot(x - 16.0f, y - 16.0f);
        const f32 body = smooth((10.0f - r) / 2.0f);
        const f32 twist = 0.5f + 0.5f * std::sin((x + y) * 0.9f);
        const f32 light = clamp01(0.75f - (x + y - 32.0f) / 28.0f);
        const rgba c = mix({0.22f, 0.13f, 0.06f, 1}, {0.72f, 0.55f, 0.32f, 1}, light * (0.55f + 0.45f * twist));
        return rgba{c.r, c.g, c.b, body};
    });
}

// One steel link of a chain seen edge on, with a glint.
texture_desc chain_link() {
    return sheet("fx_hook_chain", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 dx = (x - 16.0f) / 6.0f, dy = (y - 16.0f) / 10.0f;
        const f32 e = std::sqrt(dx * dx + dy * dy);
        const f32 ring = smooth(1.0f - std::fabs(e - 1.0f) / 0.35f);
        const f32 glint = smooth(1.0f - std::hypot(x - 12.0f, y - 10.0f) / 4.0f);
        const rgba c = mix({0.3f, 0.32f, 0.36f, 1}, {0.85f, 0.88f, 0.95f, 1}, 0.35f * ring + glint);
        return rgba{c.r, c.g, c.b, ring};
    });
}

const fire_ramp kTorchRamp = {{{1.0f, 1.0f, 0.9f, 1},
                               {1.0f, 0.88f, 0.3f, 1},
                               {0.95f, 0.45f, 0.08f, 1},
                               {0.3f, 0.12f, 0.05f, 1}}};
const fire_ramp kSpiritRamp = {{{0.92f, 1.0f, 0.9f, 1},
                                {0.55f, 1.0f, 0.5f, 1},
                                {0.15f, 0.75f, 0.2f, 1},
                                {0.04f, 0.22f, 0.08f, 1}}};
} // namespace

const std::vector<effect_sheet>& effect_sheets() {
    static const std::vector<effect_sheet> sheets = {
        {0x10011, smoke()},
        {0x10013, embers()},
        {0x10075, fire_sheet("fx_fireball", kFireRamp, 75)},
        {0xFB0001, vomit_glob()},
        {0xFB0002, vomit_splat()},
        {0x1040005, sea_spray()},
        {0x1080015, sparkle()},
        // The projectiles'.
        {0x80820007, cord()},
        {0x808C0013, fire_sheet("fx_yrvan_fire", kFireRamp, 81)},
        {0x808C0014, orb("fx_yrvan_fire_ball", {1, 0.95f, 0.7f, 1}, {1, 0.45f, 0.08f, 1}, 11, 3)},
        {0x80960005, energy("fx_weskagholan_bolt", 128, 64, 4, {0.62f, 0.3f, 1.0f, 1}, 17)},
        {0x80B10014, electric_frame("electricball", 0)},
        {0x80B10015, electric_frame("electricball1", 1)},
        {0x80B10016, electric_frame("electricball2", 2)},
        {0x80B10017, electric_frame("electricball3", 3)},
        {0x80BB0007, chain_link()},
        {0x80C00014, orb("fx_ulvent_bolt", {0.9f, 1, 0.75f, 1}, {0.35f, 0.85f, 0.2f, 1}, 10, 29)},
        {0x80CA000E, fly_clot()},
        {0x80CF0011, ice_ray()},
        {0x80D90005, orb("fx_blood_ball", {0.85f, 0.3f, 0.3f, 1}, {0.45f, 0.02f, 0.04f, 1}, 12, 5)},
        {0x80DE0013, mist("fx_ice_mist", {0.85f, 0.93f, 1.0f, 0.8f}, 71)},
        {0x80DE0015, ice_glint()},
        {0x80DE0016, ice_burst()},
        {0x80E30013, acid_drops()},
        {0x80E30016, mist("fx_acid_mist", {0.7f, 0.85f, 0.35f, 0.7f}, 47)},
        {0x80E30017, orb("fx_acid_ball", {0.85f, 1, 0.5f, 1}, {0.35f, 0.6f, 0.05f, 1}, 11, 53)},
        {0x80EA000D, fire_sheet("fx_torch_fire", kTorchRamp, 91)},
        {0x80EA000E, orb("fx_torch_fire_ball", {1, 1, 0.85f, 1}, {1, 0.6f, 0.1f, 1}, 11, 7)},
        {0x80ED000D, fire_sheet("fx_spirit_fire", kSpiritRamp, 97)},
        {0x80ED000E, orb("fx_spirit_fire_ball", {0.9f, 1, 0.88f, 1}, {0.25f, 0.85f, 0.3f, 1}, 11, 9)},
    };
    static const std::vector<effect_sheet> all =
        with_effect_art(with_yzu_sheets(with_zyp_sheets(sheets)));
    return all;
}

void place_effect_sheets(u32 section_id, std::vector<section_entry>* entries) {
    for (const effect_sheet& s : effect_sheets()) {
        if (s.art_id >> 16 != section_id) continue;
        const u32 entry = s.art_id & 0xFFFF;
        while (entries->size() < entry) {
            texture_desc pad;
            pad.name = "fx_pad" + std::to_string(entries->size());
            entries->push_back(texture_entry(pad));
        }
        if (entries->size() == entry)
            entries->push_back(texture_entry(s.texture));
        else
            (*entries)[entry] = texture_entry(s.texture);
    }
}

} // namespace content
