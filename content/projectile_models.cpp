// Invented models for the projectiles (the game fixes their entries, part ids and material
// names only):
// - fighter 10's bolt (0x80B1/7): part 1 a crackling ball whose material texture is named
//   "electricball" (the animated texture at 0x80B1/0 cycles it through its four frames at
//   0x80B1/20 to 23, after the blood kinds), part 2 a jagged bolt of light trailing along +x, the model's right
//   axis, which the bolt turns back toward the thrower; the bolt is translucent;
// - fighter 19's ice ball (0x80DE/5): part 1 a faceted crystal core that the ball spins, part
//   2 a clear frosted shell around it, part 3 a faint halo facing the camera;
// - fighter 13's grappling hook (0x80BB/5): a dark steel shank along +z with an eye at its back
//   and three barbed prongs curling back from its head, opaque and lit;
// - fighter 11's ice spike (0x80CF/5): a jagged cluster of frosted shards rising from the floor,
//   a tall five-sided spike leaning forward with three smaller ones around its foot, pale blue
//   and translucent with a whiter core; one atomic, which the ice's pebble draws 23 times;
// - fighter 1's ground-punch ring (0x8087/7): a flat band of sandy dust lying on the floor,
//   radius 0.5 at scale 1, its outer edge a sharp shock front, thinning inward to nothing; the
//   blast widens it by scale and fades it by its material colours;
// - fighter 15's fan wave (0x80C5/3): part 1 (on a frame of its own under the root) a
//   translucent rolling wave, a ribbon 0.9 wide along x that rises from the floor side behind
//   it (+z, toward the fan) and curls over forward (-z) in a foaming crest, sea-blue in its body
//   and white at the crest, fading out at its two ends and its lip; seen from both sides.
// - fighter 6's bomb (0x80A0/5): a black iron ball with a riveted collar on top, a short
//   twisted fuse bending out of it and the fuse's glowing tip, which the bomb tumbles with.
#include "content/projectile_models.h"

#include "content/iceman_model.h"
#include "content/weapon_models.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr f32 kPi = 3.14159265f;
constexpr u32 kBoltArt = 0x80B10007;
constexpr u32 kIceBallArt = 0x80DE0005;
constexpr u32 kHookArt = 0x80BB0005;
constexpr u32 kIceSpikeArt = 0x80CF0005;
constexpr u32 kBlastRingArt = 0x80870007;
constexpr u32 kFanWaveArt = 0x80C50003;
constexpr u32 kBombArt = 0x80A00005;
constexpr u32 kBoltFramesEntry = 20; // the four "electricball" frames, effect sheets (after the blood kinds)
constexpr u32 kTranslucent = 0x80000000u;

model_material material(u32 colour, u8 alpha, const std::string& texture, f32 shininess) {
    model_material m;
    m.r = u8(colour >> 16);
    m.g = u8(colour >> 8);
    m.b = u8(colour);
    m.a = alpha;
    m.texture = texture;
    m.word = 1;
    m.shininess = shininess;
    return m;
}

// Every vertex is prelit white: the projectiles glow by their own colours, lit or not.
void vertex(model_geometry& g, std::array<f32, 3> p, std::array<f32, 3> n, std::array<f32, 2> uv) {
    g.positions.push_back(p);
    g.normals.push_back(n);
    g.uvs.push_back(uv);
    g.colours.push_back({255, 255, 255, 255});
}

