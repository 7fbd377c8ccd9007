// The fighters' own yzu effects' art, in their shared art sections:
// - fighter 1: 0x80870008 the ground punch's dust, 32: a sandy puff; 0x80870009 the muzzle
//   flash, 64: four 32 x 32 cells of a star of fire opening and closing; 0x8087000A the tracer
//   and shell, 32: a white-hot streak with an orange glow;
// - fighter 7: 0x80A50008 his laser, 32: a red-white core in a crimson glow; 0x80A50009 the
//   searing, 64: sixteen 16 x 16 cells of a white spark cooling to a dull ember;
// - fighter 9: 0x80AC0005 the kiss's pink dust, 32; 0x80AC0006 its heart, 32; 0x80AC0012 the
//   vomit, 64: sixteen 16 x 16 cells of a green-brown gob stretching and breaking up;
//   0x80AC0013 its splat, 32; 0x80AC0014 its chunks, 64: sixteen 16 x 16 cells of a lump
//   tumbling;
// - fighter 14: 0x80C00013 the hands' glow, 32: a soft green-white halo;
// - fighter 21: 0x80E80011 the eye laser, 32: an electric blue core in a cyan glow;
// - arena 6's floor: 0x1000003 the large ice crack, 64: eight jagged white-blue fractures
//   running out from a crushed white centre, forking on the way; 0x1000004 the small one, 64:
//   five shorter fractures with fewer forks.
#include "content/effect_sheets.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using namespace paint;

// A round glow: a hard core fading into a soft halo.
texture_desc beam(const char* name, const rgba& core, const rgba& halo) {
    return sheet(name, 32, 32, 32, 1, [core, halo](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 16.0f;
        const f32 c = smooth((0.35f - d) / 0.15f);
        const f32 h = std::exp(-d * d * 5.0f);
        const rgba m = mix(halo, core, c);
        return rgba{m.r, m.g, m.b, std::max(c, h * halo.a)};
    });
}

texture_desc tracer() {
    return sheet("fx_hexmor_tracer", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        // Long along x, thin across: the drawn sprite is stretched by its speed.
        const f32 dx = (x - 16.0f) / 15.0f, dy = (y - 16.0f) / 3.5f;
        const f32 d = std::sqrt(dx * dx + dy * dy);
        const f32 core = smooth((0.45f - d) / 0.2f);
        const f32 glow = std::exp(-d * d * 2.5f);
        const rgba c = mix({1.0f, 0.55f, 0.12f, 1}, {1.0f, 0.97f, 0.85f, 1}, core);
        return rgba{c.r, c.g, c.b, std::max(core, glow * 0.8f)};
    });
}

texture_desc muzzle_flash() {
    return sheet("fx_hexmor_muzzle", 64, 32, 32, 4, [](u32 k, f32 x, f32 y) {
        const f32 open = k == 0 ? 0.55f : k == 1 ? 1.0f : k == 2 ? 0.8f : 0.4f;
        const f32 dx = x - 16.0f, dy = y - 16.0f;
        const f32 r = std::hypot(dx, dy) / 15.0f;
        const f32 a = std::atan2(dy, dx);
        // Five ragged points of flame round a white centre.
        const f32 star = 0.45f + 0.55f * std::pow(std::fabs(std::cos(2.5f * a + 0.7f * f32(k))), 3.0f);
        const f32 n = noise(x, y, 3.0f, 201 + k);
        const f32 v = smooth((0.8f * open * star * (0.8f + 0.4f * n) - r) / 0.18f);
        const rgba c = mix({1.0f, 0.45f, 0.05f, 1}, {1.0f, 1.0f, 0.85f, 1}, smooth(1.0f - r / (0.45f * open)));
        return rgba{c.r, c.g, c.b, v};
    });
}

