// Arena models are plain meshes: every shape is one geometry of one material, an atomic of its
// own, on a frame of its own when it has a part id (the sub-objects the arena code looks up).
// Light is baked into prelit vertex colours (the ambient line and the lamps), so arenas whose
// rows light their model with no list still read; floors and walls are subdivided enough for
// the lamps' pools of light to show.
#include "content/arena_models.h"

#include "content/arena_textures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#ifndef CONTENT_ARENA_DIR
// The build may define this itself. It must be a string literal, because the paths and messages
// below join it to "/" by literal concatenation; the fallback is relative to the working
// directory.
#define CONTENT_ARENA_DIR "content/arenas"
#endif

namespace content {

namespace {

using vec3 = std::array<f32, 3>;
constexpr f32 kTau = 6.2831853f;

vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 cross(vec3 a, vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
f32 dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// A zero vector has no direction, so it gives straight up instead of dividing by zero. bake meets
// this case when a lamp stands exactly on a vertex.
vec3 unit(vec3 a) {
    const f32 l = std::sqrt(dot(a, a));
    return l > 0 ? vec3{a[0] / l, a[1] / l, a[2] / l} : vec3{0, 1, 0};
}

// A point light for bake. Its light fades to nothing at `reach`; the colour's channels are
// fractions of full brightness and are clamped only once all the light on a vertex is summed.
struct lamp {
    vec3 pos;
    f32 reach;
    vec3 colour;
};

// One shape on its way into the model: bake colours it, then end_model makes it one geometry and
// one atomic. Until then its vertices are in the model's own coordinates. A torch line makes three
// of these, the other shape lines one.
struct piece {
    u32 part;
    model_geometry geometry;
    bool glow = false; // drawn at full brightness (flames)
    bool placed = false; // on a frame at `origin`, its geometry about it (billboards turn there)
    vec3 origin = {0, 0, 0};
    f32 lift = 0.0f; // the model's lift when the shape was read
};

// Triangles wound counter-clockwise seen from the side the normal points to (the kit culls the
// others).
void add_tri(model_geometry& g, vec3 a, vec3 b, vec3 c, std::array<f32, 2> ua,
             std::array<f32, 2> ub, std::array<f32, 2> uc, vec3 na, vec3 nb, vec3 nc) {
    // Vertices are numbered in 16 bits, so this wraps in a very large shape. end_model refuses any
    // shape of more than 65535 vertices, which keeps wrapped numbers out of a finished model.
    const u16 base = static_cast<u16>(g.positions.size());
    const vec3 face = cross(sub(b, a), sub(c, a));
    // The sum of the three normals tells which side should show. Only the sign of its product with
    // the face's normal is used, so it needs no scaling to unit length.
    const vec3 want = {na[0] + nb[0] + nc[0], na[1] + nb[1] + nc[1], na[2] + nb[2] + nc[2]};
    g.positions.insert(g.positions.end(), {a, b, c});
    g.normals.insert(g.normals.end(), {na, nb, nc});
    g.uvs.insert(g.uvs.end(), {ua, ub, uc});
    // Callers may list corners in either order. For (0,0,0), (1,0,0), (0,0,1) the face normal is
    // (0,-1,0); with normals pointing up the product is negative, so the last two indices swap and
    // the triangle faces up.
    if (dot(face, want) >= 0)
        g.triangles.push_back({base, static_cast<u16>(base + 1), static_cast<u16>(base + 2), 0});
    else
        g.triangles.push_back({base, static_cast<u16>(base + 2), static_cast<u16>(base + 1), 0});
}

// The corners must run round the edge, in either direction, since the quad is cut along p[0] to
// p[2]. Each half picks its own winding. Nothing is shared, so a quad costs six vertices.
void add_quad(model_geometry& g, const vec3 (&p)[4], const std::array<f32, 2> (&uv)[4],
              const vec3 (&n)[4]) {
    add_tri(g, p[0], p[1], p[2], uv[0], uv[1], uv[2], n[0], n[1], n[2]);
    add_tri(g, p[0], p[2], p[3], uv[0], uv[2], uv[3], n[0], n[2], n[3]);
}

void add_flat_quad(model_geometry& g, const vec3 (&p)[4], const std::array<f32, 2> (&uv)[4], vec3 n) {
    add_quad(g, p, uv, {n, n, n, n});
}

// A quad split into nu x nv cells (for the baked light), its grid's vertices shared.
void add_grid(model_geometry& g, vec3 o, vec3 du, vec3 dv, vec3 n, s32 nu, s32 nv, f32 u_repeat,
              f32 v_repeat) {
    // Vertices go in row by row, nu + 1 to a row, after those already there. With nu = 2 and nv =
    // 1 that is six vertices, and at(1, 1) is base + 4.
    const u16 base = static_cast<u16>(g.positions.size());
    for (s32 j = 0; j <= nv; ++j)
        for (s32 i = 0; i <= nu; ++i) {
            const f32 a = static_cast<f32>(i) / nu, b = static_cast<f32>(j) / nv;
            g.positions.push_back({o[0] + du[0] * a + dv[0] * b, o[1] + du[1] * a + dv[1] * b,
                                   o[2] + du[2] * a + dv[2] * b});
            g.normals.push_back(n);
            // v is v_repeat along the edge through `o` and 0 along the far one, so a picture
            // stands upright on a wall whose dv points up.
            g.uvs.push_back({a * u_repeat, (1 - b) * v_repeat});
        }
    // Every cell is wound alike: flip all of them when the first faces away from the normal.
    const bool keep = dot(cross(du, dv), n) >= 0;
    auto at = [&](s32 i, s32 j) { return static_cast<u16>(base + j * (nu + 1) + i); };
    for (s32 j = 0; j < nv; ++j)
        for (s32 i = 0; i < nu; ++i) {
            const u16 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (keep) {
                g.triangles.push_back({a, b, c, 0});
                g.triangles.push_back({a, c, d, 0});
            } else {
                g.triangles.push_back({a, c, b, 0});
                g.triangles.push_back({a, d, c, 0});
            }
        }
}

// `c` is the centre and `h` the half sizes. Faces go in pairs by axis, the positive side first: f
// = 3 gives axis 1 and sign -1, the underside.
void add_box(model_geometry& g, vec3 c, vec3 h) {
    for (int f = 0; f < 6; ++f) {
        const int axis = f / 2;
        const f32 sign = f % 2 ? -1.0f : 1.0f;
        // The other two axes in cyclic order, so that du x dv points along the positive axis. On
        // the negative sides add_grid sees that this opposes the normal and flips the winding.
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        vec3 o = c, du = {0, 0, 0}, dv = {0, 0, 0}, n = {0, 0, 0};
        o[axis] += sign * h[axis];
        o[u] -= h[u];
        o[v] -= h[v];
        du[u] = 2 * h[u];
        dv[v] = 2 * h[v];
        n[axis] = sign;
        // Cells are about 3 units wide, from 1 to 12 of them: a half size of 6 gives 4 cells over
        // 12 units. The texture repeats once per 3 units too, but at least once, so a small box
        // still shows the whole picture.
        const s32 cu = std::clamp(static_cast<s32>(h[u] / 1.5f), 1, 12);
        const s32 cv = std::clamp(static_cast<s32>(h[v] / 1.5f), 1, 12);
        add_grid(g, o, du, dv, n, cu, cv, std::max(1.0f, h[u] / 1.5f), std::max(1.0f, h[v] / 1.5f));
    }
}

// A closed cylinder or cone of `sides` sides from y0 to y1.
void add_column(model_geometry& g, f32 x, f32 z, f32 r0, f32 r1, f32 y0, f32 y1, s32 sides,
                bool cap) {
    // Rows are about one unit high, so lamps at different heights show along the shaft: a height
    // of 5.4 gives 5 rows, and anything above 8 stays at 8.
    const s32 rows = std::clamp(static_cast<s32>((y1 - y0) / 1.0f), 1, 8);
    for (s32 s = 0; s < sides; ++s) {
        const f32 a0 = kTau * s / sides, a1 = kTau * (s + 1) / sides;
        // The normal leans up by the slope of the side: a radius going from 2 to 0 over a height
        // of 2 gives a slope of 1, so 45 degrees. The lower bound on the height keeps a flat
        // column from dividing by zero. Neighbouring sides share the normal at their common edge,
        // so the light runs smoothly round.
        const vec3 n0 = unit({std::sin(a0), (r0 - r1) / std::max(y1 - y0, 0.01f), std::cos(a0)});
        const vec3 n1 = unit({std::sin(a1), (r0 - r1) / std::max(y1 - y0, 0.01f), std::cos(a1)});
        for (s32 k = 0; k < rows; ++k) {
            const f32 t0 = static_cast<f32>(k) / rows, t1 = static_cast<f32>(k + 1) / rows;
            const f32 ra = r0 + (r1 - r0) * t0, rb = r0 + (r1 - r0) * t1;
            const f32 ya = y0 + (y1 - y0) * t0, yb = y0 + (y1 - y0) * t1;
            const f32 u0 = static_cast<f32>(s) / sides * 2, u1 = static_cast<f32>(s + 1) / sides * 2;
            add_quad(g,
                     {vec3{x + ra * std::sin(a0), ya, z + ra * std::cos(a0)},
                      vec3{x + ra * std::sin(a1), ya, z + ra * std::cos(a1)},
                      vec3{x + rb * std::sin(a1), yb, z + rb * std::cos(a1)},
                      vec3{x + rb * std::sin(a0), yb, z + rb * std::cos(a0)}},
                     {{u0, 1 - t0}, {u1, 1 - t0}, {u1, 1 - t1}, {u0, 1 - t1}}, {n0, n1, n1, n0});
        }
        // Only the y1 end is capped, and only if it has any radius; the y0 end stays open. Each
        // side adds its own slice of the cap, with the texture's middle on the axis.
        if (cap && r1 > 0)
            add_tri(g, {x, y1, z}, {x + r1 * std::sin(a0), y1, z + r1 * std::cos(a0)},
                    {x + r1 * std::sin(a1), y1, z + r1 * std::cos(a1)}, {0.5f, 0.5f},
                    {0.5f + 0.5f * std::sin(a0), 0.5f + 0.5f * std::cos(a0)},
                    {0.5f + 0.5f * std::sin(a1), 0.5f + 0.5f * std::cos(a1)}, {0, 1, 0}, {0, 1, 0},
                    {0, 1, 0});
    }
}

// A closed wheel of `sides` sides about an axis along z: centre (x, y, z), the faces depth apart.
void add_wheel(model_geometry& g, vec3 c, f32 r, f32 depth, s32 sides) {
    const f32 z0 = c[2] - depth / 2, z1 = c[2] + depth / 2;
    for (s32 s = 0; s < sides; ++s) {
        const f32 a0 = kTau * s / sides, a1 = kTau * (s + 1) / sides;
        const vec3 n0 = {std::cos(a0), std::sin(a0), 0}, n1 = {std::cos(a1), std::sin(a1), 0};
        // The z of both points is a filler: the rim and the faces take only x and y from them and
        // put in z0 or z1.
        const vec3 p0 = {c[0] + r * n0[0], c[1] + r * n0[1], 0}, p1 = {c[0] + r * n1[0], c[1] + r * n1[1], 0};
        const f32 u0 = static_cast<f32>(s) / sides * 4, u1 = static_cast<f32>(s + 1) / sides * 4;
        add_quad(g, {vec3{p0[0], p0[1], z0}, vec3{p1[0], p1[1], z0}, vec3{p1[0], p1[1], z1}, vec3{p0[0], p0[1], z1}},
                 {{u0, 0}, {u1, 0}, {u1, 0.2f}, {u0, 0.2f}}, {n0, n1, n1, n0});
        // Each side also adds one slice to both discs. The disc on the low z side faces -z and the
        // other +z, and add_tri winds each slice to suit.
        for (const f32 face : {z0, z1}) {
            const vec3 n = {0, 0, face < c[2] ? -1.0f : 1.0f};
            add_tri(g, {c[0], c[1], face}, {p0[0], p0[1], face}, {p1[0], p1[1], face}, {0.5f, 0.5f},
                    {0.5f + 0.5f * n0[0], 0.5f + 0.5f * n0[1]}, {0.5f + 0.5f * n1[0], 0.5f + 0.5f * n1[1]}, n, n, n);
        }
    }
}

// A floor fan over the corners (x, z), in rings for the baked light.
void add_floor(model_geometry& g, const std::vector<std::array<f32, 2>>& corners, f32 repeat,
               f32 extent) {
    const s32 rings = 6;
    const size_t n = corners.size();
    // A polygon with few corners has long sides, so each is cut in four to give the lamps vertices
    // to colour. A five-cornered floor becomes 20 wedges of 39 vertices, 780 in all; a 48-cornered
    // circle is fine enough uncut.
    const s32 split = n > 12 ? 1 : 4;
    // Texture units per unit of length, so `repeat` counts the tiles across twice the extent: 8
    // repeats with an extent of 20 give 0.2. The texture starts at the origin and its coordinates
    // are negative on the far sides.
    const f32 k = repeat / (2 * extent);
    const vec3 up = {0, 1, 0};
    for (size_t i = 0; i < n; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        for (s32 s = 0; s < split; ++s) {
            const f32 s0 = static_cast<f32>(s) / split, s1 = static_cast<f32>(s + 1) / split;
            const std::array<f32, 2> e0 = {a[0] + (b[0] - a[0]) * s0, a[1] + (b[1] - a[1]) * s0};
            const std::array<f32, 2> e1 = {a[0] + (b[0] - a[0]) * s1, a[1] + (b[1] - a[1]) * s1};
            for (s32 r = 0; r < rings; ++r) {
                const f32 t0 = static_cast<f32>(r) / rings, t1 = static_cast<f32>(r + 1) / rings;
                // Rings are the outline shrunk toward the origin, which therefore has to lie
                // inside the floor. shape checks this for polygons before it calls here.
                auto p = [&](const std::array<f32, 2>& e, f32 t) { return vec3{e[0] * t, 0, e[1] * t}; };
                auto uv = [&](const vec3& q) { return std::array<f32, 2>{q[0] * k, q[2] * k}; };
                const vec3 q0 = p(e0, t0), q1 = p(e1, t0), q2 = p(e1, t1), q3 = p(e0, t1);
                // In the innermost ring q0 and q1 are both the origin, so the quad would have one
                // empty half; a single triangle covers it.
                if (r == 0)
                    add_tri(g, q0, q2, q3, uv(q0), uv(q2), uv(q3), up, up, up);
                else
                    add_flat_quad(g, {q0, q1, q2, q3}, {uv(q0), uv(q1), uv(q2), uv(q3)}, up);
            }
            // An apron a little below the floor, out past the edge, under the walls' feet.
            auto p = [&](const std::array<f32, 2>& e, f32 t) {
                return vec3{e[0] * t, -0.03f, e[1] * t};
            };
            auto uv = [&](const vec3& q) { return std::array<f32, 2>{q[0] * k, q[2] * k}; };
            // The apron begins at the outline and reaches 35% further out: a corner 20 from the
            // middle continues to 27. It uses the same texture scale, so the pattern runs on
            // across the edge.
            const vec3 q0 = p(e0, 1.0f), q1 = p(e1, 1.0f), q2 = p(e1, 1.35f), q3 = p(e0, 1.35f);
            add_flat_quad(g, {q0, q1, q2, q3}, {uv(q0), uv(q1), uv(q2), uv(q3)}, up);
        }
    }
}

void add_ring(model_geometry& g, f32 radius, f32 height, s32 segments) {
    const s32 rows = std::clamp(static_cast<s32>(height / 1.5f), 2, 8);
    for (s32 s = 0; s < segments; ++s) {
        // Half a step round, so a ring of n sides lines up with a floor polygon of n sides.
        const f32 a0 = kTau * (s + 0.5f) / segments, a1 = kTau * (s + 1.5f) / segments;
        // `radius` reaches the corners, so the middle of each side is closer in: with 4 segments
        // and a radius of 10 the sides stand about 7.07 from the middle.
        const vec3 p0 = {radius * std::sin(a0), 0, radius * std::cos(a0)};
        const vec3 p1 = {radius * std::sin(a1), 0, radius * std::cos(a1)};
        // The sum of the two ends points out through the middle of the side, and its negative
        // points back at the axis. The wall thus shows only from inside the ring.
        const vec3 n = unit({-(p0[0] + p1[0]), 0, -(p0[2] + p1[2])});
        const f32 width = std::hypot(p1[0] - p0[0], p1[2] - p0[2]);
        add_grid(g, p0, sub(p1, p0), {0, height, 0}, n, 1, rows, std::max(1.0f, width / 3.0f),
                 std::max(1.0f, height / 3.0f));
    }
}

void add_sky(model_geometry& g, f32 radius) {
    const s32 rings = 8, segs = 32;
    for (s32 r = 0; r < rings; ++r) {
        // From a little below the horizon (so no gap shows under walls) to the zenith.
        const f32 e0 = -0.12f + (1.5708f + 0.12f) * r / rings;
        const f32 e1 = -0.12f + (1.5708f + 0.12f) * (r + 1) / rings;
        for (s32 s = 0; s < segs; ++s) {
            const f32 a0 = kTau * s / segs, a1 = kTau * (s + 1) / segs;
            auto p = [&](f32 e, f32 a) {
                return vec3{radius * std::cos(e) * std::sin(a), radius * std::sin(e),
                            radius * std::cos(e) * std::cos(a)};
            };
            // Normals point to the dome's centre, which makes add_tri wind the triangles for a
            // viewer inside.
            auto in = [&](const vec3& q) { return unit({-q[0], -q[1], -q[2]}); };
            const f32 u0 = 4.0f * s / segs, u1 = 4.0f * (s + 1) / segs;
            // The texture's bottom edge lies at the lowest ring and its top edge at the zenith,
            // while u repeats four times round the horizon.
            const f32 v0 = 1.0f - static_cast<f32>(r) / rings, v1 = 1.0f - static_cast<f32>(r + 1) / rings;
            const vec3 q0 = p(e0, a0), q1 = p(e0, a1), q2 = p(e1, a1), q3 = p(e1, a0);
            add_quad(g, {q0, q1, q2, q3}, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}},
                     {in(q0), in(q1), in(q2), in(q3)});
        }
    }
}

// Reads one description a line at a time: `line` handles the settings and passes other words to
// `shape`, which collects pieces, and `end_model` turns them into entries. The caller must set
// `out` and `error` first, and must call `end_model` after the last line, since a model is
// otherwise closed only by the next model line.
struct parser {
    std::string name;
    s32 first_texture = 0;
    arena_art* out = nullptr;
    std::string* error = nullptr;
    s32 line_no = 0;

