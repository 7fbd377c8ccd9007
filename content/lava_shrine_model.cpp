// Part 7 is the lava creature: an egg-shaped blob that swells (target 1), throbs with bulges
// (target 2) and writhes to either side (targets 3 and 4). Parts 0x10 and 0x15 are the two
// spills from the rock mouths left and right of it: a tongue of lava that is drawn in (target 0),
// reaches out (1), pours to the floor (2) and spreads into a pool (3). Part 0x11 is the lava fall
// behind it, a curtain whose ripples travel down through targets 0 to 3 (target 4 its longest
// form). The floor (part 1) is dark basalt; the lake (part 3) glows around it.
#include "content/lava_shrine_model.h"

#include "content/fighter_models.h"

#include <cmath>

namespace content {

namespace {

constexpr f32 kPi = 3.14159265f;
using v3 = std::array<f32, 3>;

model_material material(u8 r, u8 g, u8 b, f32 shine) {
    model_material m;
    m.r = r, m.g = g, m.b = b;
    m.shininess = shine;
    return m;
}

v3 normalised(v3 v) {
    const f32 l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? v3{v[0] / l, v[1] / l, v[2] / l} : v3{0, 1, 0};
}

// Smooth normals of a triangle list over the given positions.
std::vector<v3> normals_of(const std::vector<v3>& p, const std::vector<model_triangle>& tris) {
    std::vector<v3> n(p.size(), v3{0, 0, 0});
    for (const model_triangle& t : tris) {
        const v3 &a = p[t.v0], &b = p[t.v1], &c = p[t.v2];
        const v3 u = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const v3 w = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const v3 f = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                      u[0] * w[1] - u[1] * w[0]};
        for (u16 i : {t.v0, t.v1, t.v2})
            for (int k = 0; k < 3; ++k)
                n[i][k] += f[k];
    }
    for (v3& v : n)
        v = normalised(v);
    return n;
}

// A grid of (rows + 1) x (cols + 1) vertices from a function of (u, v) in 0..1.
template <class F> std::vector<v3> grid(s32 rows, s32 cols, F f) {
    std::vector<v3> out;
    for (s32 r = 0; r <= rows; ++r)
        for (s32 c = 0; c <= cols; ++c)
            out.push_back(f(f32(r) / f32(rows), f32(c) / f32(cols)));
    return out;
}

std::vector<model_triangle> grid_triangles(s32 rows, s32 cols) {
    std::vector<model_triangle> t;
    const s32 w = cols + 1;
    for (s32 r = 0; r < rows; ++r)
        for (s32 c = 0; c < cols; ++c) {
            const u16 a = u16(r * w + c), b = u16(a + 1), d = u16(a + w), e = u16(d + 1);
            t.push_back({a, d, b, 0});
            t.push_back({b, d, e, 0});
        }
    return t;
}

// A geometry whose targets are the function at each target index.
template <class F>
model_geometry morphing(s32 rows, s32 cols, s32 targets, model_material m, F f) {
    model_geometry g;
    g.triangles = grid_triangles(rows, cols);
    g.materials.push_back(m);
    for (s32 k = 0; k < targets; ++k) {
        const std::vector<v3> p = grid(rows, cols, [&](f32 u, f32 v) { return f(k, u, v); });
        if (k == 0) {
            g.positions = p;
            g.normals = normals_of(p, g.triangles);
        } else {
            g.morph_targets.push_back({p, normals_of(p, g.triangles)});
        }
    }
    return g;
}

// The creature: u the latitude (0 top), v the longitude.
v3 creature(s32 k, f32 u, f32 v) {
    const f32 th = u * kPi, ph = v * 2 * kPi;
    f32 r = 1.3f;
    f32 lean = 0.0f;
    switch (k) {
    case 1: r = 1.6f; break;                                             // swollen
    case 2: r = 1.75f + 0.25f * std::sin(3 * ph) * std::sin(2 * th); break; // bulging
    case 3: r = 1.6f, lean = 0.55f; break;                               // writhes left
    case 4: r = 1.6f, lean = -0.55f; break;                              // and right
    default: break;
    }
    const f32 y = std::cos(th) * r * 1.25f; // egg-shaped
    const f32 ring = std::sin(th) * r;
    const f32 sway = lean * (1.0f - std::cos(th)) * 0.5f * (1.0f + 0.4f * std::sin(ph));
    return {ring * std::sin(ph) + sway, 3.4f + y, -13.0f + ring * std::cos(ph)};
}

// A spill from the mouth at x0: u along the flow, v across it.
v3 spill(f32 x0, s32 k, f32 u, f32 v) {
    const f32 reach[4] = {0.3f, 2.2f, 4.2f, 4.2f};
    const f32 s = u * reach[k < 4 ? k : 3];
    const f32 half = 0.35f + (k == 3 ? 1.6f * u * u : 0.15f * u);
    // Out of the mouth, then down the face to the floor.
    const f32 out = s < 1.2f ? s : 1.2f;
    const f32 down = s < 1.2f ? 0.2f * s : 0.24f + (s - 1.2f);
    f32 y = 3.6f - down;
    f32 z = -11.8f + out + (k == 3 ? 1.4f * u * u : 0.0f);
    if (y < 0.02f) y = 0.02f;
    return {x0 + (v - 0.5f) * 2 * half, y, z};
}

// The fall: u down the curtain, v across it.
v3 fall(s32 k, f32 u, f32 v) {
    const f32 length = k == 4 ? 8.4f : 7.6f;
    const f32 phase = f32(k) * kPi * 0.5f;
    const f32 ripple = 0.18f * std::sin(u * 9.0f - phase) * (0.5f + u);
    return {(v - 0.5f) * 6.0f * (1.0f + 0.15f * u), 8.0f - u * length, -15.5f + ripple + 0.8f * u};
}

// A flat ring (or disc when inner is 0) at height y.
model_geometry ring(f32 inner, f32 outer, f32 y, model_material m) {
    model_geometry g =
        morphing(2, 48, 1, m, [&](s32, f32 u, f32 v) {
            const f32 r = inner + (outer - inner) * u, a = v * 2 * kPi;
            return v3{r * std::sin(a), y, r * std::cos(a)};
        });
    for (v3& n : g.normals)
        n = {0, 1, 0};
    return g;
}

} // namespace