texture_desc dust(const char* name, const rgba& colour, u32 seed) {
    return sheet(name, 32, 32, 32, 1, [colour, seed](u32, f32 x, f32 y) {
        const f32 d = std::hypot(x - 16.0f, y - 16.0f) / 14.0f;
        const f32 n = noise(x, y, 5.0f, seed);
        const f32 v = smooth((1.0f - d) * 1.6f + 0.7f * (n - 0.5f)) * (0.55f + 0.45f * n);
        return rgba{colour.r * (0.8f + 0.2f * n), colour.g * (0.8f + 0.2f * n), colour.b, v * colour.a};
    });
}

texture_desc heart() {
    return sheet("fx_irbeth_heart", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        // The classic curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, upright.
        const f32 u = (x - 16.0f) / 12.0f, v = (16.0f - y) / 12.0f + 0.15f;
        const f32 q = u * u + v * v - 1.0f;
        const f32 f = q * q * q - u * u * v * v * v;
        const f32 inside = smooth(-f / 0.06f);
        const f32 glint = smooth(1.0f - std::hypot(x - 11.0f, y - 11.0f) / 3.0f);
        const rgba c = mix({0.95f, 0.3f, 0.6f, 1}, {1.0f, 0.85f, 0.95f, 1}, glint);
        return rgba{c.r, c.g, c.b, inside};
    });
}

// Cells of a blob whose shape the cell index changes (stretching, breaking or turning).
texture_desc gobs(const char* name, const rgba& dark, const rgba& light, bool breaks, u32 seed) {
    return sheet(name, 64, 16, 16, 16, [=](u32 k, f32 x, f32 y) {
        const f32 t = f32(k) / 15.0f;
        const f32 turn = 2.0f * kPi * t;
        const f32 dx = x - 8.0f, dy = y - 8.0f;
        const f32 u = dx * std::cos(turn) + dy * std::sin(turn), v = -dx * std::sin(turn) + dy * std::cos(turn);
        const f32 stretch = breaks ? 1.0f + 0.6f * t : 1.0f;
        f32 d = std::hypot(u / (4.0f * stretch), v / 4.0f);
        if (breaks && t > 0.5f) // a second drop pulls away
            d = std::min(d, std::hypot((u - 4.0f * t) / 2.0f, v / 2.0f));
        const f32 n = noise(x + 16.0f * f32(k), y, 2.5f, seed);
        const f32 body = smooth((1.0f - d + 0.3f * (n - 0.5f)) / 0.2f);
        const rgba c = mix(dark, light, clamp01(0.3f + 0.7f * n - 0.3f * dy / 8.0f));
        return rgba{c.r, c.g, c.b, body * (breaks ? 1.0f - 0.5f * t : 1.0f)};
    });
}

texture_desc sear() {
    return sheet("fx_vostik_sear", 64, 16, 16, 16, [](u32 k, f32 x, f32 y) {
        const f32 t = f32(k) / 15.0f;
        const f32 d = std::hypot(x - 8.0f, y - 8.0f) / (3.0f + 3.5f * t);
        const f32 v = smooth((1.0f - d) / 0.4f) * (1.0f - 0.7f * t);
        const rgba c = mix({1.0f, 0.98f, 0.9f, 1}, {0.55f, 0.12f, 0.04f, 1}, t);
        return rgba{c.r, c.g, c.b, v};
    });
}

texture_desc vomit_splat() {
    return sheet("fx_irbeth_vomit_splat", 32, 32, 32, 1, [](u32, f32 x, f32 y) {
        const f32 a = std::atan2(y - 16.0f, x - 16.0f);
        const f32 r = std::hypot(x - 16.0f, y - 16.0f);
        const f32 edge = 9.0f + 4.0f * noise(6.0f + 5.0f * std::cos(a), 6.0f + 5.0f * std::sin(a), 2.0f, 331);
        const f32 n = noise(x, y, 3.0f, 337);
        const f32 v = smooth((edge - r) / 1.5f);
        const rgba c = mix({0.3f, 0.33f, 0.08f, 1}, {0.62f, 0.6f, 0.22f, 1}, n);
        return rgba{c.r, c.g, c.b, v * 0.9f};
    });
}