    // Ambient and lamps are applied when a model ends, so a line written below a shape still
    // lights it. They are not reset between models: later models get the lamps of earlier ones as
    // well.
    vec3 ambient = {0.5f, 0.5f, 0.5f};
    std::vector<lamp> lamps;
    std::map<std::string, s32> texture_index;
    std::map<std::string, std::string> texture_names; // a description's name -> the texture's
    // The key is the stored texture name, because that is what a piece's material carries; the two
    // maps above are keyed by the description's own name.
    std::map<std::string, bool> texture_glows;        // by texture name: lava and fire glow

    bool in_model = false;
    u32 model_entry = 0;
    std::vector<piece> pieces;
    f32 lift = 0.0f; // added to the heights of the shapes read after it
    std::map<u32, vec3> hinges; // the model's parts that turn about a point of their own
    std::vector<std::array<f32, 2>> polygon;
    // Kept until the model ends, so a collision line may come before the floor polygon it
    // describes.
    std::vector<std::pair<u32, f32>> collisions; // entry, scale

    // The first message of a line holds: a usage message after it would hide the cause.
    bool fail(const std::string& what) {
        // The result is false in either case, so callers can return it directly. For a floor with
        // an unknown texture, texture_of reports the name first and the usage message that follows
        // is dropped.
        if (!error->empty()) return false;
        *error = CONTENT_ARENA_DIR "/" + name + ".arena:" + std::to_string(line_no) + ": " + what;
        return false;
    }

