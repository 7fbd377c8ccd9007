// Fighter 11's ice man: nine translucent faceted ice shells that close around a frozen fighter
// piece by piece, each on a frame of its own so that it can be placed alone. The atomics are in
// piece order, 0 (the feet) to 8 (the head); pieces 4 to 7 are the four quarters of the chest
// (front, right, back, left), which later ride the victim's chest. Every piece is built about
// its own origin, which the game puts at the piece's height (feet 0.12, shins 0.37, thighs 0.68,
// hips 1.04, chest 1.33, head 1.18); the vertices are prelit a cold blue until the last piece
// is lit.
#include "content/iceman_model.h"

#include <cmath>

namespace content {

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr u32 kTranslucent = 0x80000000u;

// A small fixed jitter per (piece, corner), so the facets look chipped rather than turned.
f32 chip(u32 piece, u32 corner) {
    u32 h = piece * 2654435761u ^ (corner + 1) * 40503u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<f32>(h & 0xFFFF) / 65535.0f - 0.5f;
}

void flat_quad(model_geometry& g, const std::array<f32, 3> (&c)[4], std::array<u8, 4> tint) {
    // The face normal from its diagonals; each face has its own corners, so it shades flat.
    const std::array<f32, 3> d1 = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
    const std::array<f32, 3> d2 = {c[3][0] - c[1][0], c[3][1] - c[1][1], c[3][2] - c[1][2]};
    std::array<f32, 3> n = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                            d1[0] * d2[1] - d1[1] * d2[0]};
    const f32 l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (l > 0) n = {n[0] / l, n[1] / l, n[2] / l};
    const u16 base = u16(g.positions.size());
    static const std::array<f32, 2> kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (s32 k = 0; k < 4; ++k) {
        g.positions.push_back(c[k]);
        g.normals.push_back(n);
        g.uvs.push_back(kUv[k]);
        g.colours.push_back(tint);
    }
    g.triangles.push_back({base, u16(base + 1), u16(base + 2), 0});
    g.triangles.push_back({base, u16(base + 2), u16(base + 3), 0});
}

// A faceted shell: `sides` facets between heights y0 and y1 on an ellipse of radii (rx, rz)
// about (cx, cz), over the angles a0 to a1 (a whole ring when they span 2 pi), with the top and
// bottom rims pulled in by `taper` and chipped; capped at the top when `cap` is set.
struct shell {
    f32 cx, cz, rx, rz, y0, y1;
    f32 a0, a1;
    s32 sides;
    f32 taper;
    bool cap;
};

model_geometry make_shell(u32 piece, const shell& s) {
    model_geometry g;
    model_material m;
    m.r = 210, m.g = 236, m.b = 255, m.a = 255;
    m.word = 1;
    m.shininess = 48.0f;
    g.materials.push_back(m);
    const std::array<u8, 4> tint = {170, 215, 250, 255};
    auto rim = [&](s32 k, bool top) {
        const f32 a = s.a0 + (s.a1 - s.a0) * f32(k) / f32(s.sides);
        const f32 pull = 1.0f - (top ? s.taper : 0.5f * s.taper) + 0.12f * chip(piece, u32(2 * k + top));
        const f32 y = (top ? s.y1 : s.y0) + 0.03f * chip(piece, u32(100 + 2 * k + top));
        return std::array<f32, 3>{s.cx + s.rx * pull * std::sin(a), y, s.cz + s.rz * pull * std::cos(a)};
    };
    for (s32 k = 0; k < s.sides; ++k) {
        const std::array<f32, 3> quad[4] = {rim(k, false), rim(k + 1, false), rim(k + 1, true), rim(k, true)};
        flat_quad(g, quad, tint);
    }
    if (s.cap) {
        const std::array<f32, 3> tip = {s.cx, s.y1 + 0.08f, s.cz};
        for (s32 k = 0; k < s.sides; ++k) {
            const std::array<f32, 3> quad[4] = {rim(k, true), rim(k + 1, true), tip, tip};
            flat_quad(g, quad, tint);
        }
    }
    return g;
}

constexpr f32 kRing0 = 0.0f, kRing1 = 2.0f * kPi;

// The nine pieces about their own origins.
const shell kPieces[9] = {
    {0.0f, 0.02f, 0.34f, 0.30f, -0.12f, 0.10f, kRing0, kRing1, 9, 0.18f, false},  // feet
    {0.0f, 0.0f, 0.30f, 0.22f, -0.16f, 0.16f, kRing0, kRing1, 8, 0.10f, false},   // shins
    {0.0f, 0.0f, 0.32f, 0.24f, -0.17f, 0.17f, kRing0, kRing1, 8, 0.08f, false},   // thighs
    {0.0f, 0.0f, 0.34f, 0.26f, -0.20f, 0.16f, kRing0, kRing1, 9, 0.06f, false},   // hips
    {0.0f, 0.0f, 0.36f, 0.28f, -0.26f, 0.20f, -0.25f * kPi, 0.25f * kPi, 3, 0.10f, false}, // chest front
    {0.0f, 0.0f, 0.40f, 0.28f, -0.26f, 0.20f, 0.25f * kPi, 0.75f * kPi, 3, 0.10f, false},  // right
    {0.0f, 0.0f, 0.36f, 0.28f, -0.26f, 0.20f, 0.75f * kPi, 1.25f * kPi, 3, 0.10f, false},  // back
    {0.0f, 0.0f, 0.40f, 0.28f, -0.26f, 0.20f, 1.25f * kPi, 1.75f * kPi, 3, 0.10f, false},  // left
    {0.0f, 0.02f, 0.22f, 0.22f, 0.30f, 0.62f, kRing0, kRing1, 7, 0.30f, true},    // head
};

} // namespace

model_desc iceman_model() {
    model_desc m;
    m.frames.resize(10);
    for (s32 k = 1; k < 10; ++k)
        m.frames[size_t(k)].parent = 0;
    for (u32 k = 0; k < 9; ++k) {
        m.geometries.push_back(make_shell(k, kPieces[k]));
        m.atomics.push_back({s32(k) + 1, s32(k), 0x05, kTranslucent | (k + 1)});
    }
    return m;
}

} // namespace content
