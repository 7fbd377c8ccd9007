// Shapes are built of rings, ribbons and blocks with their own texture coordinates (so that
// scrolls and animated textures move over them) and baked vertex colours. Skinned props bind each
// vertex rigidly to one node of their skeleton, whose node i carries tag id i + 1.
#include "content/arena_props_sky.h"

#include "content/arena_textures.h"
#include "content/model_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content {

namespace {

using vec3 = std::array<f32, 3>;
using colour = std::array<u8, 4>;
constexpr f32 kPi = 3.14159265f;

vec3 add(vec3 a, vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 mul(vec3 a, f32 k) { return {a[0] * k, a[1] * k, a[2] * k}; }
f32 hash(u32 n) {
    n = (n << 13) ^ n;
    return static_cast<f32>((n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu) / 2147483647.0f;
}

struct bone {
    s32 parent;
    vec3 bind;
};

struct mesh {
    model_geometry g;
    s32 node = -1; // the node the next vertices are skinned to; -1: not skinned
    colour tint = {255, 255, 255, 255};

    u16 vertex(vec3 p, vec3 n, f32 u, f32 v) {
        g.positions.push_back(p);
        g.normals.push_back(n);
        g.uvs.push_back({u, v});
        const f32 shade = 0.75f + 0.25f * std::max(0.0f, n[1]);
        g.colours.push_back({static_cast<u8>(std::min(255.0f, tint[0] * shade)),
                             static_cast<u8>(std::min(255.0f, tint[1] * shade)),
                             static_cast<u8>(std::min(255.0f, tint[2] * shade)), tint[3]});
        if (node >= 0) {
            g.skin.indices.push_back({static_cast<u8>(node), 0, 0, 0});
            g.skin.weights.push_back({1, 0, 0, 0});
        }
        return static_cast<u16>(g.positions.size() - 1);
    }
    void tri(u16 a, u16 b, u16 c) { g.triangles.push_back({a, b, c, 0}); }
    // Both windings: the shape shows from either side.
    void quad2(u16 a, u16 b, u16 c, u16 d) {
        tri(a, b, c), tri(a, c, d), tri(a, c, b), tri(a, d, c);
    }
    // A ring of `sides` vertices about y at height y, radius r; returns its first index.
    u16 ring(f32 y, f32 r, s32 sides, f32 v, f32 twist = 0, vec3 centre = {0, 0, 0}) {
        const u16 first = static_cast<u16>(g.positions.size());
        for (s32 s = 0; s <= sides; ++s) {
            const f32 a = 2 * kPi * s / sides + twist;
            const vec3 n = {std::sin(a), 0, std::cos(a)};
            vertex({centre[0] + r * n[0], y, centre[2] + r * n[2]}, n, static_cast<f32>(s) / sides, v);
        }
        return first;
    }
    void join(u16 a, u16 b, s32 sides) {
        for (s32 s = 0; s < sides; ++s)
            quad2(static_cast<u16>(a + s), static_cast<u16>(a + s + 1), static_cast<u16>(b + s + 1),
                  static_cast<u16>(b + s));
    }
    void block(vec3 c, vec3 h) {
        static const f32 corner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int f = 0; f < 6; ++f) {
            const int ax = f / 2, u = (ax + 1) % 3, v = (ax + 2) % 3;
            const f32 sign = f % 2 ? -1.0f : 1.0f;
            vec3 n = {0, 0, 0};
            n[ax] = sign;
            u16 q[4];
            for (int k = 0; k < 4; ++k) {
                vec3 p = c;
                p[ax] += sign * h[ax];
                p[u] += corner[k][0] * h[u];
                p[v] += corner[k][1] * h[v];
                q[k] = vertex(p, n, corner[k][0] * 0.5f + 0.5f, corner[k][1] * 0.5f + 0.5f);
            }
            quad2(q[0], q[1], q[2], q[3]);
        }
    }
};

model_material material(const std::string& texture, u8 alpha = 255) {
    model_material m;
    m.texture = texture;
    m.a = alpha;
    return m;
}

model_desc plain(mesh&& m, const model_material& mat) {
    m.g.materials.push_back(mat);
    model_desc d;
    d.frames.resize(1);
    d.geometries.push_back(std::move(m.g));
    d.atomics.push_back({0, 0, 0x05, 1});
    return d;
}

// The mesh skinned over the skeleton (parents before children): its hierarchy on frame 1 in
// depth-first order, node n tagged with its index + 1.
model_desc skinned(mesh&& m, const std::vector<bone>& bones, const model_material& mat) {
    m.g.materials.push_back(mat);
    std::vector<s32> order;
    std::function<void(s32)> visit = [&](s32 at) {
        order.push_back(at);
        for (s32 c = 0; c < static_cast<s32>(bones.size()); ++c)
            if (bones[c].parent == at) visit(c);
    };
    visit(0);
    model_desc d;
    d.frames.resize(2);
    d.frames[1].parent = 0;
    d.frames[1].node_id = 1;
    d.frames[1].hierarchy_flags = 0x4000;
    std::vector<u8> node_of(bones.size());
    for (size_t n = 0; n < order.size(); ++n) {
        const s32 b = order[n];
        node_of[b] = static_cast<u8>(n);
        model_node node = {b + 1, 0};
        if (std::none_of(bones.begin(), bones.end(), [&](const bone& c) { return c.parent == b; }))
            node.flags |= 1;
        for (size_t later = n + 1; later < order.size(); ++later)
            if (bones[order[later]].parent == bones[b].parent) {
                node.flags |= 2;
                break;
            }
        d.frames[1].nodes.push_back(node);
        const vec3& p = bones[b].bind;
        m.g.skin.skin_to_bone.push_back({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    }
    for (auto& idx : m.g.skin.indices) idx[0] = node_of[idx[0]];
    d.geometries.push_back(std::move(m.g));
    d.atomics.push_back({1, 0, 0x05, 1});
    return d;
}

// ---- the ruins ----

// The tornado hangs from the sky (its root at the top): a funnel of 16 nodes down to the
// ground 60 units below, widest under the cloud.
constexpr s32 kTornadoNodes = 16;
constexpr f32 kTornadoStep = 3.9f;
std::vector<bone> tornado_bones() {
    std::vector<bone> b;
    for (s32 i = 0; i < kTornadoNodes; ++i) b.push_back({i - 1, {0, -kTornadoStep * i, 0}});
    return b;
}

model_desc tornado_model() {
    mesh m;
    const s32 sides = 16;
    u16 prev = 0;
    for (s32 i = 0; i < kTornadoNodes; ++i) {
        const f32 t = static_cast<f32>(i) / (kTornadoNodes - 1);
        const f32 r = 1.2f + 13.0f * std::pow(1.0f - t, 2.2f);
        // A little sway along its length.
        const vec3 c = {1.8f * std::sin(t * 5.0f), 0, 1.2f * std::cos(t * 4.0f)};
        m.node = i;
        m.tint = {static_cast<u8>(150 - 40 * t), static_cast<u8>(135 - 40 * t), static_cast<u8>(110 - 35 * t), 170};
        const u16 ring = m.ring(-kTornadoStep * i, r, sides, t * 3.0f, t * 2.0f, c);
        if (i > 0) m.join(prev, ring, sides);
        prev = ring;
    }
    return skinned(std::move(m), tornado_bones(), material("tornado", 190));
}

// Rocks and timber whirled round the funnel.
model_desc debris_model() {
    mesh m;
    for (u32 i = 0; i < 40; ++i) {
        const f32 a = 2 * kPi * hash(i * 3 + 1), r = 3.0f + 7.0f * hash(i * 3 + 2);
        const f32 y = -6.0f + 12.0f * hash(i * 3 + 3), s = 0.25f + 0.6f * hash(i + 99);
        m.tint = i % 3 ? colour{110, 95, 75, 230} : colour{150, 120, 80, 230};
        m.block({r * std::sin(a), y, r * std::cos(a)}, {s, s * (i % 2 ? 0.4f : 1.2f), s});
    }
    // And a veil of dust about them.
    m.tint = {170, 150, 120, 110};
    const u16 a = m.ring(-6, 9, 16, 0), b = m.ring(6, 12, 16, 1);
    m.join(a, b, 16);
    return plain(std::move(m), material("debris", 220));
}

// A face in the eastern cliff, as tall as the walls are long: brow, eye sockets, nose and mouth
// carved in relief. Target 1 opens the mouth and narrows the eyes.
model_desc face_model() {
    mesh m;
    const s32 nu = 16, nv = 20;
    const f32 w = 16.0f, h = 20.0f, x0 = 42.0f, y0 = 6.0f;
    auto relief = [&](f32 u, f32 v, f32 open) {
        const f32 cu = u - 0.5f;
        f32 d = 2.5f * (1.0f - 4.0f * cu * cu) * std::sin(kPi * v); // the rounded face
        auto bump = [&](f32 bu, f32 bv, f32 su, f32 sv, f32 k) {
            const f32 du = (u - bu) / su, dv = (v - bv) / sv;
            d += k * std::exp(-(du * du + dv * dv));
        };
        bump(0.5f, 0.5f, 0.07f, 0.12f, 2.2f);        // nose
        bump(0.32f, 0.63f, 0.08f, 0.05f * (1.0f - 0.5f * open), -1.6f); // eyes
        bump(0.68f, 0.63f, 0.08f, 0.05f * (1.0f - 0.5f * open), -1.6f);
        bump(0.5f, 0.72f, 0.3f, 0.04f, 0.8f);        // brow
        bump(0.5f, 0.3f, 0.16f, 0.03f + 0.05f * open, -1.8f - open); // mouth
        return d;
    };
    std::vector<vec3> rest, open;
    for (s32 j = 0; j <= nv; ++j)
        for (s32 i = 0; i <= nu; ++i) {
            const f32 u = static_cast<f32>(i) / nu, v = static_cast<f32>(j) / nv;
            const f32 z = (u - 0.5f) * w, y = y0 + v * h;
            rest.push_back({x0 - relief(u, v, 0), y, z});
            open.push_back({x0 - relief(u, v, 1), y, z});
            const f32 shade = 0.7f + 0.3f * hash(static_cast<u32>(j * 31 + i));
            m.tint = {static_cast<u8>(175 * shade), static_cast<u8>(150 * shade), static_cast<u8>(115 * shade), 255};
            m.vertex(rest.back(), {-1, 0, 0}, u * 2, v * 2);
        }
    for (s32 j = 0; j < nv; ++j)
        for (s32 i = 0; i < nu; ++i) {
            const u16 a = static_cast<u16>(j * (nu + 1) + i);
            m.quad2(a, static_cast<u16>(a + 1), static_cast<u16>(a + nu + 2), static_cast<u16>(a + nu + 1));
        }
    model_morph_target t;
    t.positions = open;
    t.normals = m.g.normals;
    m.g.morph_targets.push_back(t);
    return plain(std::move(m), material(""));
}

// A dust devil's half: a spinning cone of dust. Target 0 is sunk into the ground, 1 risen, 2
// risen and leaning with the wind.
model_desc ddevil_model(bool top) {
    mesh m;
    const s32 sides = 12, rows = 6;
    const f32 height = top ? 7.0f : 1.6f;
    std::vector<vec3> risen, lean;
    for (s32 r = 0; r <= rows; ++r) {
        const f32 t = static_cast<f32>(r) / rows;
        const f32 radius = top ? 0.3f + 2.2f * t * t : 1.8f - 1.2f * t;
        m.tint = {200, 175, 135, static_cast<u8>(top ? 150 - 80 * t : 120)};
        const u16 first = m.ring(0.05f * t, radius * 0.3f, sides, t * 2.0f, t * 1.5f);
        for (s32 s = 0; s <= sides; ++s) {
            const f32 a = 2 * kPi * s / sides + t * 1.5f;
            const vec3 p = {radius * std::sin(a), height * t, radius * std::cos(a)};
            risen.push_back(p);
            lean.push_back({p[0] + 1.5f * t * t, p[1], p[2] + 0.6f * std::sin(3 * t)});
        }
        if (r > 0) m.join(static_cast<u16>(first - sides - 1), first, sides);
    }
    for (const auto& target : {risen, lean}) {
        model_morph_target t;
        t.positions = target;
        t.normals = m.g.normals;
        m.g.morph_targets.push_back(t);
    }
    return plain(std::move(m), material("ddevil", top ? 170 : 140));
}

// ---- the portal ----

// A bolt from the vortex down into the void: a jagged ribbon 140 tall, crossed with a second so
// that it shows from every side.
model_desc bolt_model() {
    mesh m;
    m.tint = {255, 255, 255, 255};
    const s32 n = 14;
    for (int k = 0; k < 2; ++k) {
        u16 prev = 0;
        for (s32 i = 0; i <= n; ++i) {
            const f32 t = static_cast<f32>(i) / n;
            const f32 x = (i % 2 ? 1.0f : -1.0f) * 4.0f * hash(static_cast<u32>(i + 7)) * (i > 0 && i < n);
            const f32 y = 80.0f - 140.0f * t, w = 2.5f;
            const vec3 side = k ? vec3{0, 0, w} : vec3{w, 0, 0};
            const vec3 c = {x, y, 0};
            const u16 a = m.vertex(add(c, mul(side, -1)), {0, 0, 1}, 0, t);
            m.vertex(add(c, side), {0, 0, 1}, 1, t);
            if (i > 0) m.quad2(prev, static_cast<u16>(prev + 1), static_cast<u16>(a + 1), a);
            prev = a;
        }
    }
    return plain(std::move(m), material("lightning01"));
}

// A broken plank torn from a ship: a long board with a splintered end and a short batten still
// nailed across it, the grain along its length.
model_desc plank_model() {
    mesh m;
    m.tint = {255, 245, 230, 255};
    m.block({0, 0, 0}, {2.0f, 0.08f, 0.34f});
    m.block({2.2f, 0, 0.12f}, {0.2f, 0.07f, 0.18f}); // the splintered end
    m.tint = {215, 195, 170, 255};
    m.block({-1.1f, 0.14f, 0}, {0.16f, 0.07f, 0.48f});
    return plain(std::move(m), material("plank"));
}

texture_desc lightning_frame(u32 i, u32 n) {
    texture_desc t;
    t.name = i == 0 ? "lightning01" : "lightning01_" + std::to_string(i);
    t.width = t.original_width = 32;
    t.height = t.original_height = 64;
    t.rgba.assign(32 * 64 * 4, 0);
    // A crackling core that thins out through the frames.
    const f32 fade = 1.0f - static_cast<f32>(i) / static_cast<f32>(n);
    f32 x = 16;
    for (u32 y = 0; y < 64; ++y) {
        x += (hash(y * 13 + i * 101) - 0.5f) * 5.0f;
        x = std::clamp(x, 6.0f, 26.0f);
        for (u32 px = 0; px < 32; ++px) {
            const f32 d = std::fabs(static_cast<f32>(px) - x);
            const f32 core = std::clamp(1.0f - d / (1.5f + 4.0f * fade), 0.0f, 1.0f);
            u8* p = &t.rgba[(y * 32 + px) * 4];
            p[0] = static_cast<u8>(180 + 75 * core);
            p[1] = static_cast<u8>(170 + 85 * core);
            p[2] = 255;
            p[3] = static_cast<u8>(255 * core * (0.4f + 0.6f * fade));
        }
    }
    return t;
}

// ---- the dragonfly ----

enum dragonfly_bone : u32 { THORAX, ABDOMEN1, ABDOMEN2, ABDOMEN3, TAIL, HEAD, LF_WING, LF_TIP,
                            RF_WING, RF_TIP, LH_WING, LH_TIP, RH_WING, RH_TIP, L_FEELER, R_FEELER };
// The dragonfly flies along -x (the mountains pass it going +x), its back the arena's deck; it
// is drawn at 1.435 times this size.
std::vector<bone> dragonfly_bones() {
    return {{-1, {0, 0, 0}},        {0, {6, 0, 0}},      {1, {12, 0, 0}},    {2, {18, 0, 0}},
            {3, {24, 0, 0}},        {0, {-8, 0.5f, 0}},  {0, {-2, 1, 4}},    {6, {-2, 1, 14}},
            {0, {-2, 1, -4}},       {8, {-2, 1, -14}},   {0, {3, 1, 4}},     {10, {3, 1, 13}},
            {0, {3, 1, -4}},        {12, {3, 1, -13}},   {5, {-10, 1.5f, 1}}, {5, {-10, 1.5f, -1}}};
}

model_desc dragonfly_model() {
    mesh m;
    const auto bones = dragonfly_bones();
    auto segment = [&](u32 node, vec3 a, vec3 b, f32 ra, f32 rb, colour c) {
        m.node = static_cast<s32>(node);
        m.tint = c;
        const s32 sides = 10;
        // Rings about the x axis.
        auto ring_x = [&](vec3 at, f32 r, f32 v) {
            const u16 first = static_cast<u16>(m.g.positions.size());
            for (s32 s = 0; s <= sides; ++s) {
                const f32 ang = 2 * kPi * s / sides;
                const vec3 n = {0, std::cos(ang), std::sin(ang)};
                m.vertex(add(at, mul(n, r)), n, static_cast<f32>(s) / sides, v);
            }
            return first;
        };
        const u16 p = ring_x(a, ra, 0), q = ring_x(b, rb, 1);
        m.join(p, q, sides);
    };
    const colour shell = {40, 120, 110, 255}, band = {180, 140, 40, 255};
    segment(HEAD, {-12, 0.2f, 0}, {-7, 0.2f, 0}, 1.4f, 1.7f, {30, 90, 100, 255});
    segment(THORAX, {-7, 0, 0}, {5, 0, 0}, 1.8f, 1.6f, shell);
    segment(ABDOMEN1, {5, 0, 0}, {11, 0, 0}, 1.5f, 1.3f, band);
    segment(ABDOMEN2, {11, 0, 0}, {17, 0, 0}, 1.3f, 1.1f, shell);
    segment(ABDOMEN3, {17, 0, 0}, {23, 0, 0}, 1.1f, 0.9f, band);
    segment(TAIL, {23, 0, 0}, {30, 0.3f, 0}, 0.9f, 0.5f, shell);
    // Big eyes.
    m.node = HEAD;
    m.tint = {160, 40, 30, 255};
    m.block({-11.5f, 0.6f, 1.3f}, {1.0f, 0.9f, 0.8f});
    m.block({-11.5f, 0.6f, -1.3f}, {1.0f, 0.9f, 0.8f});
    segment(L_FEELER, {-10, 1.5f, 1}, {-13, 3.5f, 2}, 0.15f, 0.05f, {30, 40, 40, 255});
    segment(R_FEELER, {-10, 1.5f, -1}, {-13, 3.5f, -2}, 0.15f, 0.05f, {30, 40, 40, 255});
    // Four veined wings of glassy film, each in two panels so that the tips bend.
    auto wing = [&](u32 root, u32 tip, f32 x, f32 side, f32 span, f32 chord) {
        for (int half = 0; half < 2; ++half) {
            m.node = static_cast<s32>(half ? tip : root);
            const f32 z0 = side * (4 + (half ? span * 0.5f : 0)), z1 = side * (4 + (half ? span : span * 0.5f));
            const f32 c0 = chord * (half ? 0.8f : 1.0f), c1 = chord * (half ? 0.3f : 0.8f);
            m.tint = {190, 220, 230, 150};
            const u16 a = m.vertex({x - c0 * 0.5f, 1, z0}, {0, 1, 0}, 0, 0);
            m.vertex({x + c0 * 0.5f, 1, z0}, {0, 1, 0}, 1, 0);
            m.vertex({x + c1 * 0.5f, 1, z1}, {0, 1, 0}, 1, 1);
            m.vertex({x - c1 * 0.5f, 1, z1}, {0, 1, 0}, 0, 1);
            m.quad2(a, static_cast<u16>(a + 1), static_cast<u16>(a + 2), static_cast<u16>(a + 3));
            m.tint = {60, 80, 80, 255}; // the leading vein
            m.block({x - c0 * 0.45f, 1, (z0 + z1) * 0.5f}, {0.12f, 0.12f, std::fabs(z1 - z0) * 0.5f});
        }
    };
    wing(LF_WING, LF_TIP, -2, 1, 20, 5);
    wing(RF_WING, RF_TIP, -2, -1, 20, 5);
    wing(LH_WING, LH_TIP, 3, 1, 18, 4.5f);
    wing(RH_WING, RH_TIP, 3, -1, 18, 4.5f);
    return skinned(std::move(m), bones, material("", 255));
}

// A ribbon of fire or smoke streaming back (+x) from the torch, crossed with a second; the smoke
// is skinned along it over a chain of 16 nodes so that its drift bends it.
model_desc trail_model(const std::string& texture, f32 length, f32 width, u8 alpha, bool chain) {
    mesh m;
    m.tint = {255, 255, 255, alpha};
    for (int k = 0; k < 2; ++k) {
        const s32 n = 6;
        u16 prev = 0;
        for (s32 i = 0; i <= n; ++i) {
            const f32 t = static_cast<f32>(i) / n;
            const f32 w = width * (0.35f + 0.65f * t) * 0.5f;
            const vec3 side = k ? vec3{0, 0, w} : vec3{0, w, 0};
            const vec3 c = {length * t, 0.6f * t * t * length * 0.1f, 0};
            if (chain) m.node = std::min(15, static_cast<s32>(t * 15.0f + 0.5f));
            const u16 a = m.vertex(add(c, mul(side, -1)), {0, 1, 0}, 0, 1 - t);
            m.vertex(add(c, side), {0, 1, 0}, 1, 1 - t);
            if (i > 0) m.quad2(prev, static_cast<u16>(prev + 1), static_cast<u16>(a + 1), a);
            prev = a;
        }
    }
    if (!chain) return plain(std::move(m), material(texture, alpha));
    std::vector<bone> bones;
    for (s32 i = 0; i < 16; ++i) bones.push_back({i - 1, {length * i / 15.0f, 0, 0}});
    return skinned(std::move(m), bones, material(texture, alpha));
}

texture_desc smoke_frame(const std::string& name, u32 i, u32 n) {
    texture_desc t;
    t.name = name;
    t.width = t.original_width = t.height = t.original_height = 32;
    t.rgba.assign(32 * 32 * 4, 0);
    const f32 phase = static_cast<f32>(i) / static_cast<f32>(n);
    for (u32 y = 0; y < 32; ++y)
        for (u32 x = 0; x < 32; ++x) {
            const f32 u = (x + 0.5f) / 32, v = (y + 0.5f) / 32;
            f32 puff = 0;
            for (u32 k = 0; k < 5; ++k) {
                const f32 cx = 0.2f + 0.6f * hash(k * 7 + 1), cy = std::fmod(hash(k * 7 + 2) + phase, 1.0f);
                const f32 dx = u - cx, dy = v - cy;
                puff += std::exp(-(dx * dx + dy * dy) * 30.0f);
            }
            const f32 a = std::clamp(puff, 0.0f, 1.0f) * (1.0f - std::fabs(u - 0.5f) * 1.6f);
            u8* p = &t.rgba[(y * 32 + x) * 4];
            p[0] = p[1] = static_cast<u8>(120 + 60 * puff);
            p[2] = static_cast<u8>(115 + 55 * puff);
            p[3] = static_cast<u8>(std::max(0.0f, a) * 200);
        }
    return t;
}

// A dark bird of prey, wings spread (target 0) and swept down (target 1), flying along +x.
model_desc bird_model() {
    mesh m;
    m.tint = {50, 40, 35, 255};
    m.block({0, 0, 0}, {0.9f, 0.22f, 0.25f});
    m.block({0.95f, 0.08f, 0}, {0.22f, 0.18f, 0.18f});
    m.tint = {200, 160, 50, 255};
    m.block({1.2f, 0.05f, 0}, {0.1f, 0.05f, 0.05f});
    m.tint = {60, 48, 40, 255};
    const size_t body = m.g.positions.size();
    auto wing = [&](f32 side) {
        const u16 a = m.vertex({0.4f, 0.1f, side * 0.2f}, {0, 1, 0}, 0, 0);
        m.vertex({-0.5f, 0.1f, side * 0.2f}, {0, 1, 0}, 1, 0);
        m.vertex({-0.8f, 0.1f, side * 2.2f}, {0, 1, 0}, 1, 1);
        m.vertex({0.1f, 0.1f, side * 2.4f}, {0, 1, 0}, 0, 1);
        m.quad2(a, static_cast<u16>(a + 1), static_cast<u16>(a + 2), static_cast<u16>(a + 3));
    };
    wing(1);
    wing(-1);
    model_morph_target down;
    for (size_t i = 0; i < m.g.positions.size(); ++i) {
        vec3 p = m.g.positions[i];
        if (i >= body) p[1] -= 0.9f * std::fabs(p[2]) / 2.4f * std::fabs(p[2]);
        down.positions.push_back(p);
        down.normals.push_back(m.g.normals[i]);
    }
    m.g.morph_targets.push_back(down);
    return plain(std::move(m), material(""));
}

// ---- placing ----

void put(std::vector<section_entry>* e, u32 entry, section_entry value) {
    while (e->size() <= entry) e->push_back(raw_entry(bytes(4, 0)));
    (*e)[entry] = std::move(value);
}

// The index among the section's textures that the next appended texture takes.
s32 next_texture_index(const std::vector<section_entry>& e) {
    return static_cast<s32>(std::count_if(e.begin(), e.end(), [](const section_entry& s) { return s.is_texture; }));
}

// Appends the textures (after the section's last entry) and returns the index of the first.
s32 append_textures(std::vector<section_entry>* e, const std::vector<texture_desc>& textures) {
    const s32 first = next_texture_index(*e);
    for (const texture_desc& t : textures) e->push_back(texture_entry(t));
    return first;
}

// A model using textures [first, first + count) of the section.
void put_model(std::vector<section_entry>* e, u32 entry, const model_desc& m, s32 first = 0, s32 count = 0) {
    put(e, entry, stream_model_entry(m, count > 0 ? first : 0, count > 0 ? first + count - 1 : -1));
}

// An animated-texture block at `entry` over frames appended now; returns the first frame's
// texture index. Frames count from the section's first texture row, after which every row is a
// texture.
s32 put_anim_block(std::vector<section_entry>* e, u32 entry, const std::vector<texture_desc>& frames) {
    const s32 first = append_textures(e, frames);
    put(e, entry, anim_texture_entry(static_cast<u32>(frames.size()), static_cast<u32>(first), false));
    return first;
}

// A textured prop and its texture, the texture appended alone.
void put_textured(std::vector<section_entry>* e, u32 entry, const model_desc& m, const texture_desc& t) {
    const s32 first = append_textures(e, {t});
    put_model(e, entry, m, first, 1);
}

} // namespace

void place_sky_arena_props(u32 section_id, std::vector<section_entry>* e) {
    switch (section_id) {
    case 0x102: { // the lava shrine's cracked floor glowing through 8 frames
        std::vector<texture_desc> frames;
        for (u32 i = 0; i < 8; ++i) {
            const f32 glow = 0.55f + 0.45f * std::sin(kPi * static_cast<f32>(i) / 8.0f);
            frames.push_back(arena_texture("ls_crack_ph_" + std::to_string(i), "lava",
                                           {60, 30, 20},
                                           {255, static_cast<u8>(90 + 80 * glow), static_cast<u8>(20 + 30 * glow)}));
        }
        put_anim_block(e, 0, frames);
        break;
    }
    case 0x103: { // the portal's bolt and its flicker
        std::vector<texture_desc> frames;
        for (u32 i = 0; i < 6; ++i) frames.push_back(lightning_frame(i, 6));
        const s32 first = put_anim_block(e, 0, frames);
        put_model(e, 2, bolt_model(), first, 1);
        put_textured(e, 3, plank_model(), arena_texture("plank", "planks", {150, 110, 70}, {90, 60, 36}));
        break;
    }
    case 0x107: { // the ruins' tornado, debris, face and dust devil
        put_textured(e, 2, tornado_model(), arena_texture("tornado", "sand", {120, 100, 80}, {200, 180, 150}));
        put_textured(e, 3, debris_model(), arena_texture("debris", "rock", {90, 80, 65}, {160, 140, 110}));
        put_model(e, 9, face_model());
        const texture_desc dust = arena_texture("ddevil", "sand", {150, 125, 90}, {220, 200, 160});
        const s32 first = append_textures(e, {dust});
        put_model(e, 10, ddevil_model(false), first, 1);
        put_model(e, 11, ddevil_model(true), first, 1);
        break;
    }
    case 0xFD: { // the dragonfly, its torches' fire trails and smoke, the bird
        std::vector<texture_desc> fire, smoke;
        for (u32 i = 0; i < 8; ++i) {
            fire.push_back(fire_frame(i == 0 ? "firetrail01" : "firetrail01_" + std::to_string(i), i, 8));
            smoke.push_back(smoke_frame(i == 0 ? "smokey01" : "smokey01_" + std::to_string(i), i, 8));
        }
        const s32 first_fire = put_anim_block(e, 0, fire);
        const s32 first_smoke = put_anim_block(e, 1, smoke);
        put_model(e, 0xA, trail_model("firetrail01", 9, 3, 230, false), first_fire, 1);
        put_model(e, 0xB, trail_model("firetrail01", 9, 3, 230, false), first_fire, 1);
        put_model(e, 0xE, trail_model("smokey01", 22, 7, 170, true), first_smoke, 1);
        put_model(e, 0xF, trail_model("smokey01", 22, 7, 170, true), first_smoke, 1);
        put_model(e, 0xD, bird_model());
        put_model(e, 0x10, dragonfly_model());
        break;
    }
    default:
        break;
    }
}

bool is_dragonfly_anim_section(const std::string& file_name) {
    return file_name.rfind("dragonfly_anims", 0) == 0;
}

namespace {

std::array<f32, 4> about(vec3 axis, f32 radians) {
    const f32 s = std::sin(radians * 0.5f);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(radians * 0.5f)};
}

anim_channel_desc rotation_channel(u32 bone, vec3 axis, const std::function<f32(u16)>& angle, u16 frames, u16 step) {
    anim_channel_desc ch;
    ch.kind = QXA_KIND_ROTATION12;
    ch.bone = bone;
    for (u16 f = 0; f <= frames; f = static_cast<u16>(f + step)) {
        anim_key_desc k;
        k.frame = f;
        k.v = about(axis, angle(f));
        ch.keys.push_back(k);
    }
    return ch;
}

// A record of the dragonfly's 300-frame cycle.
anim_desc cycle(u32 index, const char* name) {
    anim_desc a;
    a.index = index;
    a.name = name;
    a.frame_count = 300;
    return a;
}

// Ten beats of the wings and one slow rise and fall of the body over 300 frames.
anim_desc wing_beat(u32 index) {
    anim_desc a = cycle(index, "wing beat");
    anim_channel_desc root;
    root.kind = QXA_KIND_POSITION;
    root.bone = THORAX;
    for (u16 f = 0; f <= 300; f = static_cast<u16>(f + 15)) {
        anim_key_desc k;
        k.frame = f;
        k.v = {0, 0.6f * std::sin(2 * kPi * f / 300.0f - 2.35619f), 0, 0};
        root.keys.push_back(k);
    }
    a.channels.push_back(root);
    auto beat = [](f32 lag, f32 size) {
        return [lag, size](u16 f) { return size * std::sin(2 * kPi * (f / 30.0f - lag)); };
    };
    // Left wings lift about +x, right ones about -x; the hind pair beats a quarter behind.
    a.channels.push_back(rotation_channel(LF_WING, {1, 0, 0}, beat(0, -0.45f), 300, 3));
    a.channels.push_back(rotation_channel(RF_WING, {1, 0, 0}, beat(0, 0.45f), 300, 3));
    a.channels.push_back(rotation_channel(LH_WING, {1, 0, 0}, beat(0.25f, -0.4f), 300, 3));
    a.channels.push_back(rotation_channel(RH_WING, {1, 0, 0}, beat(0.25f, 0.4f), 300, 3));
    a.channels.push_back(rotation_channel(LF_TIP, {1, 0, 0}, beat(0.1f, -0.2f), 300, 3));
    a.channels.push_back(rotation_channel(RF_TIP, {1, 0, 0}, beat(0.1f, 0.2f), 300, 3));
    a.channels.push_back(rotation_channel(LH_TIP, {1, 0, 0}, beat(0.35f, -0.2f), 300, 3));
    a.channels.push_back(rotation_channel(RH_TIP, {1, 0, 0}, beat(0.35f, 0.2f), 300, 3));
    a.channels.push_back(rotation_channel(TAIL, {0, 0, 1}, [](u16 f) { return 0.08f * std::sin(2 * kPi * f / 150.0f); }, 300, 15));
    return a;
}

// The smoke's slow drift: a sway of its root over 300 frames.
anim_desc smoke_drift(u32 index) {
    anim_desc a = cycle(index, "smoke drift");
    a.channels.push_back(rotation_channel(0, {0, 0, 1}, [](u16 f) { return 0.1f * std::sin(2 * kPi * f / 300.0f); }, 300, 25));
    return a;
}

} // namespace

std::vector<anim_desc> dragonfly_anims(u32 count) {
    std::vector<anim_desc> v;
    for (u32 i = 0; i < count; ++i) v.push_back(i == 1 ? smoke_drift(i) : wing_beat(i));
    return v;
}

} // namespace content