    // Accepts a word only if all of it is a number: "0x20" gives 32, "3x" fails, and so do
    // infinities and NaN.
    static bool number(const std::string& w, f32* v) {
        char* end = nullptr;
        if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
            *v = static_cast<f32>(std::strtoul(w.c_str(), &end, 16));
        else
            *v = std::strtof(w.c_str(), &end);
        return end && *end == 0 && std::isfinite(*v);
    }

    // Reads `count` words from index `from` into `v`, which must have room for them. Extra words
    // are not an error here; callers check the line's length themselves.
    bool numbers(const std::vector<std::string>& w, size_t from, size_t count, f32* v) {
        if (w.size() < from + count) return fail("'" + w[0] + "' needs " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; ++i)
            if (!number(w[from + i], &v[i])) return fail("not a number: " + w[from + i]);
        return true;
    }

    bool texture_of(const std::string& t, std::string* name_out) {
        if (!texture_index.count(t)) return fail("no texture named " + t);
        *name_out = texture_names[t];
        return true;
    }

    bool glows(const std::string& texture) const {
        const auto it = texture_glows.find(texture);
        return it != texture_glows.end() && it->second;
    }

    // A flame of the texture: two crossed quads about (x, y, z), on a frame of its own there.
    void add_flame(u32 part, vec3 at, f32 size, const std::string& tex) {
        piece& f = new_piece(part, tex);
        f.glow = true;
        // Without a part id the flame hangs on the root frame, which it shares with other shapes,
        // so it gets no origin of its own.
        f.placed = part != 0;
        f.origin = at;
        // The flame reaches further up than down from its point: size 1 gives h = 0.5, so it runs
        // from 0.2 below to 0.8 above and is 0.6 wide.
        const f32 h = size * 0.5f;
        for (int k = 0; k < 2; ++k) {
            const vec3 side = k ? vec3{0, 0, h * 0.6f} : vec3{h * 0.6f, 0, 0};
            const vec3 n = k ? vec3{1, 0, 0} : vec3{0, 0, 1};
            const vec3 p[4] = {{at[0] - side[0], at[1] - h * 0.4f, at[2] - side[2]},
                               {at[0] + side[0], at[1] - h * 0.4f, at[2] + side[2]},
                               {at[0] + side[0], at[1] + h * 1.6f, at[2] + side[2]},
                               {at[0] - side[0], at[1] + h * 1.6f, at[2] - side[2]}};
            add_flat_quad(f.geometry, {p[0], p[1], p[2], p[3]}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, n);
            // The same quad again, facing the other way, since triangles are culled from behind.
            // Every corner keeps its texture coordinates, so the picture is mirrored when seen
            // from the back.
            add_flat_quad(f.geometry, {p[1], p[0], p[3], p[2]}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}},
                          {-n[0], -n[1], -n[2]});
        }
    }

    // Part ids are whole numbers from 0 to 255. Part 0 means no frame of its own: end_model leaves
    // such a shape on the root frame.
    bool part_of(const std::string& w, u32* part) {
        f32 v;
        if (!number(w, &v) || v < 0 || v > 255 || v != std::floor(v)) return fail("bad part id " + w);
        *part = static_cast<u32>(v);
        return true;
    }

    // Starts a shape with the lift in force at this moment. The reference points into `pieces`, so
    // it holds only until the next call, which may move the vector's storage.
    piece& new_piece(u32 part, const std::string& texture) {
        pieces.push_back({part, {}, glows(texture)});
        pieces.back().lift = lift;
        model_material m;
        m.texture = texture;
        pieces.back().geometry.materials.push_back(m);
        return pieces.back();
    }

    // Each branch tests the word count first and relies on || stopping there, so the later w[...]
    // are not read past the end. `v` has room for eight numbers, and no branch reads more than six
    // into it.
    bool shape(const std::vector<std::string>& w) {
        if (!in_model) return fail("a shape before any model line");
        const std::string& k = w[0];
        f32 v[8];
        std::string tex;
        u32 part = 0;
        if (k == "floor") {
            if (w.size() < 2) return fail("floor needs a kind");
            if (w[1] == "circle") {
                if ((w.size() != 5 && w.size() != 6) || !numbers(w, 2, 1, v) || !texture_of(w[3], &tex) ||
                    (w.size() == 6 && !part_of(w[5], &part)))
                    return fail("floor circle RADIUS TEX REPEAT [PART]");
                f32 repeat;
                if (!number(w[4], &repeat)) return fail("bad repeat");
                std::vector<std::array<f32, 2>> c;
                // The extent passed below is the radius, so REPEAT counts the tiles across the
                // circle's diameter.
                for (s32 i = 0; i < 48; ++i)
                    c.push_back({v[0] * std::sin(kTau * i / 48), v[0] * std::cos(kTau * i / 48)});
                add_floor(new_piece(part, tex).geometry, c, repeat, v[0]);
                return true;
            }
            if (w[1] == "poly") {
                // Four leading words and at least three X Z pairs, so ten words or more and an
                // even number of them after the first four.
                if (w.size() < 4 + 6 || (w.size() - 4) % 2 || !texture_of(w[2], &tex))
                    return fail("floor poly TEX REPEAT X Z X Z X Z ...");
                f32 repeat;
                if (!number(w[3], &repeat)) return fail("bad repeat");
                std::vector<std::array<f32, 2>> c;
                f32 extent = 0;
                for (size_t i = 4; i < w.size(); i += 2) {
                    f32 xz[2];
                    if (!numbers(w, i, 2, xz)) return false;
                    c.push_back({xz[0], xz[1]});
                    extent = std::max(extent, std::hypot(xz[0], xz[1]));
                }
                // Corners in increasing bearing about the origin: the sides' normals then point out.
                std::sort(c.begin(), c.end(), [](const auto& a, const auto& b) {
                    return std::atan2(a[1], a[0]) < std::atan2(b[1], b[0]);
                });
                // Each corner is checked with the two after it. For (1,-1), (1,1), (-1,1) the turn
                // is 4 and the side's product 2, so both pass. Zero is refused too, which rules
                // out repeated corners and corners in the middle of a straight side.
                for (size_t i = 0; i < c.size(); ++i) {
                    const auto& a = c[i];
                    const auto& b = c[(i + 1) % c.size()];
                    const auto& d = c[(i + 2) % c.size()];
                    // Convex, with the origin inside every side (a.x b.z - a.z b.x > 0).
                    if ((b[0] - a[0]) * (d[1] - b[1]) - (b[1] - a[1]) * (d[0] - b[0]) <= 0 ||
                        a[0] * b[1] - a[1] * b[0] <= 0)
                        return fail("the floor polygon is not convex around the origin");
                }
                // Kept for the model's collision lines. Only floor poly sets it, and a second one
                // in the same model replaces the first.
                polygon = c;
                add_floor(new_piece(0, tex).geometry, c, repeat, extent);
                return true;
            }
            return fail("floor circle or floor poly");
        }
        if (k == "ring") {
            if (w.size() != 6 || !part_of(w[1], &part) || !numbers(w, 2, 3, v) || !texture_of(w[5], &tex))
                return fail("ring PART RADIUS HEIGHT SEGMENTS TEX");
            // The count is cut to a whole number and held to 3 to 96, as fewer than three sides
            // enclose nothing.
            add_ring(new_piece(part, tex).geometry, v[0], v[1], std::clamp(static_cast<s32>(v[2]), 3, 96));
            return true;
        }
        if (k == "panel") {
            if (w.size() != 9 || !part_of(w[1], &part) || !numbers(w, 2, 6, v) || !texture_of(w[8], &tex))
                return fail("panel PART NX NZ DIST OFFSET WIDTH HEIGHT TEX");
            const vec3 n = unit({v[0], 0, v[1]});
            // t runs along the wall and n points away from the middle. With NX 0, NZ 1, DIST 20
            // and OFFSET 5, n is (0,0,1), t is (-1,0,0) and the centre stands at x = -5, z = 20.
            const vec3 t = {-n[2], 0, n[0]};
            const vec3 c = {n[0] * v[2] + t[0] * v[3], v[5] * 0.5f, n[2] * v[2] + t[2] * v[3]};
            model_geometry& g = new_piece(part, tex).geometry;
            // A slab 0.6 thick: its inner face, outer face, top and ends.
            const f32 hw = v[4] * 0.5f, hd = 0.3f, hh = v[5] * 0.5f;
            // A point of the slab from its centre: `a` along the wall, `b` outward through its
            // thickness, `y` up.
            auto at = [&](f32 a, f32 b, f32 y) {
                return vec3{c[0] + t[0] * a + n[0] * b, c[1] + y, c[2] + t[2] * a + n[2] * b};
            };
            const s32 cells = std::clamp(static_cast<s32>(v[4] / 1.5f), 1, 16);
            const s32 rows = std::clamp(static_cast<s32>(v[5] / 1.5f), 1, 8);
            // The inner face is at -hd with its normal turned back toward the middle. The slab
            // stands on height 0, and no underside is made.
            add_grid(g, at(-hw, -hd, -hh), {t[0] * v[4], 0, t[2] * v[4]}, {0, v[5], 0},
                     {-n[0], 0, -n[2]}, cells, rows, std::max(1.0f, v[4] / 3), std::max(1.0f, v[5] / 3));
            add_grid(g, at(-hw, hd, -hh), {t[0] * v[4], 0, t[2] * v[4]}, {0, v[5], 0}, n, cells,
                     rows, std::max(1.0f, v[4] / 3), std::max(1.0f, v[5] / 3));
            add_grid(g, at(-hw, -hd, hh), {t[0] * v[4], 0, t[2] * v[4]}, {n[0] * 0.6f, 0, n[2] * 0.6f},
                     {0, 1, 0}, cells, 1, std::max(1.0f, v[4] / 3), 0.2f);
            add_grid(g, at(-hw, -hd, -hh), {n[0] * 0.6f, 0, n[2] * 0.6f}, {0, v[5], 0}, {-t[0], 0, -t[2]},
                     1, rows, 0.2f, std::max(1.0f, v[5] / 3));
            add_grid(g, at(hw, -hd, -hh), {n[0] * 0.6f, 0, n[2] * 0.6f}, {0, v[5], 0}, t, 1, rows,
                     0.2f, std::max(1.0f, v[5] / 3));
            return true;
        }
        if (k == "pillar" || k == "spire" || k == "statue") {
            if (w.size() != 7 || !part_of(w[1], &part) || !numbers(w, 2, 4, v) || !texture_of(w[6], &tex))
                return fail(k + " PART X Z RADIUS HEIGHT TEX");
            model_geometry& g = new_piece(part, tex).geometry;
            const f32 x = v[0], z = v[1], r = v[2], h = v[3];
            if (k == "pillar") {
                // Two blocks 0.3 high with the shaft between them: at height 6 the shaft runs from
                // 0.3 to 5.7. The blocks cover both its ends, so it needs no cap.
                add_box(g, {x, 0.15f, z}, {r * 1.25f, 0.15f, r * 1.25f});
                add_column(g, x, z, r, r, 0.3f, h - 0.3f, 12, false);
                add_box(g, {x, h - 0.15f, z}, {r * 1.25f, 0.15f, r * 1.25f});
            } else if (k == "spire") {
                add_column(g, x, z, r, r * 0.08f, 0, h, 7, true);
            } else {
                // The parts are fractions of the height. At height 5 the base block ends at 1.2,
                // the main column runs from 1.2 to 3.9, the crossing box from 2.7 to 3.3 and the
                // top column from 4 to 5.
                add_box(g, {x, h * 0.12f, z}, {r, h * 0.12f, r});
                add_column(g, x, z, r * 0.55f, r * 0.4f, h * 0.24f, h * 0.78f, 8, true);
                add_box(g, {x, h * 0.6f, z}, {r * 0.75f, h * 0.06f, r * 0.25f});
                add_column(g, x, z, r * 0.25f, r * 0.22f, h * 0.8f, h, 8, true);
            }
            return true;
        }
        if (k == "box") {
            if (w.size() != 9 || !part_of(w[1], &part) || !numbers(w, 2, 6, v) || !texture_of(w[8], &tex))
                return fail("box PART X Y Z HX HY HZ TEX");
            add_box(new_piece(part, tex).geometry, {v[0], v[1], v[2]}, {v[3], v[4], v[5]});
            return true;
        }
        if (k == "wheel") {
            if (w.size() != 8 || !part_of(w[1], &part) || !numbers(w, 2, 5, v) || !texture_of(w[7], &tex))
                return fail("wheel PART X Y Z RADIUS DEPTH TEX");
            add_wheel(new_piece(part, tex).geometry, {v[0], v[1], v[2]}, v[3], v[4], 24);
            return true;
        }
        if (k == "hinge") {
            if (w.size() != 5 || !part_of(w[1], &part) || part == 0 || !numbers(w, 2, 3, v))
                return fail("hinge PART X Y Z");
            // Looked up by part when the model ends, so the line may stand before or after its
            // shapes, and it applies to all shapes of that part. A second hinge for a part
            // replaces the first. Part 0 is refused because the root frame does not move to a
            // hinge.
            hinges[part] = {v[0], v[1], v[2]};
            return true;
        }
        if (k == "torch") {
            std::string flame;
            if ((w.size() != 6 && w.size() != 7) || !numbers(w, 1, 3, v) || !texture_of(w[4], &tex) ||
                !texture_of(w[5], &flame) || (w.size() == 7 && !part_of(w[6], &part)))
                return fail("torch X Y Z TEX FLAME [PART]");
            add_column(new_piece(0, tex).geometry, v[0], v[2], 0.08f, 0.12f, 0, v[1], 6, true);
            add_column(new_piece(0, tex).geometry, v[0], v[2], 0.12f, 0.22f, v[1], v[1] + 0.25f, 8, true);
            // Only the flame takes the part id; the post and the bowl stay on the root frame. The
            // flame's lower edge is 0.33 above Y, just over the bowl's rim at Y + 0.25.
            add_flame(part, {v[0], v[1] + 0.45f, v[2]}, 0.6f, flame);
            return true;
        }
        if (k == "flame") {
            if (w.size() != 7 || !part_of(w[1], &part) || !numbers(w, 2, 4, v) || !texture_of(w[6], &tex))
                return fail("flame PART X Y Z SIZE TEX");
            add_flame(part, {v[0], v[1], v[2]}, v[3], tex);
            return true;
        }
        if (k == "wave") {
            if (w.size() != 2 || !numbers(w, 1, 1, v) || pieces.empty()) return fail("wave AMPLITUDE after a shape");
            // A second morph target: the last shape rippled along its normals.
            model_geometry& g = pieces.back().geometry;
            model_morph_target t;
            for (size_t i = 0; i < g.positions.size(); ++i) {
                const vec3 q = g.positions[i], n = g.normals[i];
                // The ripple depends only on the vertex's position, so copies of one point in
                // neighbouring triangles move by the same amount. Where their normals agree too,
                // as on a floor, the surface stays joined.
                const f32 a = v[0] * std::sin(1.7f * q[0] + 1.1f * q[2] + 2.3f * q[1]);
                t.positions.push_back({q[0] + n[0] * a, q[1] + n[1] * a, q[2] + n[2] * a});
                t.normals.push_back(n);
            }
            g.morph_targets = {t};
            return true;
        }
        if (k == "lift") {
            if (w.size() != 2 || !numbers(w, 1, 1, v)) return fail("lift DY");
            // Sets the lift and does not add to it: lift 2 followed by lift 3 gives 3. It lasts
            // until the next lift line or the end of the model.
            lift = v[0];
            return true;
        }
        if (k == "part") {
            if (w.size() != 2 || pieces.empty() || !part_of(w[1], &part)) return fail("part PART after a shape");
            pieces.back().part = part;
            pieces.back().placed = part != 0 && pieces.back().placed;
            return true;
        }
        if (k == "reserve") {
            if (w.size() != 2 || !numbers(w, 1, 1, v) || v[0] < 0 || v[0] > 255) return fail("reserve ENTRY");
            // Stored as one past the entry, so reserve 40 gives 41. arena_section then keeps
            // entries 0 to 40 ahead of the textures even if no model uses the last ones.
            out->reserved_end = std::max(out->reserved_end, static_cast<u32>(v[0]) + 1);
            return true;
        }
        if (k == "sky") {
            if ((w.size() != 3 && w.size() != 4) || !numbers(w, 1, 1, v) || !texture_of(w[2], &tex) ||
                (w.size() == 4 && !part_of(w[3], &part)))
                return fail("sky RADIUS TEX [PART]");
            piece& p = new_piece(part, tex);
            add_sky(p.geometry, v[0]);
            // Set whatever the texture's pattern is, so lamps and the ambient do not tint the sky.
            p.glow = true;
            return true;
        }
        return fail("unknown line '" + k + "'");
    }

    // Sums two parts of one channel, clamps them and rounds to a byte: 0.5 + 0.25 gives 191, and
    // anything over 1 gives 255.
    u8 lit(f32 base, f32 add) { return static_cast<u8>(std::lround(std::clamp(base + add, 0.0f, 1.0f) * 255)); }

    // Fills one colour per vertex. It needs the vertices where the description put them, so it has
    // to run before end_model lifts them or moves them about a frame.
    void bake(piece& p) {
        model_geometry& g = p.geometry;
        g.colours.resize(g.positions.size());
        for (size_t i = 0; i < g.positions.size(); ++i) {
            if (p.glow) {
                // White leaves the texture's own colours unchanged.
                g.colours[i] = {255, 255, 255, 255};
                continue;
            }
            const vec3& q = g.positions[i];
            const vec3& n = g.normals[i];
            vec3 c = {0, 0, 0};
            for (const lamp& l : lamps) {
                const vec3 d = sub(l.pos, q);
                const f32 dist = std::sqrt(dot(d, d));
                // Needed for more than speed: past the reach the term squared below is negative,
                // and its square would make the light grow again with distance.
                if (dist >= l.reach) continue;
                // Squared, so the light drops quickly and meets zero smoothly at the reach:
                // halfway out, a quarter is left.
                const f32 fall = (1 - dist / l.reach) * (1 - dist / l.reach);
                // Surfaces turned away from a lamp still get a quarter of its light, so they do
                // not fall back to the bare ambient.
                const f32 facing = std::max(0.25f, dot(n, unit(d)));
                for (int k = 0; k < 3; ++k) c[k] += l.colour[k] * fall * facing;
            }
            // A little darker toward the floor: the walls' feet read as corners.
            const f32 foot = 0.85f + 0.15f * std::clamp(q[1] / 3.0f, 0.0f, 1.0f);
            // Only the ambient is darkened near the floor. An ambient of 0.5 gives 108 at height 0
            // and 128 from height 3 up, before the lamps are added.
            g.colours[i] = {lit(ambient[0] * foot, c[0]), lit(ambient[1] * foot, c[1]),
                            lit(ambient[2] * foot, c[2]), 255};
        }
    }

    // Closes the open model, if there is one: bakes and places its shapes, writes its entry and
    // its collision entries, and clears what belonged to it. With no model open it does nothing
    // and succeeds, so the first model line can call it too.
    bool end_model() {
        if (!in_model) return true;
        in_model = false;
        if (pieces.empty()) return fail("model " + std::to_string(model_entry) + " has no shapes");
        model_desc m;
        m.frames.resize(1);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (pieces[i].geometry.positions.size() > 65535) return fail("a shape of more than 65535 vertices");
            bake(pieces[i]);
            // Raised after the lamps lit it, so that the light stays where it was described.
            const f32 lift_by = pieces[i].lift;
            for (auto& q : pieces[i].geometry.positions) q[1] += lift_by;
            // The origin rises with the vertices, so they keep their places around it.
            pieces[i].origin[1] += lift_by;
            s32 frame = 0;
            if (pieces[i].part) {
                // Every shape with a part id gets a frame of its own, even when several share the
                // id; the id itself goes on the atomic.
                model_frame f;
                f.parent = 0;
                // A hinged part's frame stands at its hinge, a placed one's at its origin, its
                // vertices around it.
                if (const auto h = hinges.find(pieces[i].part); h != hinges.end()) {
                    // The hinge is raised as the shape was. With a hinge at (2,0,0) a vertex at
                    // (3,1,0) becomes (1,1,0) and the frame moves to (2,0,0), so the shape looks
                    // unmoved but turns about the hinge. A hinge takes precedence over a placed
                    // origin.
                    const vec3 at = {h->second[0], h->second[1] + lift_by, h->second[2]};
                    for (auto& q : pieces[i].geometry.positions)
                        for (int a = 0; a < 3; ++a) q[a] -= at[a];
                    for (int a = 0; a < 3; ++a) f.matrix[9 + a] = at[a];
                } else if (pieces[i].placed) {
                    const vec3 o = pieces[i].origin;
                    for (auto& q : pieces[i].geometry.positions)
                        q = {q[0] - o[0], q[1] - o[1], q[2] - o[2]};
                    f.matrix[9] = o[0];
                    f.matrix[10] = o[1];
                    f.matrix[11] = o[2];
                }
                m.frames.push_back(f);
                frame = static_cast<s32>(m.frames.size()) - 1;
            }
            m.geometries.push_back(std::move(pieces[i].geometry));
            // The geometry's index equals the piece's, since each piece adds exactly one geometry
            // in order.
            m.atomics.push_back({frame, static_cast<s32>(i), 0x05, pieces[i].part});
        }
        // Each model is given the range of all the description's textures, not just those it uses:
        // four textures from number 10 give 10 to 13.
        const s32 n = static_cast<s32>(texture_index.size());
        out->entries.push_back(
            {model_entry, stream_model_entry(m, first_texture, first_texture + n - 1)});
        for (const auto& [entry, scale] : collisions) {
            if (polygon.empty()) return fail("collision without a polygon floor");
            bytes b;
            auto be32 = [&](u32 x) {
                for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<u8>(x >> s));
            };
            // The corner count, then x, 0 and z of each corner as big-endian 32-bit floats, so
            // three corners take 40 bytes. Coordinates are divided by the scale: with scale 2,
            // corner (10, -4) is stored as 5, 0, -2.
            be32(static_cast<u32>(polygon.size()));
            for (const auto& c : polygon) {
                be32(std::bit_cast<u32>(c[0] / scale));
                be32(0);
                be32(std::bit_cast<u32>(c[1] / scale));
            }
            out->entries.push_back({entry, raw_entry(std::move(b))});
        }
        // The next model starts without these. Lamps, ambient and textures stay for the whole
        // description.
        pieces.clear();
        lift = 0.0f;
        hinges.clear();
        polygon.clear();
        collisions.clear();
        return true;
    }

    bool line(const std::vector<std::string>& w) {
        const std::string& k = w[0];
        f32 v[8];
        if (k == "section") {
            if (w.size() != 2 || !numbers(w, 1, 1, v)) return fail("section ID");
            out->section_id = static_cast<u32>(v[0]);
            return true;
        }
        if (k == "ambient") {
            if (w.size() != 4 || !numbers(w, 1, 3, v)) return fail("ambient R G B");
            ambient = {v[0], v[1], v[2]};
            return true;
        }
        if (k == "lamp") {
            // A lamp with a reach of 0 or less would light nothing, so it is refused as a mistake.
            if (w.size() != 8 || !numbers(w, 1, 7, v) || v[3] <= 0) return fail("lamp X Y Z REACH R G B");
            lamps.push_back({{v[0], v[1], v[2]}, v[3], {v[4], v[5], v[6]}});
            return true;
        }
        if (k == "texture") {
            if (w.size() != 9 && w.size() != 10) return fail("texture NAME PATTERN R G B R G B [SIZE]");
            if (!is_arena_pattern(w[2])) return fail("unknown pattern " + w[2]);
            // NAME=TEXTURE gives the texture a name of its own (one the arena code looks for).
            const size_t eq = w[1].find('=');
            // In an arena called pit, "rock" is stored as "pit_rock", while "rock=slab" is stored
            // as "slab". Shape lines use "rock" in both cases.
            const std::string local = w[1].substr(0, eq);
            const std::string stored = eq == std::string::npos ? name + "_" + local : w[1].substr(eq + 1);
            if (local.empty() || stored.empty()) return fail("texture NAME or NAME=TEXTURE");
            if (texture_index.count(local)) return fail("texture " + local + " named twice");
            // A model's entry is written with the number of textures known by then, so one added
            // later would fall outside the range of models already written.
            if (in_model) return fail("textures come before the models");
            if (!numbers(w, 3, w.size() - 3, v)) return false;
            rgb a, b;
            for (int i = 0; i < 3; ++i) {
                if (v[i] < 0 || v[i] > 255 || v[3 + i] < 0 || v[3 + i] > 255) return fail("colour out of 0..255");
                a[i] = static_cast<u8>(v[i]);
                b[i] = static_cast<u8>(v[3 + i]);
            }
            // SIZE is the seventh number and may be left out, which gives 64.
            const u32 size = w.size() == 10 ? static_cast<u32>(v[6]) : 64;
            if (size < 4 || size > 256 || size % 4) return fail("texture size must be 4 to 256, a multiple of 4");
            texture_index[local] = static_cast<s32>(out->textures.size());
            texture_names[local] = stored;
            texture_glows[stored] = w[2] == "lava" || w[2] == "fire";
            out->textures.push_back(arena_texture(stored, w[2], a, b, size));
            return true;
        }
        if (k == "model") {
            // The previous model must be finished before its number is overwritten below. An error
            // found in it is reported with this line's number.
            if (!end_model()) return false;
            if (w.size() != 2 || !numbers(w, 1, 1, v) || v[0] < 0 || v[0] > 255) return fail("model ENTRY");
            in_model = true;
            model_entry = static_cast<u32>(v[0]);
            return true;
        }
        if (k == "collision") {
            if (!in_model) return fail("collision outside a model");
            if ((w.size() != 2 && w.size() != 3) || !numbers(w, 1, w.size() - 1, v)) return fail("collision ENTRY [SCALE]");
            // A scale of 0 counts as 1, because end_model divides by it.
            const f32 scale = w.size() == 3 && v[1] != 0 ? v[1] : 1.0f;
            collisions.push_back({static_cast<u32>(v[0]), scale});
            return true;
        }
        return shape(w);
    }
};

} // namespace