// A sphere of radius r about c, squashed along x by sx, rings x segments.
void sphere(model_geometry& g, std::array<f32, 3> c, f32 r, f32 sx, s32 rings, s32 segs, u16 mat) {
    const u16 base = u16(g.positions.size());
    for (s32 i = 0; i <= rings; ++i) {
        const f32 t = kPi * f32(i) / f32(rings);
        for (s32 j = 0; j <= segs; ++j) {
            const f32 a = 2.0f * kPi * f32(j) / f32(segs);
            const std::array<f32, 3> n = {std::sin(t) * std::cos(a), std::cos(t),
                                          std::sin(t) * std::sin(a)};
            vertex(g, {c[0] + r * sx * n[0], c[1] + r * n[1], c[2] + r * n[2]}, n,
                   {f32(j) / f32(segs), f32(i) / f32(rings)});
        }
    }
    const u16 row = u16(segs + 1);
    for (s32 i = 0; i < rings; ++i)
        for (s32 j = 0; j < segs; ++j) {
            const u16 a = u16(base + i * row + j), b = u16(a + row);
            g.triangles.push_back({a, u16(a + 1), b, mat});
            g.triangles.push_back({u16(a + 1), u16(b + 1), b, mat});
        }
}

// A jagged ribbon of light from the ball back along +x, crossed so that it reads from any side.
void bolt_tail(model_geometry& g, u16 mat) {
    static const f32 kKinks[][2] = {{0.0f, 0.0f},   {0.12f, 0.05f},  {0.22f, -0.04f},
                                    {0.34f, 0.06f}, {0.46f, -0.03f}, {0.6f, 0.02f}};
    constexpr s32 n = sizeof kKinks / sizeof kKinks[0];
    for (s32 side = 0; side < 2; ++side) {
        const u16 base = u16(g.positions.size());
        for (s32 k = 0; k < n; ++k) {
            const f32 w = 0.05f * (1.0f - f32(k) / f32(n));
            const f32 x = kKinks[k][0], y = kKinks[k][1];
            const f32 u = f32(k) / f32(n - 1);
            if (side == 0) {
                vertex(g, {x, y + w, 0}, {0, 0, 1}, {u, 0});
                vertex(g, {x, y - w, 0}, {0, 0, 1}, {u, 1});
            } else {
                vertex(g, {x, y, w}, {0, 1, 0}, {u, 0});
                vertex(g, {x, y, -w}, {0, 1, 0}, {u, 1});
            }
        }
        for (s32 k = 0; k + 1 < n; ++k) {
            const u16 a = u16(base + 2 * k);
            g.triangles.push_back({a, u16(a + 1), u16(a + 3), mat});
            g.triangles.push_back({a, u16(a + 3), u16(a + 2), mat});
        }
    }
}

// An octahedron stretched along y: the crystal core.
void crystal(model_geometry& g, f32 r, f32 h, u16 mat) {
    const std::array<f32, 3> top = {0, h, 0}, bottom = {0, -h, 0};
    const std::array<f32, 3> ring[4] = {{r, 0, 0}, {0, 0, r}, {-r, 0, 0}, {0, 0, -r}};
    for (s32 k = 0; k < 4; ++k) {
        const auto& a = ring[k];
        const auto& b = ring[(k + 1) % 4];
        for (const auto& tip : {top, bottom}) {
            const std::array<f32, 3> mid = {(a[0] + b[0] + tip[0]) / 3, (a[1] + b[1] + tip[1]) / 3,
                                            (a[2] + b[2] + tip[2]) / 3};
            const f32 l = std::sqrt(mid[0] * mid[0] + mid[1] * mid[1] + mid[2] * mid[2]);
            const std::array<f32, 3> n = {mid[0] / l, mid[1] / l, mid[2] / l};
            const u16 base = u16(g.positions.size());
            vertex(g, a, n, {0, 1});
            vertex(g, b, n, {1, 1});
            vertex(g, tip, n, {0.5f, 0});
            if (tip[1] > 0)
                g.triangles.push_back({base, u16(base + 2), u16(base + 1), mat});
            else
                g.triangles.push_back({base, u16(base + 1), u16(base + 2), mat});
        }
    }
}

s32 texture_index(u32 section_id, u32 entry) {
    const u32 models_end =
        std::max(weapon_model_last_entry(section_id), projectile_model_last_entry(section_id)) + 1;
    return s32(entry) - s32(models_end);
}

