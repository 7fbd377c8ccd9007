// The arena textures are value noise and cell patterns over two colours; every texture is
// deterministic in its name, so two arenas using one pattern still differ.
#include "content/arena_textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace content {

namespace {

// Unsigned arithmetic wraps, so negative coordinates hash as well as positive ones. Every painter
// draws its randomness from here, so changing a constant repaints every pattern.
u32 hash2(s32 x, s32 y, u32 seed) {
    u32 h = static_cast<u32>(x) * 0x8DA6B343u ^ static_cast<u32>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x85EBCA6Bu;
    h ^= h >> 16;
    return h;
}

// The low 16 bits over 65535, so both 0 and 1 can come out.
f32 rnd(s32 x, s32 y, u32 seed) { return static_cast<f32>(hash2(x, y, seed) & 0xFFFF) / 65535.0f; }

// The slope is zero at t = 0 and t = 1, so neighbouring noise cells join without a crease.
f32 smooth(f32 t) { return t * t * (3.0f - 2.0f * t); }

// Value noise in [0, 1] that wraps every `period` cells.
f32 noise(f32 x, f32 y, s32 period, u32 seed) {
    // Floor, not a plain cast, which would round negative coordinates towards zero and push the
    // fraction out of [0, 1).
    const s32 x0 = static_cast<s32>(std::floor(x)), y0 = static_cast<s32>(std::floor(y));
    const f32 fx = smooth(x - static_cast<f32>(x0)), fy = smooth(y - static_cast<f32>(y0));
    auto at = [&](s32 i, s32 j) {
        // The remainder of a negative number is negative in C++, hence the second one: with period
        // 4, -1 becomes 3. Corner 4 becomes 0, so the right edge blends into the left column and
        // the noise tiles.
        return rnd(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const f32 a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Fractal noise over [0, 1)^2 that tiles.
f32 fbm(f32 u, f32 v, u32 seed, s32 base = 4, s32 octaves = 4) {
    f32 sum = 0.0f, amp = 0.5f, norm = 0.0f;
    s32 period = base;
    for (s32 o = 0; o < octaves; ++o) {
        // The scale and the wrap period are the same number, so u = 0 and u = 1 meet on the same
        // lattice column in every octave. Adding o to the seed gives each octave its own lattice.
        sum += amp * noise(u * static_cast<f32>(period), v * static_cast<f32>(period), period, seed + o);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    // Four octaves add up to a weight of 0.9375; dividing by it brings the result back to [0, 1].
    return sum / norm;
}

// Distance to the nearest and second-nearest cell point of a tiling n x n cell pattern.
void cells(f32 u, f32 v, s32 n, u32 seed, f32* d1, f32* d2, u32* id) {
    const f32 x = u * static_cast<f32>(n), y = v * static_cast<f32>(n);
    const s32 cx = static_cast<s32>(std::floor(x)), cy = static_cast<s32>(std::floor(y));
    *d1 = *d2 = 9.0f;
    // A point lies anywhere in its cell, so the nearest may be in a neighbouring one. The starting
    // distance of 9 exceeds any in this 3 x 3 block, so the first point always replaces it and *id
    // is always set.
    for (s32 j = -1; j <= 1; ++j)
        for (s32 i = -1; i <= 1; ++i) {
            const s32 gx = cx + i, gy = cy + j;
            // The wrapped cell picks the random offset while the unwrapped one places the point.
            // With n = 5, cell -1 borrows the offsets of cell 4 but stays left of the edge, so
            // distances run on across the seam.
            const s32 wx = ((gx % n) + n) % n, wy = ((gy % n) + n) % n;
            // Points keep to 0.15 to 0.85 of their cell, so two of them are never closer than 0.3
            // cells.
            const f32 px = static_cast<f32>(gx) + 0.15f + 0.7f * rnd(wx, wy, seed);
            const f32 py = static_cast<f32>(gy) + 0.15f + 0.7f * rnd(wx, wy, seed + 7);
            const f32 d = std::hypot(px - x, py - y);
            // A new nearest point pushes the old one down to second place; without that step d2 -
            // d1 would be wrong and the borders drawn from it would break up.
            if (d < *d1) {
                *d2 = *d1;
                *d1 = d;
                *id = hash2(wx, wy, seed + 3);
            } else if (d < *d2) {
                *d2 = d;
            }
        }
}

f32 clamp01(f32 t) { return std::clamp(t, 0.0f, 1.0f); }

// Channels run from 0 to 1, unlike the bytes of rgb. A painter that gives only three gets an
// opaque texel.
struct colour {
    f32 r, g, b, a = 1.0f;
};

// Also turns bytes into fractions, which is why painters call mix(a, a, 0) for a plain colour.
// From 200 to 100 at t = 0.25 gives 175 / 255, about 0.69.
colour mix(rgb a, rgb b, f32 t) {
    t = clamp01(t);
    return {(a[0] + (b[0] - a[0]) * t) / 255.0f, (a[1] + (b[1] - a[1]) * t) / 255.0f,
            (a[2] + (b[2] - a[2]) * t) / 255.0f};
}

// The result may pass 1; to_byte clamps it at the end. Alpha is not scaled.
colour shade(colour c, f32 k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

using painter = std::function<colour(f32 u, f32 v, rgb a, rgb b, u32 seed)>;

// Built on the first call and kept, so iterators into it stay valid. A painter gets the texel
// centre in u and v, with v growing downwards, and its result depends on its arguments alone.
const std::map<std::string, painter>& painters() {
    static const std::map<std::string, painter> p = {
        {"tiles",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 fx = u * 4 - std::floor(u * 4), fy = v * 4 - std::floor(v * 4);
             // In a 64-texel texture a tile is 16 texels wide, so 0.05 covers 0.8 of a texel: only
             // the first column and row of centres, at 0.03, fall in the grout.
             const bool grout = fx < 0.05f || fy < 0.05f;
             const s32 tx = static_cast<s32>(u * 4), ty = static_cast<s32>(v * 4);
             const f32 n = fbm(u, v, s, 8, 3);
             colour c = mix(a, a, 0);
             if ((tx + ty) % 2) c = mix(a, b, 0.35f);
             c = shade(c, 0.8f + 0.35f * n);
             return grout ? mix(b, b, 0) : c;
         }},
        {"flagstone",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             f32 d1, d2;
             u32 id;
             cells(u, v, 5, s, &d1, &d2, &id);
             // Zero on the border between two cells and growing inwards, so a small threshold
             // draws the joints.
             const f32 edge = d2 - d1;
             const f32 n = fbm(u, v, s + 1, 8, 4);
             // The cell's id gives each stone one tint, from 0 to just under a quarter of the way
             // to b.
             colour c = shade(mix(a, b, static_cast<f32>(id % 100) / 400.0f), 0.75f + 0.4f * n);
             return edge < 0.08f ? shade(mix(b, b, 0), 0.6f) : c;
         }},
        {"bricks",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 rows = 8, cols = 4;
             const f32 y = v * rows;
             const s32 row = static_cast<s32>(y);
             // Odd rows shift by half a brick. The row count is even, so the bond carries on
             // across the top and bottom edges.
             const f32 x = u * cols + (row % 2 ? 0.5f : 0.0f);
             const f32 fx = x - std::floor(x), fy = y - std::floor(y);
             const bool mortar = fx < 0.04f || fy < 0.1f;
             const f32 n = fbm(u, v, s, 8, 3);
             // In a shifted row the last half brick has index 4, which wraps to 0 and takes the
             // tone of the half brick at the left edge: they are one brick once the texture
             // repeats.
             const f32 tone = rnd(static_cast<s32>(std::floor(x)) % 4, row, s);
             return mortar ? mix(b, b, 0) : shade(mix(a, b, tone * 0.25f), 0.8f + 0.3f * n);
         }},
        {"planks",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 x = u * 6;
             const s32 plank = static_cast<s32>(x);
             const f32 fx = x - static_cast<f32>(plank);
             // The noise bends the grain lines, and the plank's number shifts their phase so they
             // don't line up from plank to plank.
             const f32 grain = std::sin((v * 40 + fbm(u, v, s, 4, 3) * 6 + static_cast<f32>(plank) * 3)) * 0.5f + 0.5f;
             if (fx < 0.04f) return shade(mix(b, b, 0), 0.5f);
             return shade(mix(a, b, grain * 0.5f), 0.85f + 0.2f * rnd(plank, 0, s));
         }},
        {"sand",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             // Broad noise picks the colour and g adds a speck from a 64 x 64 grid; at size 128
             // each speck covers 2 x 2 texels.
             const f32 n = fbm(u, v, s, 4, 4), g = rnd(static_cast<s32>(u * 64), static_cast<s32>(v * 64), s);
             return shade(mix(a, b, n), 0.9f + 0.15f * g);
         }},
        {"rock",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 n = fbm(u, v, s, 4, 5);
             f32 d1, d2;
             u32 id;
             // The offset of 9 keeps the seeds of the cracks apart from those of the five noise
             // octaves.
             cells(u, v, 4, s + 9, &d1, &d2, &id);
             const f32 crack = (d2 - d1) < 0.05f ? 0.55f : 1.0f;
             return shade(mix(a, b, n), crack * (0.7f + 0.5f * n));
         }},
        {"marble",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             // The factor is two full turns, so the wave closes when u or v goes round once.
             const f32 t = std::sin((u + v) * 12.566f + fbm(u, v, s, 4, 5) * 9.0f);
             // Veins lie where the sine crosses zero, and the power thins them: |t| = 0.1 leaves
             // 0.53, |t| = 0.5 only 0.02.
             return mix(a, b, std::pow(1.0f - std::fabs(t), 6.0f));
         }},
        {"water",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 n = fbm(u, v, s, 4, 4);
             // Four whole waves across and three down, bent by tiling noise, so the ripples meet
             // at the edges.
             const f32 w = std::sin(u * 25.13f + n * 8) * std::sin(v * 18.85f + n * 5);
             return mix(a, b, 0.5f + 0.5f * w);
         }},
        {"lava",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             f32 d1, d2;
             u32 id;
             cells(u, v, 5, s, &d1, &d2, &id);
             // Full on a cell border and gone at a gap of 0.125. A gap of 0.05 gives 0.6, squared
             // below to 0.36; the noise keeps the plates from going flat.
             const f32 glow = clamp01(1.0f - (d2 - d1) * 8.0f);
             const f32 n = fbm(u, v, s + 2, 8, 3);
             return mix(a, b, std::max(glow * glow, n * 0.25f));
         }},
        {"ice",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             f32 d1, d2;
             u32 id;
             cells(u, v, 4, s, &d1, &d2, &id);
             const f32 n = fbm(u, v, s + 4, 4, 4);
             const colour c = mix(a, b, n * 0.6f);
             return (d2 - d1) < 0.03f ? mix(b, b, 0) : c;
         }},
        {"grass",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 n = fbm(u, v, s, 4, 4);
             const f32 blade = rnd(static_cast<s32>(u * 64), static_cast<s32>(v * 64), s);
             return shade(mix(a, b, n), 0.75f + 0.35f * blade);
         }},
        {"metal",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const f32 fx = u * 2 - std::floor(u * 2), fy = v * 2 - std::floor(v * 2);
             const bool seam = fx < 0.03f || fy < 0.03f;
             // Distance to the nearer side, so one test sets a rivet in all four corners of a
             // plate.
             const f32 rx = std::min(fx, 1 - fx), ry = std::min(fy, 1 - fy);
             const bool rivet = std::hypot(rx - 0.08f, ry - 0.08f) < 0.03f;
             const f32 n = fbm(u, v, s, 8, 3);
             if (seam) return shade(mix(b, b, 0), 0.5f);
             if (rivet) return mix(a, a, 0);
             return shade(mix(a, b, 0.4f + 0.3f * n), 0.9f);
         }},
        {"carpet",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             // The larger of the two offsets makes the rings square rather than round.
             const f32 d = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
             const bool band = (d > 0.38f && d < 0.44f) || (d > 0.16f && d < 0.2f);
             const f32 n = rnd(static_cast<s32>(u * 64), static_cast<s32>(v * 64), s);
             return shade(band ? mix(b, b, 0) : mix(a, a, 0), 0.9f + 0.12f * n);
         }},
        {"sky",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             // Only noise above 0.5 makes cloud, at full strength from about 0.83, thinning to 40%
             // at the bottom.
             const f32 cloud = clamp01((fbm(u, v, s, 4, 5) - 0.5f) * 3.0f) * (1.0f - v * 0.6f);
             const colour c = mix(a, b, v);
             return colour{c.r + (1 - c.r) * cloud * 0.8f, c.g + (1 - c.g) * cloud * 0.8f,
                           c.b + (1 - c.b) * cloud * 0.8f};
         }},
        {"night",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             const colour c = mix(a, b, v);
             const u32 h = hash2(static_cast<s32>(u * 128), static_cast<s32>(v * 128), s);
             // About one cell in 97 holds a star, and none in the lowest fifth.
             const f32 star = (h % 97 == 0 && v < 0.8f) ? 0.6f + 0.4f * rnd(h, 1, s) : 0.0f;
             return colour{std::max(c.r, star), std::max(c.g, star), std::max(c.b, star)};
         }},
        {"mountains",
         [](f32 u, f32 v, rgb a, rgb b, u32 s) {
             // Fixing v makes the noise a line over u, so the ridge stays between 0.62 and 0.84;
             // larger v is below it and is rock.
             const f32 ridge = 0.62f + 0.22f * fbm(u, 0.5f, s, 4, 4);
             if (v > ridge) return shade(mix(b, b, 0), 0.7f + 0.3f * fbm(u, v, s + 1, 8, 3));
             const colour sky = mix(a, b, v * 0.5f);
             const f32 cloud = clamp01((fbm(u, v, s + 5, 4, 4) - 0.55f) * 3.0f) * 0.6f;
             return colour{sky.r + (1 - sky.r) * cloud, sky.g + (1 - sky.g) * cloud,
                           sky.b + (1 - sky.b) * cloud};
         }},
    };
    return p;
}