// Builds the entries and textures from a description held in memory. On failure it returns false
// with the first message in `error`, and `out` may be partly filled. On success there is at least
// one entry and they are in ascending order, which arena_section relies on.
bool build_arena_art_from_text(const std::string& text, const std::string& name, s32 first_texture,
                               arena_art* out, std::string* error) {
    *out = {};
    error->clear();
    // `error` had to be emptied first: fail keeps any message already there and would drop the new
    // one.
    parser p;
    p.name = name;
    p.first_texture = first_texture;
    p.out = out;
    p.error = error;
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        ++p.line_no;
        // A # starts a comment anywhere in a line. Without one, find returns npos and substr keeps
        // the whole line.
        const std::string body = raw.substr(0, raw.find('#'));
        std::istringstream words(body);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        // Blank and comment-only lines are skipped here, so `line` and `shape` can read w[0]
        // without a check.
        if (!w.empty() && !p.line(w)) return false;
    }
    if (!p.end_model()) return false;
    if (out->entries.empty()) return p.fail("no model");
    std::sort(out->entries.begin(), out->entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Sorting has put equal numbers next to each other. Models and collisions share one numbering,
    // so a collision entry that repeats a model's is caught as well.
    for (size_t i = 1; i < out->entries.size(); ++i)
        if (out->entries[i].first == out->entries[i - 1].first)
            return p.fail("entry " + std::to_string(out->entries[i].first) + " described twice");
    return true;
}