f32 to_segment(f32 px, f32 py, f32 ax, f32 ay, f32 bx, f32 by) {
    const f32 dx = bx - ax, dy = by - ay;
    const f32 t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy + 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Fractures in ice seen from above: `rays` kinked lines from the centre, each thinning to its
// end, some forking once; the lines are white at the heart and pale blue out along the cracks.
texture_desc ice_crack(const char* name, s32 rays, f32 reach, u32 seed) {
    struct segment {
        f32 ax, ay, bx, by, w;
    };
    std::vector<segment> lines;
    for (s32 r = 0; r < rays; ++r) {
        f32 a = 2.0f * kPi * (f32(r) + 0.6f * lattice(r, 1, seed)) / f32(rays);
        f32 x = 32.0f, y = 32.0f, w = 1.6f;
        const f32 length = reach * (0.7f + 0.3f * lattice(r, 2, seed));
        const s32 kinks = 4;
        for (s32 k = 0; k < kinks; ++k) {
            a += 0.7f * (lattice(r, 10 + k, seed) - 0.5f);
            const f32 nx = x + std::cos(a) * length / f32(kinks), ny = y + std::sin(a) * length / f32(kinks);
            lines.push_back({x, y, nx, ny, w});
            if (k == 1 && lattice(r, 30, seed) > 0.35f) {
                const f32 b = a + (lattice(r, 31, seed) > 0.5f ? 0.8f : -0.8f);
                const f32 l = 0.35f * length;
                lines.push_back({nx, ny, nx + std::cos(b) * l, ny + std::sin(b) * l, 0.7f * w});
            }
            x = nx;
            y = ny;
            w *= 0.75f;
        }
    }
    return sheet(name, 64, 64, 64, 1, [lines](u32, f32 x, f32 y) {
        f32 v = 0.0f;
        for (const segment& s : lines)
            v = std::max(v, smooth((s.w + 0.6f - to_segment(x, y, s.ax, s.ay, s.bx, s.by)) / 1.2f));
        const f32 centre = smooth((5.0f - std::hypot(x - 32.0f, y - 32.0f)) / 3.0f);
        v = std::max(v, centre * 0.9f);
        const rgba c = mix({0.62f, 0.8f, 1.0f, 1}, {1.0f, 1.0f, 1.0f, 1}, std::max(centre, v * v));
        return rgba{c.r, c.g, c.b, v};
    });
}

} // namespace

std::vector<effect_sheet> yzu_moves_sheets() {
    return {
        {0x80870008, dust("fx_hexmor_blast_dust", {0.78f, 0.68f, 0.5f, 0.85f}, 187)},
        {0x80870009, muzzle_flash()},
        {0x8087000A, tracer()},
        {0x80A50008, beam("fx_vostik_laser", {1.0f, 0.92f, 0.9f, 1}, {0.9f, 0.05f, 0.08f, 0.9f})},
        {0x80A50009, sear()},
        {0x80AC0005, dust("fx_irbeth_pinkdust", {1.0f, 0.55f, 0.8f, 0.8f}, 211)},
        {0x80AC0006, heart()},
        {0x80AC0012, gobs("fx_irbeth_vomit", {0.32f, 0.36f, 0.06f, 1}, {0.7f, 0.68f, 0.25f, 1}, true, 347)},
        {0x80AC0013, vomit_splat()},
        {0x80AC0014, gobs("fx_irbeth_vomit_chunks", {0.35f, 0.22f, 0.1f, 1}, {0.72f, 0.55f, 0.3f, 1}, false, 353)},
        {0x80C00013, beam("fx_ulvent_glow", {0.9f, 1.0f, 0.85f, 1}, {0.3f, 0.95f, 0.35f, 0.7f})},
        {0x80E80011, beam("fx_vrego_laser", {0.85f, 0.95f, 1.0f, 1}, {0.1f, 0.6f, 1.0f, 0.9f})},
        {0x1000003, ice_crack("fx_ice_crack_large", 8, 27.0f, 401)},
        {0x1000004, ice_crack("fx_ice_crack_small", 5, 22.0f, 409)},
    };
}

} // namespace content