// 32-bit FNV-1a. The cast to u8 keeps the hash the same whether char is signed or not.
u32 seed_of(const std::string& name) {
    u32 h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<u8>(c)) * 16777619u;
    return h;
}

// Clamps before rounding, so overbright shades stop at 255 instead of wrapping.
u8 to_byte(f32 t) { return static_cast<u8>(std::lround(clamp01(t) * 255.0f)); }

} // namespace

bool is_arena_pattern(const std::string& pattern) { return painters().count(pattern) != 0; }

texture_desc arena_texture(const std::string& name, const std::string& pattern, rgb a, rgb b,
                           u32 size) {
    texture_desc t;
    t.name = name;
    t.width = t.height = t.original_width = t.original_height = size;
    const auto it = painters().find(pattern);
    const u32 seed = seed_of(name);
    t.rgba.resize(size_t(size) * size * 4);
    for (u32 y = 0; y < size; ++y)
        for (u32 x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly inside 0 and 1, so a painter's cell
            // index stays below its cell count.
            const f32 u = (static_cast<f32>(x) + 0.5f) / static_cast<f32>(size);
            const f32 v = (static_cast<f32>(y) + 0.5f) / static_cast<f32>(size);
            // An unknown pattern is no error: it gives a flat texture of colour a.
            const colour c = it != painters().end() ? it->second(u, v, a, b, seed) : mix(a, b, 0);
            u8* p = &t.rgba[(size_t(y) * size + x) * 4];
            p[0] = to_byte(c.r), p[1] = to_byte(c.g), p[2] = to_byte(c.b), p[3] = to_byte(c.a);
        }
    return t;
}