// Reads the description from the arena directory. `name` serves both as the file's name and as the
// prefix of its textures' names.
bool build_arena_art(const std::string& name, s32 first_texture, arena_art* out,
                     std::string* error) {
    const std::string path = CONTENT_ARENA_DIR "/" + name + ".arena";
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << f.rdbuf();
    return build_arena_art_from_text(text.str(), name, first_texture, out, error);
}

// Lays out a section as model entries, then plain texture rows up to `texture_row`, then the
// arena's own textures. `out` and `section_id` are written only after both builds succeed, so a
// failure leaves them as they were.
bool arena_section(const std::string& name, u32 texture_row, std::vector<section_entry>* out,
                   u32* section_id, std::string* error) {
    // This first build only finds how many entries the models take. The models store texture
    // numbers that depend on that count, so they have to be built again once it is known.
    arena_art first;
    if (!build_arena_art(name, 0, &first, error)) return false;
    // Entries are sorted and not empty here, so the last one is the highest. If it is 12 and
    // nothing more is reserved, the models end at 13; with texture_row 20, rows 13 to 19 are
    // textures 0 to 6 and the arena's own start at 7.
    const u32 models_end = std::max(first.entries.back().first + 1, first.reserved_end);
    const u32 row = std::max(models_end, texture_row);
    // The model entries number their textures past the plain rows in between.
    arena_art art;
    if (!build_arena_art(name, static_cast<s32>(row - models_end), &art, error)) return false;
    *section_id = art.section_id;
    out->clear();
    for (u32 i = 0; i < models_end; ++i) {
        // Fills every place up to models_end, so entries no model describes still exist and the
        // numbering has no gaps. The name is cut to 31 characters, which leaves at least one zero
        // byte to end it.
        bytes tag(32, 0);
        const std::string t = name + ".sec";
        std::copy_n(t.begin(), std::min<size_t>(t.size(), 31), tag.begin());
        out->push_back(raw_entry(tag));
    }
    // The index is in range because models_end is past the highest entry, and the second build
    // describes the same entries as the first.
    for (auto& [entry, e] : art.entries) (*out)[entry] = std::move(e);
    for (u32 i = models_end; i < row; ++i) {
        texture_desc t;
        t.name = name + "_row" + std::to_string(i);
        out->push_back(texture_entry(t));
    }
    // The order must stay that of the description, since the models' texture range counts from the
    // first of these.
    for (const texture_desc& t : art.textures) out->push_back(texture_entry(t));
    return true;
}

} // namespace content