model_desc lava_shrine_model() {
    model_desc m;
    m.frames.resize(1);
    auto part = [&m](model_geometry g, u32 id) {
        model_frame f;
        f.parent = 0;
        m.frames.push_back(f);
        m.geometries.push_back(std::move(g));
        m.atomics.push_back({s32(m.frames.size() - 1), s32(m.geometries.size() - 1), 0x05, id});
    };
    part(ring(0.0f, 12.0f, 0.0f, material(58, 44, 38, 0)), 1);
    part(ring(12.0f, 19.0f, -0.3f, material(170, 46, 10, 0)), 3);
    const model_material lava = material(255, 120, 24, 12.0f);
    part(morphing(12, 16, 5, material(230, 70, 18, 10.0f), creature), 7);
    part(morphing(10, 3, 4, lava, [](s32 k, f32 u, f32 v) { return spill(-4.5f, k, u, v); }),
         0x10);
    part(morphing(16, 8, 5, material(255, 150, 40, 6.0f), fall), 0x11);
    part(morphing(10, 3, 4, lava, [](s32 k, f32 u, f32 v) { return spill(4.5f, k, u, v); }),
         0x15);
    return m;
}

void place_lava_shrine_model(u32 section_id, std::vector<section_entry>* entries) {
    if (section_id != LAVA_SHRINE_SECTION) return;
    while (entries->size() <= LAVA_SHRINE_MODEL_ENTRY)
        entries->push_back(raw_entry(bytes(4, 0)));
    (*entries)[LAVA_SHRINE_MODEL_ENTRY] = stream_model_entry(lava_shrine_model(), 0, -1);
}

} // namespace content