texture_desc fire_frame(const std::string& name, u32 i, u32 n) {
    texture_desc t;
    t.name = name;
    const u32 w = 32, h = 64;
    t.width = t.original_width = w;
    t.height = t.original_height = h;
    t.rgba.resize(size_t(w) * h * 4);
    // n must not be zero. The noise repeats after 1 in v, so the frame after the last would equal
    // frame 0.
    const f32 phase = static_cast<f32>(i) / static_cast<f32>(n);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const f32 u = (static_cast<f32>(x) + 0.5f) / w, v = (static_cast<f32>(y) + 0.5f) / h;
            // Noise rising through the frames (one full period over the loop), shaped to a tongue.
            const f32 rise = fbm(u, v + phase, 77, 2, 4);
            // Half-width of the flame: about 0.1 at the top row, 0.42 at the bottom.
            const f32 width = 0.42f * (0.25f + 0.75f * v);
            const f32 across = std::fabs(u - 0.5f) / std::max(width, 0.01f);
            // Subtracting 0.25 before the clamp gives the flame an outline beyond which heat is
            // exactly 0.
            const f32 heat = clamp01((1.0f - across) * (0.35f + v) * (0.6f + 0.8f * rise) - 0.25f);
            u8* p = &t.rgba[(size_t(y) * w + x) * 4];
            // Rising powers of heat turn the colour from red to pale yellow: 0.5 gives 1, 0.33 and
            // 0.1; 1 gives 1, 1 and 0.8.
            p[0] = to_byte(0.6f + heat);
            p[1] = to_byte(heat * heat * 1.3f);
            p[2] = to_byte(heat * heat * heat * 0.8f);
            // Opaque from a heat of 0.4, so only the rim is translucent.
            p[3] = to_byte(heat * 2.5f);
        }
    return t;
}

} // namespace content
