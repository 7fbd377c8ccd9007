// The body is built of tubes of elliptical rings (torso, neck, limbs, hands, feet, hair, horns),
// ellipsoids (head, hair pieces, helmet or hood shells, pauldrons) and the cloth sheet on the
// cloth bones. A ring's vertices are skinned by where the ring lies along its limb: wholly to
// the bone of the segment, blended over the two bones within a blend width of a joint, so a
// bent joint keeps its volume. The left limbs are built and mirrored for the right.
#include "content/fighter_body.h"

#include "content/fighter_models.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace content {

namespace {

using v3 = std::array<f32, 3>;
// Generates a fighter's skinned mesh in the bind pose from the proportions and clothing flags of a
// look. fighter_body runs the part functions, each of which lays out rings, ellipsoids or sheets
// and passes them to one builder. The builder appends vertices and triangles to the geometry and
// keeps each vertex's bone ids and weight aside until finish turns them into skin data. The order
// matters: one side's limbs are made between two marks, mirrored, and followed by the cloth, with
// finish last. The section functions and head_of hold the body's measures, so callers can ask for
// the same surface.
constexpr f32 kPi = 3.14159265f;

v3 add(v3 a, v3 b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
v3 sub(v3 a, v3 b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
v3 mul(v3 a, f32 s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
f32 dot(v3 a, v3 b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
v3 cross(v3 a, v3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector too short to have a direction becomes straight up, which keeps a division by zero out
// of the normals and tangents.
v3 unit(v3 a) {
    const f32 l = std::sqrt(dot(a, a));
    return l > 1e-12f ? mul(a, 1.0f / l) : v3{0, 1, 0};
}
f32 smooth(f32 t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Body bone ids (0x1000 + index of the bone table).
constexpr s32 kPelvis = 0x1000, kHip = 0x1001, kLowerSpine = 0x1003, kKnee = 0x1004,
              kMidSpine = 0x1006, kAnkle = 0x1007, kChest = 0x1009, kToe = 0x100A,
              kClavicle = 0x100C, kNeck = 0x100D, kShoulder = 0x100F, kHead = 0x1010,
              kElbow = 0x1012, kWrist = 0x1018, kMiddle = 0x101C, kThumb = 0x1020, kThumb2 = 0x102A;

// Bone a gets what b leaves, 1 - w. A vertex that follows one bone has the same id twice and w 0.
struct blend {
    s32 a, b; // bone ids
    f32 w;    // weight of b
};

// The bones along a limb: the first owns everything before the second's place; within
// `half` of a joint the skin blends from the bone before to the joint's own.
struct joint {
    // Measured on the same scale as a ring's s, and rising through the list. Parts that run
    // downwards use -y for both. The first entry's -9 lies below every place in use.
    f32 s;
    s32 id;
    // Zero gives a hard change of bone with no blend.
    f32 half;
};
blend blend_at(const std::vector<joint>& j, f32 s) {
    for (std::size_t k = 1; k < j.size(); ++k)
        if (std::fabs(s - j[k].s) < j[k].half)
            return {j[k - 1].id, j[k].id, smooth((s - j[k].s + j[k].half) / (2 * j[k].half))};
    // Outside the blends the last joint at or before s owns the skin: on the arm 0.60 lies past
    // the elbow at 0.46 and short of the wrist at 0.68, so it follows the elbow bone.
    std::size_t i = 0;
    while (i + 1 < j.size() && s >= j[i + 1].s)
        ++i;
    return {j[i].id, j[i].id, 0};
}

struct ring {
    v3 c;
    f32 r1, r2; // along e1 (from the tangent and the reference) and e2
    f32 s, v;   // place along the limb (for the skin) and texture v
};

// Catmull-Rom through a table of rows {s, values...} at s (rows by rising s).
template <std::size_t N>
std::array<f32, N> profile(const std::vector<std::array<f32, N + 1>>& t, f32 s) {
    // Finds the pair of rows around s, stopping at the last pair, so the table needs at least two
    // rows. At either end the missing outer neighbour is replaced by the end row itself.
    std::size_t i = 0;
    while (i + 2 < t.size() && s > t[i + 1][0])
        ++i;
    const auto& p1 = t[i];
    const auto& p2 = t[i + 1];
    const auto& p0 = i ? t[i - 1] : p1;
    const auto& p3 = i + 2 < t.size() ? t[i + 2] : p2;
    // The clamp holds the end rows' values outside the table instead of letting the cubic run off.
    // Two rows with an equal s would divide by zero here.
    const f32 u = std::clamp((s - p1[0]) / (p2[0] - p1[0]), 0.0f, 1.0f);
    std::array<f32, N> out{};
    for (std::size_t k = 0; k < N; ++k) {
        const f32 a = p0[k + 1], b = p1[k + 1], c = p2[k + 1], d = p3[k + 1];
        out[k] = 0.5f * (2 * b + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u * u +
                         (-a + 3 * b - 3 * c + d) * u * u * u);
    }
    return out;
}

// Places along a limb from a to b: n even steps, and a ring on each joint and halfway into its
// blend on either side, so the blend bends smoothly.
std::vector<f32> stations(f32 a, f32 b, int n, std::initializer_list<std::pair<f32, f32>> joints) {
    // For a joint at 0.22 with half 0.06 the extra places are 0.19, 0.22 and 0.25. These go in
    // with the even steps, are sorted, and are then thinned.
    std::vector<f32> s;
    for (int i = 0; i <= n; ++i)
        s.push_back(a + (b - a) * f32(i) / f32(n));
    for (const auto& [at, half] : joints)
        for (f32 d : {-0.5f * half, 0.0f, 0.5f * half})
            s.push_back(at + d);
    std::sort(s.begin(), s.end());
    std::vector<f32> out;
    // A quarter of an even step. A place closer than this to the one kept before it is dropped,
    // which avoids sliver quads; a joint's place may thus give way to an even step just before it.
    const f32 gap = 0.25f * std::fabs(b - a) / f32(n);
    for (f32 x : s)
        if (out.empty() || x - out.back() > gap) out.push_back(x);
    // Sorting loses the direction, so a limb running from high to low is turned back to go from a
    // to b.
    if (a > b) std::reverse(out.begin(), out.end());
    return out;
}

class builder {
  public:
    // Holds a reference to the geometry, which must outlive the builder. The map goes from a
    // bone's id to its position in the skeleton, which is what the skin stores; eight bits limit
    // that to 256 bones.
    builder(model_geometry& g) : g_(g) {
        const auto& sk = fighter_skeleton();
        for (std::size_t n = 0; n < sk.size(); ++n)
            node_[sk[n].id] = static_cast<u8>(n);
    }

    // Grows the id and weight lists in step with the positions, because finish pairs them by
    // index; a vertex pushed past this function would shift the skin of those after it. Normals
    // may come in at any length. The 16-bit result limits a mesh to 65536 vertices.
    u16 vertex(v3 p, v3 n, f32 u, f32 v, const atlas_rect& r, u32 size, blend b) {
        g_.positions.push_back(p);
        g_.normals.push_back(unit(n));
        // Half a texel inside the rectangle, so filtering keeps to it.
        const f32 x0 = (f32(r.x0) + 0.5f) / f32(size), x1 = (f32(r.x1) - 0.5f) / f32(size);
        const f32 y0 = (f32(r.y0) + 0.5f) / f32(size), y1 = (f32(r.y1) - 0.5f) / f32(size);
        g_.uvs.push_back({x0 + (x1 - x0) * u, y0 + (y1 - y0) * std::clamp(v, 0.0f, 1.0f)});
        ids_.push_back({b.a, b.b});
        weights_.push_back(b.w);
        return static_cast<u16>(g_.positions.size() - 1);
    }
    // Wound counter-clockwise seen from the side its vertex normals face.
    void triangle(u16 a, u16 b, u16 c, u16 material) {
        const v3 f =
            cross(sub(g_.positions[b], g_.positions[a]), sub(g_.positions[c], g_.positions[a]));
        // The cross product is twice the area, so this drops triangles of less than about 5e-8
        // square units, whose direction could not be trusted for the winding below.
        if (dot(f, f) < 1e-14f) return; // a pole's sliver
        // Compares the face with its three vertex normals and swaps two corners if it looks the
        // other way. Callers can therefore list corners in either order, as long as the normals
        // are right.
        if (dot(f, g_.normals[a]) + dot(f, g_.normals[b]) + dot(f, g_.normals[c]) < 0)
            std::swap(b, c);
        g_.triangles.push_back({a, b, c, material});
    }

    // A tube through its rings, the ring's axes from the tangent and `ref`; `cap` closes the
    // first (1), the last (2) or both ends.
    void tube(const std::vector<ring>& rings, v3 ref, int sides, const atlas_rect& r,
              const std::vector<joint>& joints, int cap, u16 material = 1,
              u32 size = kBodyTextureSize) {
        const std::size_t base = g_.positions.size();
        std::vector<v3> tangents(rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) {
            // Inner rings take the direction between their two neighbours; the end rings have one
            // neighbour and use the segment next to them.
            const v3 a = rings[i == 0 ? 0 : i - 1].c, b = rings[i + 1 < rings.size() ? i + 1 : i].c;
            tangents[i] = unit(sub(b, a));
        }
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const ring& q = rings[i];
            const v3 t = tangents[i];
            // Takes out the part of ref that lies along the tube. ref must not be parallel to the
            // tangent, or nothing is left and unit falls back to straight up. One ref for the
            // whole tube keeps the rings from twisting against each other.
            const v3 e1 = unit(sub(ref, mul(t, dot(ref, t))));
            const v3 e2 = cross(t, e1);
            const blend b = blend_at(joints, q.s);
            // One column more than there are sides: the first and last share a place but carry u 0
            // and 1, so the texture does not run backwards across the seam.
            for (int k = 0; k <= sides; ++k) {
                const f32 a = 2 * kPi * f32(k) / f32(sides);
                const f32 c = std::cos(a), s = std::sin(a);
                const v3 p = add(q.c, add(mul(e1, q.r1 * c), mul(e2, q.r2 * s)));
                // An ellipse's normal divides by the radii instead of multiplying: with radii 0.10
                // and 0.05, at 45 degrees it leans twice as far along the shorter axis. The floor
                // guards rings that shrink to nothing.
                const v3 n =
                    add(mul(e1, c / std::max(q.r1, 1e-4f)), mul(e2, s / std::max(q.r2, 1e-4f)));
                vertex(p, n, f32(k) / f32(sides), q.v, r, size, b);
            }
        }
        const int w = sides + 1;
        for (std::size_t i = 0; i + 1 < rings.size(); ++i)
            for (int k = 0; k < sides; ++k) {
                const u16 a = u16(base + i * w + k), b = u16(a + 1), c = u16(a + w), d = u16(c + 1);
                triangle(a, b, d, material);
                triangle(a, d, c, material);
            }
        for (int end = 0; end < 2; ++end) {
            // Bit 1 stands for the first end and bit 2 for the last, so 3 closes both.
            if (!(cap & (1 << end))) continue;
            const std::size_t i = end ? rings.size() - 1 : 0;
            const v3 out = mul(tangents[i], end ? 1.0f : -1.0f);
            // The cap is a low cone over the ring's own vertices: radii of 0.10 and 0.06 push its
            // tip out by 0.03.
            const f32 bulge = 0.5f * std::min(rings[i].r1, rings[i].r2);
            const u16 tip = vertex(add(rings[i].c, mul(out, bulge)), out, 0.5f, rings[i].v, r, size,
                                   blend_at(joints, rings[i].s));
            for (int k = 0; k < sides; ++k) {
                const u16 a = u16(base + i * w + k);
                triangle(a, u16(a + 1), tip, material);
            }
        }
    }

    // An ellipsoid, or its cap from the top down to `lat_front` at its front (+z) and
    // `lat_back` behind (latitudes from the top, 0 to pi); `shape` may move each point.
    template <typename Shape>
    void ellipsoid(v3 c, v3 radii, f32 lat_front, f32 lat_back, int rows, int cols,
                   const atlas_rect& r, u32 size, u16 material, blend b, Shape shape) {
        const std::size_t base = g_.positions.size();
        for (int i = 0; i <= rows; ++i)
            for (int k = 0; k <= cols; ++k) {
                const f32 u = f32(k) / f32(cols);
                const f32 phi = 2 * kPi * u; // 0 behind, pi in front
                // The rim slides from lat_back behind to lat_front in front along a cosine. The
                // hood's 0.86 pi behind and 0.36 pi in front give 0.61 pi at the sides.
                const f32 reach = lat_back + (lat_front - lat_back) * (0.5f - 0.5f * std::cos(phi));
                const f32 lat = reach * f32(i) / f32(rows);
                const v3 d = {std::sin(lat) * -std::sin(phi), std::cos(lat),
                              std::sin(lat) * -std::cos(phi)};
                v3 p = add(c, {d[0] * radii[0], d[1] * radii[1], d[2] * radii[2]});
                p = shape(p, d);
                // Taken from the plain ellipsoid, not from the moved point, so whatever shape does
                // to the outline leaves the shading as it was.
                const v3 n = {d[0] / radii[0], d[1] / radii[1], d[2] / radii[2]};
                // v is the true latitude, so a partial cap uses just the upper part of its
                // rectangle and is not stretched to fill it.
                vertex(p, n, u, lat / kPi, r, size, b);
            }
        const int w = cols + 1;
        for (int i = 0; i < rows; ++i)
            for (int k = 0; k < cols; ++k) {
                const u16 a = u16(base + i * w + k), b2 = u16(a + 1), c2 = u16(a + w),
                          d2 = u16(c2 + 1);
                // The points of the top row coincide, so this half of the quad would have no area
                // there. At a closed bottom the other half collapses instead, and triangle drops
                // it.
                if (i > 0) triangle(a, b2, d2, material);
                triangle(a, d2, c2, material);
            }
    }
    void ellipsoid(v3 c, v3 radii, int rows, int cols, const atlas_rect& r, blend b) {
        ellipsoid(c, radii, kPi, kPi, rows, cols, r, kBodyTextureSize, 1, b,
                  [](v3 p, v3) { return p; });
    }

    // A sheet of rows of points; each point's own bone, both sides drawn.
    void sheet(const std::vector<std::vector<v3>>& rows, const std::vector<std::vector<s32>>& bones,
               const atlas_rect& r) {
        // Lays the same points twice, facing back and then front. The opposite normals make
        // triangle wind the two copies in opposite ways. The rows must be equally wide, with at
        // least two rows and two columns, because the texture places divide by those counts less
        // one.
        for (int side = 0; side < 2; ++side) {
            const std::size_t base = g_.positions.size();
            const std::size_t w = rows[0].size();
            for (std::size_t i = 0; i < rows.size(); ++i)
                for (std::size_t k = 0; k < w; ++k) {
                    const v3 n = {0, 0, side ? 1.0f : -1.0f};
                    vertex(rows[i][k], n, f32(k) / f32(w - 1), f32(i) / f32(rows.size() - 1), r,
                           kBodyTextureSize, {bones[i][k], bones[i][k], 0});
                }
            for (std::size_t i = 0; i + 1 < rows.size(); ++i)
                for (std::size_t k = 0; k + 1 < w; ++k) {
                    const u16 a = u16(base + i * w + k), b = u16(a + 1), c = u16(a + w),
                              d = u16(c + 1);
                    triangle(a, b, d, 1);
                    triangle(a, d, c, 1);
                }
        }
    }

    // The sole: what lies below `y` is laid on it, facing down.
    void flatten_below(std::size_t v0, f32 y) {
        // Runs from v0 to the newest vertex, so the mark has to be taken just before the part to
        // be flattened.
        for (std::size_t i = v0; i < g_.positions.size(); ++i)
            if (g_.positions[i][1] < y) {
                g_.positions[i][1] = y;
                // Leans the normal down without losing its side: one pointing along x becomes
                // about (0.447, -0.894, 0).
                g_.normals[i] = unit(add(g_.normals[i], {0, -2.0f, 0}));
            }
    }

    std::size_t mark_vertices() const { return g_.positions.size(); }
    std::size_t mark_triangles() const { return g_.triangles.size(); }
    // Copies the vertices and triangles made since the marks onto the other side.
    void mirror(std::size_t v0, std::size_t t0) {
        // Both ends are fixed before anything is added, or the loops would go on to copy their own
        // copies.
        const std::size_t v1 = g_.positions.size(), t1 = g_.triangles.size();
        const u16 shift = static_cast<u16>(v1 - v0);
        for (std::size_t i = v0; i < v1; ++i) {
            // Copied by value because the pushes below may move the arrays.
            const v3 p = g_.positions[i], n = g_.normals[i];
            g_.positions.push_back({-p[0], p[1], p[2]});
            g_.normals.push_back({-n[0], n[1], n[2]});
            g_.uvs.push_back(g_.uvs[i]);
            ids_.push_back({fighter_mirror_id(ids_[i][0]), fighter_mirror_id(ids_[i][1])});
            weights_.push_back(weights_[i]);
        }
        for (std::size_t t = t0; t < t1; ++t) {
            const model_triangle m = g_.triangles[t];
            // A reflection reverses the winding, and these triangles do not go through triangle(),
            // so two corners are swapped here. With v0 100 and v1 150 the shift is 50, and (100,
            // 101, 102) becomes (150, 152, 151). Triangles since t0 must use just vertices from v0
            // on, as the shift is applied to each corner.
            g_.triangles.push_back(
                {u16(m.v0 + shift), u16(m.v2 + shift), u16(m.v1 + shift), m.material});
        }
    }

    // To be called once, after the last vertex: it appends an entry for each vertex made, so a
    // second call would double the skin. An id that the skeleton does not have makes the lookup
    // throw.
    void finish() {
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            const u8 a = node_.at(ids_[i][0]), b = node_.at(ids_[i][1]);
            // When both ids are the same bone, it gets the full weight in the first slot and the
            // second is left empty, so no bone is listed twice with a weight.
            const f32 w = a == b ? 0.0f : weights_[i];
            g_.skin.indices.push_back({a, w > 0 ? b : u8(0), 0, 0});
            g_.skin.weights.push_back({1 - w, w, 0, 0});
        }
    }

  private:
    model_geometry& g_;
    std::map<s32, u8> node_;
    std::vector<std::array<s32, 2>> ids_;
    std::vector<f32> weights_;
};

// Passes on four fifths of the bulk: 1.5 gives 1.4 and 1.0 leaves the tables as they are.
f32 girth(const fighter_look& l) {
    return 1.0f + (l.bulk - 1.0f) * 0.8f;
}

} // namespace

// The one source of the torso's outline, used by torso() for its rings and open to other code that
// has to lie on the same surface. The clothing adjustments belong here for that reason.
std::array<f32, 3> torso_section(const fighter_look& l, f32 y) {
    // y, half width, half depth, centre z
    static const std::vector<std::array<f32, 4>> t = {
        {0.85f, 0.07f, 0.05f, 0.0f},      {0.88f, 0.135f, 0.085f, 0.0f},
        {0.94f, 0.165f, 0.10f, -0.005f},  {1.02f, 0.155f, 0.095f, 0.0f},
        {1.12f, 0.14f, 0.09f, 0.0f},      {1.22f, 0.155f, 0.10f, 0.0f},
        {1.32f, 0.175f, 0.11f, 0.008f},   {1.40f, 0.185f, 0.105f, 0.0f},
        {1.46f, 0.165f, 0.092f, -0.008f}, {1.50f, 0.10f, 0.07f, -0.008f},
        {1.53f, 0.055f, 0.045f, -0.005f}};
    const f32 g = girth(l);
    const auto p = profile<3>(t, y);
    f32 rx = p[0] * g, rz = p[1] * g, zc = p[2];
    // Broad shoulders widen the chest, never past the shoulder joints.
    const f32 up = smooth((y - 1.22f) / 0.12f);
    // The widening eases in from height 1.22 to 1.34. At 1.40 with girth 1, shoulders of 1.2 give
    // 0.185 * 1.2 = 0.222, while 1.3 would give 0.2405 and is held at 0.235.
    rx = std::min(rx * (1 + (l.shoulders - 1) * up), 0.235f);
    if (l.extras & LOOK_BELLY) {
        // Full at height 1.13 and gone 0.17 above or below. Depth grows by up to 0.075 while the
        // centre moves 0.05 forward, so the front comes out by 0.125 and the back by just 0.025.
        const f32 k = std::max(0.0f, 1.0f - std::fabs(y - 1.13f) / 0.17f);
        rz += 0.075f * k * k * (3 - 2 * k);
        zc += 0.05f * k;
        rx += 0.02f * k;
    }
    if (l.top == top_armour) rx *= 1.04f, rz *= 1.06f;
    return {rx, rz, zc};
}

// Clothing does not add its own mesh on the arm; it scales the section over a stretch of x. The
// factors multiply, so at 0.65 a robe sleeve (1.45) with a glove (1.10) comes to 1.595.
std::array<f32, 2> arm_section(const fighter_look& l, f32 x) {
    // x, half height, half depth
    static const std::vector<std::array<f32, 3>> t = {
        {0.12f, 0.072f, 0.075f}, {0.21f, 0.067f, 0.068f}, {0.30f, 0.055f, 0.057f},
        {0.40f, 0.046f, 0.048f}, {0.46f, 0.043f, 0.045f}, {0.52f, 0.046f, 0.048f},
        {0.60f, 0.040f, 0.041f}, {0.67f, 0.031f, 0.034f}, {0.69f, 0.030f, 0.033f}};
    const auto p = profile<2>(t, x);
    f32 k = girth(l);
    if (l.top == top_robe) k *= 1.0f + 0.45f * smooth((x - 0.42f) / 0.2f);
    // The comparison acts as 0 or 1 and ends the sleeve sharply: 18 percent wider up to 0.56,
    // nothing after it. The bracers below are cut at both ends in the same way.
    if (l.top == top_gi) k *= 1.0f + 0.18f * smooth((x - 0.25f) / 0.2f) * (x < 0.56f);
    if (l.extras & LOOK_BRACERS) k *= 1.0f + 0.12f * (x > 0.54f && x < 0.665f);
    if (l.gloves) k *= 1.0f + 0.10f * smooth((x - 0.60f) / 0.03f);
    return {p[0] * k, p[1] * k};
}

namespace {

void torso(builder& b, const fighter_look& l) {
    std::vector<ring> rings;
    for (int i = 0; i <= 20; ++i) {
        const f32 y = kTorsoBottom + (kTorsoTop - kTorsoBottom) * f32(i) / 20.0f;
        const auto [rx, rz, zc] = torso_section(l, y);
        // With the reference pointing back, a ring's first radius runs along the depth and the
        // second across, so the half depth is given before the half width. The neck, arm, hand and
        // leg follow the same order.
        rings.push_back({{0, y, zc}, rz, rx, y, (kTorsoTop - y) / (kTorsoTop - kTorsoBottom)});
    }
    b.tube(rings, {0, 0, -1}, 16, kAtlasTorso,
           {{-9, kPelvis, 0},
            {1.1f, kLowerSpine, 0.04f},
            {1.2f, kMidSpine, 0.045f},
            {1.3f, kChest, 0.05f},
            {1.5f, kNeck, 0.03f}},
           3);
}

void neck(builder& b, const fighter_look& l) {
    // The square root makes the neck thicken more slowly than the trunk: a girth of 1.44 gives
    // 1.2. Both ends stay open because they lie inside the torso and the head.
    const f32 r = 0.047f * std::sqrt(girth(l));
    std::vector<ring> rings;
    for (int i = 0; i <= 5; ++i) {
        const f32 y = 1.44f + 0.18f * f32(i) / 5.0f;
        const f32 k = i == 0 ? 1.25f : 1.0f;
        rings.push_back({{0, y, -0.008f}, r * k, r * 1.05f * k, y, (1.62f - y) / 0.18f});
    }
    b.tube(rings, {0, 0, -1}, 12, kAtlasNeck,
           {{-9, kChest, 0}, {1.5f, kNeck, 0.03f}, {1.58f, kHead, 0.03f}}, 0);
}

void arm(builder& b, const fighter_look& l) {
    std::vector<ring> rings;
    // These pairs repeat the place and half width of the shoulder and elbow joints given to the
    // tube below. Move one and the other must follow, or the extra rings miss the bend.
    for (const f32 x : stations(kArmRoot, kArmEnd, 13, {{0.22f, 0.06f}, {0.46f, 0.045f}})) {
        const auto p = arm_section(l, x);
        rings.push_back({{x, 1.44f, 0}, p[1], p[0], x, (x - kArmRoot) / (kArmEnd - kArmRoot)});
    }
    b.tube(rings, {0, 0, -1}, 10, kAtlasArm,
           {{-9, kClavicle, 0},
            {0.22f, kShoulder, 0.06f},
            {0.46f, kElbow, 0.045f},
            {0.68f, kWrist, 0.02f}},
           0);
}

void hand(builder& b, const fighter_look& l) {
    const std::vector<std::array<f32, 3>> t = {{0.675f, 0.027f, 0.035f},
                                               {0.70f, 0.027f, 0.042f},
                                               {0.735f, 0.024f, 0.043f},
                                               {0.765f, 0.019f, 0.037f},
                                               {0.79f, 0.010f, 0.022f}};
    // Hands, like the neck and feet, follow the root of the girth, so they stay slimmer than the
    // arms of a heavy fighter.
    const f32 k = std::sqrt(girth(l)) * (l.gloves ? 1.12f : 1.0f);
    std::vector<ring> rings;
    for (int i = 0; i <= 6; ++i) {
        const f32 x = 0.675f + 0.115f * f32(i) / 6.0f;
        const auto p = profile<2>(t, x);
        rings.push_back({{x, 1.44f, 0.004f}, p[1] * k, p[0] * k, x, (x - 0.675f) / 0.115f});
    }
    b.tube(rings, {0, 0, -1}, 8, kAtlasHand, {{-9, kWrist, 0}, {0.745f, kMiddle, 0.025f}}, 2);
    // The thumb, forward and along the hand.
    std::vector<ring> thumb;
    for (int i = 0; i <= 4; ++i) {
        const f32 f = f32(i) / 4.0f;
        // Here s is the fraction along the thumb, not a body coordinate, so its joint at 0.6 with
        // half 0.2 blends from 0.4 to 0.8.
        thumb.push_back({{0.693f + 0.045f * f, 1.432f - 0.006f * f, 0.03f + 0.04f * f},
                         0.013f * k * (1 - 0.3f * f),
                         0.012f * k * (1 - 0.3f * f),
                         f,
                         0.3f + 0.7f * f});
    }
    b.tube(thumb, {0, 1, 0}, 8, kAtlasHand, {{-9, kThumb, 0}, {0.6f, kThumb2, 0.2f}}, 2);
}

void leg(builder& b, const fighter_look& l) {
    // y, half width, half depth, centre z
    const std::vector<std::array<f32, 4>> t = {
        {0.08f, 0.035f, 0.038f, 0.0f},    {0.16f, 0.036f, 0.040f, 0.0f},
        {0.30f, 0.047f, 0.050f, -0.004f}, {0.44f, 0.055f, 0.062f, -0.008f},
        {0.53f, 0.052f, 0.056f, 0.0f},    {0.62f, 0.060f, 0.063f, 0.0f},
        {0.78f, 0.075f, 0.078f, 0.0f},    {0.92f, 0.085f, 0.090f, 0.0f},
        {1.02f, 0.078f, 0.085f, 0.0f}};
    const f32 g = girth(l);
    std::vector<ring> rings;
    // Runs from the hip down. The ring's s is -y so that it still rises along the leg, and the
    // joints below carry negated heights: the knee at height 0.52 is -0.52 there.
    for (const f32 y : stations(kLegTop, kLegBottom, 15, {{0.95f, 0.06f}, {0.52f, 0.045f}})) {
        const auto p = profile<3>(t, y);
        f32 k = g;
        // The cloth swells from height 0.14 to the full 1.32 at 0.26, then narrows again above 0.6
        // to 1.16 from 0.9 up, where it meets the hips.
        if (l.legs == legs_baggy)
            k *=
                1.0f + 0.32f * smooth((y - 0.14f) / 0.12f) * (1 - 0.5f * smooth((y - 0.6f) / 0.3f));
        if (l.legs == legs_armoured) k *= 1.0f + 0.1f * (y > 0.16f && y < 0.48f);
        // Multiplies with the armour's factor, so between 0.16 and 0.33 a fighter with both has a
        // shin 1.21 times as thick.
        if (l.boots) k *= 1.0f + 0.1f * (y < 0.33f);
        rings.push_back(
            {{0.1f, y, p[2]}, p[1] * k, p[0] * k, -y, (kLegTop - y) / (kLegTop - kLegBottom)});
    }
    b.tube(
        rings, {0, 0, -1}, 10, kAtlasLeg,
        {{-9, kPelvis, 0}, {-0.95f, kHip, 0.06f}, {-0.52f, kKnee, 0.045f}, {-0.08f, kAnkle, 0.02f}},
        2);
}

void foot(builder& b, const fighter_look& l) {
    // z, half width, height of the top
    const std::vector<std::array<f32, 3>> t = {{-0.06f, 0.030f, 0.06f}, {-0.04f, 0.040f, 0.09f},
                                               {0.0f, 0.044f, 0.115f},  {0.06f, 0.047f, 0.075f},
                                               {0.12f, 0.048f, 0.045f}, {0.16f, 0.042f, 0.032f},
                                               {0.18f, 0.030f, 0.022f}};
    const f32 k = (l.boots ? 1.12f : 1.0f) * std::sqrt(girth(l));
    std::vector<ring> rings;
    for (int i = 0; i <= 9; ++i) {
        const f32 z = -0.06f + 0.24f * f32(i) / 9.0f;
        const auto p = profile<2>(t, z);
        const f32 h = p[1] * (l.boots ? 1.08f : 1.0f);
        // The ring is set to dip below the ground: a height of 0.115 puts the centre at 0.046 with
        // a radius of 0.069, reaching from -0.023 to 0.115. Flattening that lower part makes the
        // sole.
        rings.push_back({{0.1f, h * 0.4f, z}, p[0] * k, h * 0.6f, z, (z + 0.06f) / 0.24f});
    }
    // Taken before the tube so that the flattening covers the foot's vertices, its caps included.
    const std::size_t v0 = b.mark_vertices();
    b.tube(rings, {1, 0, 0}, 10, kAtlasFoot, {{-9, kAnkle, 0}, {0.13f, kToe, 0.025f}}, 3);
    b.flatten_below(v0, 0.0f);
}

// The head's ellipsoid: its centre and radii by the look's head size.
struct head_shape {
    v3 c, r;
};
// Used by the head, the hair and head_ellipsoid, which keeps them lined up at each size. The
// centre rises with the size, so growth goes mostly upwards: at 1.2 the crown gains 0.031 and the
// chin drops 0.011.
head_shape head_of(const fighter_look& l) {
    const f32 s = l.head;
    return {{0, 1.655f + (s - 1) * 0.05f, 0.012f}, {0.088f * s, 0.105f * s, 0.098f * s}};
}

void head(builder& b, const fighter_look& l) {
    const f32 s = l.head;
    const auto [c, r] = head_of(l);
    // The head is the part on material 0, with the whole of its own texture as its rectangle; the
    // other parts share the body atlas on material 1.
    b.ellipsoid(c, r, kPi, kPi, 12, 16, {0, 0, kHeadTextureSize, kHeadTextureSize},
                kHeadTextureSize, 0, {kHead, kHead, 0}, [&](v3 p, v3 d) {
                    // A narrower jaw and chin, a nose and brow on the face.
                    if (d[1] < 0) p[0] -= d[0] * r[0] * 0.22f * -d[1];
                    // Zero on the back half, and squared below, so the bumps fade out towards the
                    // ears.
                    const f32 front = std::max(0.0f, d[2]);
                    // A bump centred on the middle line a little below the equator (-0.12),
                    // narrower across than it is tall. It pushes the tip out by about 0.016 at
                    // size 1; the brow is a flatter band at 0.18.
                    const f32 nose =
                        std::exp(-(d[0] * d[0]) / 0.012f - (d[1] + 0.12f) * (d[1] + 0.12f) / 0.02f);
                    const f32 brow = std::exp(-(d[1] - 0.18f) * (d[1] - 0.18f) / 0.004f) *
                                     (std::fabs(d[0]) < 0.5f);
                    p[2] += front * front * (0.016f * nose + 0.006f * brow) * s;
                    // Draws the underside of the face back in, more the lower it lies: at -0.9 by
                    // 0.012 * 0.4 = 0.0048.
                    if (d[1] < -0.5f && d[2] > 0) p[2] -= 0.012f * (-d[1] - 0.5f) * s;
                    return p;
                });
}

void hair(builder& b, const fighter_look& l) {
    const f32 s = l.head;
    const auto [c, r] = head_of(l);
    const blend on_head = {kHead, kHead, 0};
    // The shells keep the plain ellipsoid, so the nose and jaw shaping of the head does not carry
    // over to the hair.
    const auto keep = [](v3 p, v3) { return p; };
    switch (l.hair) {
    case hair_long: {
        // A mane hanging down the back, blending from the head onto the chest.
        std::vector<ring> rings;
        for (int i = 0; i <= 8; ++i) {
            const f32 f = f32(i) / 8.0f;
            const f32 y = c[1] + 0.05f - 0.36f * f;
            rings.push_back({{0, y, -0.07f - 0.045f * f},
                             0.03f + 0.012f * f,
                             r[0] * (0.95f - 0.2f * f * f),
                             -y,
                             f});
        }
        // The joint is at -1.52 because s is -y. From height 1.58 down to 1.46 the mane passes
        // from the head to the chest, so turning the head does not drag its lower end along.
        b.tube(rings, {0, 0, -1}, 12, kAtlasHair, {{-9, kHead, 0}, {-1.52f, kChest, 0.06f}}, 2);
        // Six percent larger than the head, so that it lies over the scalp. The rim is higher in
        // front than behind, which leaves the face open; the other shells work the same way with
        // their own numbers.
        b.ellipsoid(c, mul(r, 1.06f), 0.42f * kPi, 0.7f * kPi, 8, 16, kAtlasHair, kBodyTextureSize,
                    1, on_head, keep);
        break;
    }
    case hair_ponytail: {
        std::vector<ring> rings;
        for (int i = 0; i <= 6; ++i) {
            const f32 f = f32(i) / 6.0f;
            const f32 y = c[1] + 0.06f - 0.28f * f;
            rings.push_back({{0, y, -0.10f - 0.06f * f},
                             0.024f * (1 - 0.5f * f),
                             0.026f * (1 - 0.5f * f),
                             -y,
                             f});
        }
        // Both ends are closed, as the tail stands clear of the skull at its root.
        b.tube(rings, {0, 0, -1}, 8, kAtlasHair, {{-9, kHead, 0}, {-1.5f, kChest, 0.08f}}, 3);
        b.ellipsoid(c, mul(r, 1.05f), 0.38f * kPi, 0.55f * kPi, 7, 16, kAtlasHair, kBodyTextureSize,
                    1, on_head, keep);
        break;
    }
    case hair_topknot:
        b.ellipsoid({0, c[1] + r[1] * 1.02f, c[2] - 0.035f}, {0.032f, 0.03f, 0.032f}, 6, 10,
                    kAtlasHair, on_head);
        b.ellipsoid(c, mul(r, 1.03f), 0.34f * kPi, 0.5f * kPi, 6, 16, kAtlasHair, kBodyTextureSize,
                    1, on_head, keep);
        break;
    case hair_mohawk:
        b.ellipsoid({0, c[1] + r[1] * 0.85f, c[2] - 0.015f}, {0.016f, 0.06f * s, 0.11f * s}, 6, 12,
                    kAtlasHair, on_head);
        break;
    case hair_spikes:
        for (int k = 0; k < 5; ++k) {
            // Fans five spikes over -0.9 to 0.9 radians in steps of 0.45. The outer ones start
            // further to the side and a little further back.
            const f32 a = (f32(k) - 2.0f) * 0.45f;
            const v3 base = {std::sin(a) * r[0] * 0.7f, c[1] + r[1] * 0.7f,
                             c[2] - 0.02f - 0.02f * std::fabs(a)};
            const v3 dir = unit({std::sin(a) * 0.8f, 1.0f, -0.35f});
            std::vector<ring> rings;
            for (int i = 0; i <= 3; ++i) {
                const f32 f = f32(i) / 3.0f;
                // The radius falls from 0.030 to 0.002, small enough at the tip to go without a
                // cap.
                rings.push_back({add(base, mul(dir, 0.09f * s * f)), 0.028f * (1 - f) + 0.002f,
                                 0.028f * (1 - f) + 0.002f, f, f});
            }
            b.tube(rings, {0, 0, 1}, 8, kAtlasHair, {{-9, kHead, 0}}, 0);
        }
        b.ellipsoid(c, mul(r, 1.03f), 0.36f * kPi, 0.55f * kPi, 6, 16, kAtlasHair, kBodyTextureSize,
                    1, on_head, keep);
        break;
    case hair_hood:
        b.ellipsoid(c, {r[0] * 1.14f, r[1] * 1.1f, r[2] * 1.12f}, 0.36f * kPi, 0.86f * kPi, 10, 18,
                    kAtlasHair, kBodyTextureSize, 1, on_head, keep);
        break;
    case hair_helmet:
        b.ellipsoid(c, {r[0] * 1.1f, r[1] * 1.08f, r[2] * 1.1f}, 0.34f * kPi, 0.62f * kPi, 9, 18,
                    kAtlasHair, kBodyTextureSize, 1, on_head, keep);
        // A crest from brow to nape.
        b.ellipsoid({0, c[1] + r[1] * 1.0f, c[2] - 0.01f}, {0.012f, 0.03f * s, 0.1f * s}, 5, 10,
                    kAtlasPlate, on_head);
        break;
    case hair_bald:
    case hair_cropped:
        break;
    }
    if (l.extras & LOOK_HORNS) {
        // Marked after the hair is made, so the mirror copies the horn alone. Horns sit outside
        // the switch and combine with each hair style.
        const std::size_t v0 = b.mark_vertices(), t0 = b.mark_triangles();
        std::vector<ring> rings;
        for (int i = 0; i <= 7; ++i) {
            const f32 f = f32(i) / 7.0f;
            const v3 p = {c[0] + r[0] * 0.8f + 0.09f * s * f,
                          c[1] + r[1] * 0.55f + 0.12f * s * f * f, c[2] - 0.01f + 0.03f * f};
            const f32 rad = (0.028f * (1 - f) + 0.003f) * s;
            rings.push_back({p, rad, rad, f, f});
        }
        b.tube(rings, {0, 0, 1}, 8, kAtlasHorn, {{-9, kHead, 0}}, 2);
        b.mirror(v0, t0);
    }
}

void pauldron(builder& b, const fighter_look& l) {
    const f32 g = girth(l);
    // Half an ellipsoid with a level rim, centred over the shoulder joint. Its fixed weight of 0.6
    // to the shoulder and 0.4 to the clavicle lets it lift with the arm without following it
    // fully.
    b.ellipsoid({0.22f, 1.465f, 0}, {0.095f * g, 0.07f * g, 0.095f * g}, 0.5f * kPi, 0.5f * kPi, 6,
                14, kAtlasPlate, kBodyTextureSize, 1, {kClavicle, kShoulder, 0.6f},
                [](v3 p, v3) { return p; });
}

// The cloth bones' garment: rows at the chains' bones, one more row below the last.
void cloth(builder& b, const fighter_look& l) {
    if (l.cloth == cloth_none) return;
    const auto& sk = fighter_skeleton();
    std::map<s32, v3> at;
    for (const auto& bone : sk)
        at[bone.id] = bone.bind;
    // Six chains of six bones numbered in a row: chain 2, bone 2 is 0x2001 + 14 = 0x200F.
    const auto chain_bone = [](int c, int k) { return 0x2001 + c * 6 + k; };
    // Columns: the chains' x (with a margin at each edge), split where the garment parts.
    std::vector<std::vector<int>> pieces;
    // Each inner list becomes a sheet of its own, so the sash is two one-chain strips and the
    // tails leave the middle chains bare. The remaining kinds use all six chains in one piece.
    switch (l.cloth) {
    case cloth_sash:
        pieces = {{2}, {3}};
        break;
    case cloth_tails:
        pieces = {{0, 1}, {4, 5}};
        break;
    default:
        pieces = {{0, 1, 2, 3, 4, 5}};
        break;
    }
    const f32 widen = l.cloth == cloth_robe ? 1.35f : l.cloth == cloth_cape ? 1.6f : 1.0f;
    const f32 margin = l.cloth == cloth_sash ? 0.018f : 0.025f;
    for (const std::vector<int>& chains : pieces) {
        std::vector<std::vector<v3>> rows;
        std::vector<std::vector<s32>> bones;
        // Row 6 is the extra one below the last bone; a loincloth stops at row 5 and is shorter by
        // it.
        const int last = l.cloth == cloth_loin ? 5 : 6;
        // A cape hangs from the shoulders: rows on the chest and the middle spine above the
        // chains' roots.
        if (l.cloth == cloth_cape) {
            for (const auto& [y, z, id] :
                 {std::tuple{1.46f, -0.115f, kChest}, std::tuple{1.2f, -0.125f, kMidSpine}}) {
                std::vector<v3> row;
                std::vector<s32> ids;
                const f32 w = y > 1.3f ? 0.19f : 0.16f;
                // Eight points, to match the six chains and two margins of the rows that follow.
                // The sheet takes its width from the first row, so these counts must stay equal.
                for (int k = 0; k <= 7; ++k) {
                    row.push_back({-w + 2 * w * f32(k) / 7.0f, y, z * girth(l)});
                    ids.push_back(id);
                }
                rows.push_back(row);
                bones.push_back(ids);
            }
        }
        for (int k = 0; k <= last; ++k) {
            // The extra row has no bone of its own: it hangs 0.07 below the last bone and moves
            // with it.
            const int bk = std::min(k, 5);
            const f32 down = k == 6 ? 0.07f : 0.0f;
            // Flares evenly towards the hem. A robe is 1.175 times as wide at row 3 and reaches
            // the full 1.35 at row 6.
            const f32 spread = 1.0f + (widen - 1.0f) * f32(k) / 6.0f;
            // A column on each chain of the piece and one a margin beyond each edge chain.
            std::vector<v3> row;
            std::vector<s32> ids;
            const auto column = [&](int c, f32 dx) {
                const v3 p = at[chain_bone(c, bk)];
                // Scaling x about the body's middle plane pushes both sides outwards alike, the
                // margins included.
                row.push_back({(p[0] + dx) * spread, p[1] - down, p[2] - 0.004f});
                ids.push_back(chain_bone(c, bk));
            };
            column(chains.front(), -margin);
            for (int c : chains)
                column(c, 0.0f);
            column(chains.back(), margin);
            rows.push_back(row);
            bones.push_back(ids);
        }
        b.sheet(rows, bones, kAtlasCloth);
    }
}

} // namespace

model_geometry fighter_body(const fighter_look& look, const std::string& head_texture,
                            const std::string& body_texture) {
    model_geometry g;
    // The order sets the material numbers that the parts use: 0 for the head's texture, 1 for the
    // body's.
    for (const std::string& t : {head_texture, body_texture}) {
        model_material m;
        m.texture = t;
        m.word = 1;
        g.materials.push_back(m);
    }
    builder b(g);
    head(b, look);
    hair(b, look);
    neck(b, look);
    torso(b, look);
    // The parts above lie on the middle line or mirror themselves, so the marks come after them.
    // What is made from here up to the mirror call appears on both sides.
    const std::size_t v0 = b.mark_vertices(), t0 = b.mark_triangles();
    arm(b, look);
    hand(b, look);
    leg(b, look);
    foot(b, look);
    if (look.extras & LOOK_PAULDRONS) pauldron(b, look);
    b.mirror(v0, t0);
    // Comes after the mirror because the sheets already span both sides.
    cloth(b, look);
    // Last of all, so that the mirrored and cloth vertices get their skin too.
    b.finish();
    return g;
}

// Gives the plain ellipsoid as centre and radii, without the nose, brow and jaw that head() adds,
// so the drawn face departs from it slightly.
std::array<std::array<f32, 3>, 2> head_ellipsoid(const fighter_look& look) {
    const auto [c, r] = head_of(look);
    return {c, r};
}

} // namespace content