model_desc bolt_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry ball, tail;
    ball.materials.push_back(material(0xFFFFFF, 235, "electricball", 0.0f));
    sphere(ball, {0, 0, 0}, 0.11f, 1.0f, 8, 12, 0);
    tail.materials.push_back(material(0xB8D8FF, 200, "", 0.0f));
    bolt_tail(tail, 0);
    m.geometries.push_back(std::move(ball));
    m.geometries.push_back(std::move(tail));
    m.atomics.push_back({0, 0, 0x05, kTranslucent | 1});
    m.atomics.push_back({0, 1, 0x05, kTranslucent | 2});
    return m;
}

model_desc iceball_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry core, shell, glow;
    core.materials.push_back(material(0xCFEFFF, 255, "", 24.0f));
    crystal(core, 0.05f, 0.08f, 0);
    shell.materials.push_back(material(0x9FD4F2, 110, "", 32.0f));
    sphere(shell, {0, 0, 0}, 0.12f, 1.0f, 8, 14, 0);
    glow.materials.push_back(material(0xD8F0FF, 70, "", 0.0f));
    sphere(glow, {0, 0, 0}, 0.19f, 1.0f, 6, 10, 0);
    m.geometries.push_back(std::move(core));
    m.geometries.push_back(std::move(shell));
    m.geometries.push_back(std::move(glow));
    m.atomics.push_back({0, 0, 0x05, 1});
    m.atomics.push_back({0, 1, 0x05, kTranslucent | 2});
    m.atomics.push_back({0, 2, 0x05, kTranslucent | 3});
    return m;
}

} // namespace

// A box between lo and hi, turned about z by turn.
void bar(model_geometry& g, std::array<f32, 3> lo, std::array<f32, 3> hi, f32 turn, u16 mat) {
    const f32 cs = std::cos(turn), sn = std::sin(turn);
    auto rot = [&](std::array<f32, 3> p) {
        return std::array<f32, 3>{p[0] * cs - p[1] * sn, p[0] * sn + p[1] * cs, p[2]};
    };
    static const s32 kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    static const f32 kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (s32 f = 0; f < 6; ++f) {
        const u16 base = u16(g.positions.size());
        for (s32 k = 0; k < 4; ++k) {
            const s32 c = kFaces[f][k];
            const std::array<f32, 3> p = {c & 4 ? hi[0] : lo[0], c & 2 ? hi[1] : lo[1], c & 1 ? hi[2] : lo[2]};
            vertex(g, rot(p), rot({kNormals[f][0], kNormals[f][1], kNormals[f][2]}), {f32(k & 1), f32(k >> 1)});
        }
        g.triangles.push_back({base, u16(base + 1), u16(base + 2), mat});
        g.triangles.push_back({base, u16(base + 2), u16(base + 3), mat});
    }
}

model_desc hook_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry g;
    g.materials.push_back(material(0x50555C, 255, "", 0.6f));
    g.materials.push_back(material(0x9AA2AE, 255, "", 0.9f));
    bar(g, {-0.015f, -0.015f, -0.12f}, {0.015f, 0.015f, 0.1f}, 0.0f, 0); // the shank
    sphere(g, {0, 0, -0.13f}, 0.025f, 1.0f, 4, 8, 0);                     // the eye
    for (s32 k = 0; k < 3; ++k) {
        const f32 turn = 2.0f * kPi * f32(k) / 3.0f;
        bar(g, {0.0f, -0.01f, 0.07f}, {0.09f, 0.01f, 0.1f}, turn, 1);   // the prong's arm
        bar(g, {0.075f, -0.01f, 0.0f}, {0.1f, 0.01f, 0.1f}, turn, 1);   // curling back
        bar(g, {0.05f, -0.008f, 0.0f}, {0.1f, 0.008f, 0.02f}, turn, 1); // the barb
    }
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({0, 0, 0x05, 1});
    return m;
}

namespace {

// A shard: a ring of `sides` points of radius r at the foot (c, on the floor) up to a tip at
// (c + lean, h), each face flat-shaded.
void shard(model_geometry& g, std::array<f32, 3> c, f32 r, f32 h, std::array<f32, 2> lean, s32 sides,
           f32 turn, u16 mat) {
    const std::array<f32, 3> tip = {c[0] + lean[0], c[1] + h, c[2] + lean[1]};
    for (s32 k = 0; k < sides; ++k) {
        const f32 a0 = turn + 2.0f * kPi * f32(k) / f32(sides);
        const f32 a1 = turn + 2.0f * kPi * f32(k + 1) / f32(sides);
        // A little unevenness, so that the spike reads as broken ice.
        const f32 r0 = r * (k % 2 ? 0.8f : 1.0f), r1 = r * ((k + 1) % 2 ? 0.8f : 1.0f);
        const std::array<f32, 3> a = {c[0] + r0 * std::cos(a0), c[1], c[2] + r0 * std::sin(a0)};
        const std::array<f32, 3> b = {c[0] + r1 * std::cos(a1), c[1], c[2] + r1 * std::sin(a1)};
        const std::array<f32, 3> e1 = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const std::array<f32, 3> e2 = {tip[0] - a[0], tip[1] - a[1], tip[2] - a[2]};
        std::array<f32, 3> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                e1[0] * e2[1] - e1[1] * e2[0]};
        const f32 l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Outward, away from the shard's axis.
        const f32 out = n[0] * (a[0] + b[0] - 2 * c[0]) + n[2] * (a[2] + b[2] - 2 * c[2]);
        const f32 k2 = l > 0.0f ? (out < 0.0f ? -1.0f : 1.0f) / l : 0.0f;
        n = {n[0] * k2, n[1] * k2, n[2] * k2};
        const u16 base = u16(g.positions.size());
        vertex(g, a, n, {0, 1});
        vertex(g, b, n, {1, 1});
        vertex(g, tip, n, {0.5f, 0});
        g.triangles.push_back({base, u16(base + 2), u16(base + 1), mat});
    }
}

// One atomic: the ground ice draws its copies through a pebble on the first sub-object.
model_desc ice_spike_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry g;
    g.materials.push_back(material(0xA8DCFF, 150, "", 40.0f));
    g.materials.push_back(material(0xEAF8FF, 200, "", 60.0f));
    shard(g, {0, 0, 0.01f}, 0.035f, 0.42f, {0, 0.05f}, 4, 0.0f, 1); // the core, drawn first
    shard(g, {0, 0, 0}, 0.09f, 0.5f, {0, 0.06f}, 5, 0.3f, 0);
    shard(g, {0.08f, 0, -0.03f}, 0.05f, 0.26f, {0.07f, 0.02f}, 4, 0.0f, 0);
    shard(g, {-0.07f, 0, 0.02f}, 0.045f, 0.22f, {-0.06f, 0.03f}, 4, 0.7f, 0);
    shard(g, {0.0f, 0, -0.08f}, 0.04f, 0.17f, {0.01f, -0.07f}, 4, 0.2f, 0);
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({0, 0, 0x05, kTranslucent | 1});
    return m;
}

// The ground punch's ring: loops of vertices from the inner edge out, prelit sandy with the
// alpha rising to the front just inside the rim; the dust varies around it. Faces both ways,
// since the camera may look from under a raised floor edge.
model_desc blast_ring_model() {
    constexpr s32 kSegs = 48;
    struct loop {
        f32 r;
        u8 alpha;
    };
    static const loop kLoops[] = {{0.26f, 0}, {0.38f, 90}, {0.46f, 215}, {0.5f, 0}};
    constexpr s32 kLoopCount = sizeof kLoops / sizeof kLoops[0];
    model_desc m;
    m.frames.resize(1);
    model_geometry g;
    g.materials.push_back(material(0xFFFFFF, 255, "", 0.0f));
    for (s32 l = 0; l < kLoopCount; ++l)
        for (s32 j = 0; j <= kSegs; ++j) {
            const f32 a = 2.0f * kPi * f32(j % kSegs) / f32(kSegs);
            // Clumps of dust: a few slow waves around the ring.
            const f32 dust = 0.5f + 0.25f * std::sin(5.0f * a + 0.7f) + 0.25f * std::sin(11.0f * a);
            g.positions.push_back({kLoops[l].r * std::cos(a), 0.0f, kLoops[l].r * std::sin(a)});
            g.normals.push_back({0.0f, 1.0f, 0.0f});
            g.uvs.push_back({f32(j) / f32(kSegs), f32(l) / f32(kLoopCount - 1)});
            g.colours.push_back({u8(196 + 40 * dust), u8(172 + 36 * dust), u8(128 + 30 * dust),
                                 u8(f32(kLoops[l].alpha) * (0.75f + 0.25f * dust))});
        }
    const u16 row = u16(kSegs + 1);
    for (s32 l = 0; l + 1 < kLoopCount; ++l)
        for (s32 j = 0; j < kSegs; ++j) {
            const u16 a = u16(l * row + j), b = u16(a + row);
            g.triangles.push_back({a, b, u16(a + 1), 0});
            g.triangles.push_back({u16(a + 1), b, u16(b + 1), 0});
            g.triangles.push_back({a, u16(a + 1), b, 0});
            g.triangles.push_back({u16(a + 1), u16(b + 1), b, 0});
        }
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({0, 0, 0x05, kTranslucent | 1});
    return m;
}

// The fan wave: loops of the curl profile across the width. The profile sweeps a circle of
// radius 0.22 from its foot behind the centre, up the back and over the top, and down in front
// where the lip thins out.
model_desc fan_wave_model() {
    constexpr s32 kAcross = 16;
    constexpr s32 kAlong = 20;
    constexpr f32 kHalfWidth = 0.45f;
    constexpr f32 kRadius = 0.22f;
    constexpr f32 kSweep = 1.4f * kPi;
    model_desc m;
    m.frames.resize(2);
    m.frames[1].parent = 0;
    model_geometry g;
    g.materials.push_back(material(0xFFFFFF, 255, "", 0.0f));
    for (s32 i = 0; i <= kAcross; ++i) {
        const f32 u = f32(i) / f32(kAcross);
        const f32 x = (2.0f * u - 1.0f) * kHalfWidth;
        const f32 ends = std::sin(kPi * u); // thin at both ends of the ribbon
        for (s32 j = 0; j <= kAlong; ++j) {
            const f32 v = f32(j) / f32(kAlong);
            const f32 phi = kSweep * v;
            // The curl tightens a little toward the lip and rolls further forward mid-width.
            const f32 r = kRadius * (1.0f - 0.25f * v) * (0.8f + 0.2f * ends);
            const f32 y = -r * std::cos(phi);
            const f32 z = r * std::sin(phi) - 0.06f * ends * v;
            g.positions.push_back({x, y, z});
            g.normals.push_back({0.0f, -std::cos(phi), std::sin(phi)});
            g.uvs.push_back({u, v});
            const f32 crest = std::exp(-std::pow((v - 0.55f) / 0.16f, 2.0f));
            const f32 foam = 0.5f + 0.5f * std::sin(23.0f * u + 9.0f * v);
            const f32 white = std::min(1.0f, crest * (0.7f + 0.3f * foam) + 0.15f * v);
            const f32 body = std::min(1.0f, v * 5.0f) * (1.0f - std::pow(v, 5.0f));
            g.colours.push_back({u8(60 + 195 * white), u8(150 + 105 * white), u8(210 + 45 * white),
                                 u8(210.0f * body * std::pow(ends, 0.6f))});
        }
    }
    const u16 row = u16(kAlong + 1);
    for (s32 i = 0; i < kAcross; ++i)
        for (s32 j = 0; j < kAlong; ++j) {
            const u16 a = u16(i * row + j), b = u16(a + row);
            g.triangles.push_back({a, b, u16(a + 1), 0});
            g.triangles.push_back({u16(a + 1), b, u16(b + 1), 0});
            g.triangles.push_back({a, u16(a + 1), b, 0});
            g.triangles.push_back({u16(a + 1), u16(b + 1), b, 0});
        }
    m.geometries.push_back(std::move(g));
    m.atomics.push_back({1, 0, 0x05, kTranslucent | 1});
    return m;
}

// The bomb: iron ball, collar, fuse and its glowing tip, each an atomic of its own.
model_desc bomb_model() {
    model_desc m;
    m.frames.resize(1);
    model_geometry ball, collar, fuse, tip;
    ball.materials.push_back(material(0x26282C, 255, "", 40.0f));
    sphere(ball, {0, 0, 0}, 0.09f, 1.0f, 10, 16, 0);
    collar.materials.push_back(material(0x5A5246, 255, "", 24.0f));
    bar(collar, {-0.03f, 0.078f, -0.03f}, {0.03f, 0.105f, 0.03f}, 0.0f, 0);
    bar(collar, {-0.03f, 0.078f, -0.03f}, {0.03f, 0.105f, 0.03f}, kPi / 4.0f, 0);
    fuse.materials.push_back(material(0x8A6A3C, 255, "", 0.0f));
    bar(fuse, {-0.007f, 0.1f, -0.007f}, {0.007f, 0.15f, 0.007f}, 0.0f, 0);
    bar(fuse, {-0.006f, 0.145f, -0.006f}, {0.03f, 0.158f, 0.006f}, -0.5f, 0);
    tip.materials.push_back(material(0xFFC850, 230, "", 0.0f));
    sphere(tip, {0.035f, 0.165f, 0.0f}, 0.016f, 1.0f, 5, 8, 0);
    m.geometries.push_back(std::move(ball));
    m.geometries.push_back(std::move(collar));
    m.geometries.push_back(std::move(fuse));
    m.geometries.push_back(std::move(tip));
    m.atomics.push_back({0, 0, 0x05, 1});
    m.atomics.push_back({0, 1, 0x05, 2});
    m.atomics.push_back({0, 2, 0x05, 3});
    m.atomics.push_back({0, 3, 0x05, kTranslucent | 4});
    return m;
}

} // namespace

bool projectile_model_entry(u32 section_id, u32 entry, section_entry* out) {
    const u32 art = section_id << 16 | entry;
    if (art == kBoltArt) {
        const s32 t = texture_index(section_id, kBoltFramesEntry);
        *out = stream_model_entry(bolt_model(), t, t);
        return true;
    }
    if (art == kIceBallArt) {
        *out = stream_model_entry(iceball_model(), 0, -1);
        return true;
    }
    if (art == kHookArt) {
        *out = stream_model_entry(hook_model(), 0, -1);
        return true;
    }
    if (art == kIceSpikeArt) {
        *out = stream_model_entry(ice_spike_model(), 0, -1);
        return true;
    }
    if (art == kBlastRingArt) {
        *out = stream_model_entry(blast_ring_model(), 0, -1);
        return true;
    }
    if (art == kFanWaveArt) {
        *out = stream_model_entry(fan_wave_model(), 0, -1);
        return true;
    }
    if (art == kBombArt) {
        *out = stream_model_entry(bomb_model(), 0, -1);
        return true;
    }
    if (art == kIceManArt) {
        *out = stream_model_entry(iceman_model(), 0, -1);
        return true;
    }
    return false;
}

u32 projectile_model_last_entry(u32 section_id) {
    u32 last = 0;
    for (u32 art : {kBoltArt, kIceBallArt, kHookArt, kIceSpikeArt, kIceManArt, kBlastRingArt,
                    kFanWaveArt, kBombArt})
        if (art >> 16 == section_id) last = std::max(last, art & 0xFFFF);
    return last;
}

void place_projectile_anim_textures(u32 section_id, u32 first_texture,
                                    std::vector<section_entry>* entries) {
    if (section_id != kBoltArt >> 16 || entries->empty()) return;
    (*entries)[0] = anim_texture_entry(4, kBoltFramesEntry - first_texture, false);
}

} // namespace content
