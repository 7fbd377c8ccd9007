/*
 * Makes the blood and sweat strips that lie over a fighter's skin, the blood textures, and the
 * bytes and source text that carry them. A point function bends a strip round the body, add_strip
 * samples it into vertices, triangles and a path, and the mesh goes to write_bld_art_data as a
 * block or to print_set as C++ tables. The kShared rows drive the shared sections: shared_art_maps
 * reports what the entries hold and place_blood_art fills the blood ones, both finding a texture's
 * entry through kind_entry.
 */
#include "content/blood_art.h"

#include "content/fighter_body.h"
#include "content/weapon_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

namespace content {

namespace {

using v3 = std::array<f32, 3>;
constexpr f32 kPi = 3.14159265f;
// How far over the skin the mesh lies, and a strip's half width.
constexpr f32 kLift = 0.02f;
constexpr f32 kHalfWidth = 0.021f;
// The kind drawn as the trickles' 4 x 4 sheet.
constexpr s32 kTrickleKind = 4;

v3 add(v3 a, v3 b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
v3 mul(v3 a, f32 s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
// A vector too short to normalise becomes straight up, which avoids dividing by zero.
v3 unit(v3 a) {
    const f32 l = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return l > 1e-12f ? mul(a, 1.0f / l) : v3{0, 1, 0};
}

// Body bone tags (0x1000 + bone index).
constexpr s32 tag(s32 bone) {
    return 0x1000 + bone;
}

// The height picks the bone in bands from the top down: y 1.25 is under 1.3 but not under 1.2, so
// it gives bone 6.
s32 torso_bone(f32 y) {
    return y >= 1.3f ? 9 : y >= 1.2f ? 6 : y >= 1.1f ? 3 : 0;
}
// x is the distance out along the arm before mirroring, so one set of limits serves both sides.
// The right bone is two above the left except at the end of the arm: 12 and 14, 15 and 17, but 18
// and 19.
s32 arm_bone(f32 x, bool right) {
    const s32 b = x < 0.22f ? 12 : x < 0.46f ? 15 : 18;
    return right ? (b == 18 ? 19 : b + 2) : b;
}

// A point of a strip: its centre line at t (0 the top), and the rail offset across it.
struct strip_point {
    v3 pos;
    s32 tag;
};
using strip_fn = strip_point (*)(const fighter_look& l, f32 t, f32 across, bool right);

// The torso strips: round the torso at an angle from the front (toward +x), meandering.
struct torso_strip {
    f32 angle, top, bottom, wander;
};
constexpr torso_strip kTorsoStrips[3] = {
    {0.45f, 1.44f, 0.98f, 0.10f}, // front
    {1.57f, 1.38f, 0.97f, 0.07f}, // side, from under the arm
    {2.60f, 1.45f, 1.02f, 0.09f}, // back
};

// Goes from s.top to s.bottom as t runs from 0 to 1, taking the torso's ellipse at each height.
// The angle is the strip's own, plus a sideways wander of 1.15 waves, plus the rail's offset.
strip_point torso_point(const fighter_look& l, const torso_strip& s, f32 t, f32 across,
                        bool right) {
    const f32 y = s.top + (s.bottom - s.top) * t;
    const auto [rx, rz, zc] = torso_section(l, y);
    // How far the skin moves per radian at the strip's angle. Dividing the half width by it keeps
    // the strip about equally wide on flat and tightly curved parts: at a ring of 0.15 the 0.021
    // half width is 0.14 radians.
    const f32 ring = std::sqrt(std::pow(rx * std::cos(s.angle), 2.0f) + std::pow(rz * std::sin(s.angle), 2.0f));
    const f32 a = s.angle + s.wander * std::sin(t * 2.3f * kPi) + across * kHalfWidth / ring;
    const v3 on = {rx * std::sin(a), y, zc + rz * std::cos(a)};
    // The ellipse's outward normal. Scaling the point away from the centre instead would lift the
    // strip unevenly round the body.
    const v3 out = unit({std::sin(a) / rx, 0, std::cos(a) / rz});
    v3 p = add(on, mul(out, kLift));
    if (right) p[0] = -p[0];
    return {p, tag(torso_bone(y))};
}

// The arm strips: out along the arm from the clavicle, on its front or back.
struct arm_strip {
    f32 angle, from, to;
};
constexpr arm_strip kArmStrips[2] = {
    {0.35f, 0.16f, 0.64f}, // front, a little above the middle
    {3.0f, 0.16f, 0.44f},  // back of the upper arm
};

// Like torso_point, but the ellipse stands across the arm, centred at height 1.44, with the angle
// measured from the front upward. The sway is one whole wave, so the strip begins and ends on its
// own angle, and the rails use a half width a fifth smaller.
strip_point arm_point(const fighter_look& l, const arm_strip& s, f32 t, f32 across, bool right) {
    const f32 x = s.from + (s.to - s.from) * t;
    const auto [hy, hz] = arm_section(l, x);
    const f32 ring = std::sqrt(std::pow(hz * std::cos(s.angle), 2.0f) + std::pow(hy * std::sin(s.angle), 2.0f));
    const f32 a = s.angle + 0.12f * std::sin(t * 2.0f * kPi) + across * kHalfWidth * 0.8f / ring;
    const v3 on = {x, 1.44f + hy * std::sin(a), hz * std::cos(a)};
    const v3 out = unit({0, std::sin(a) / hy, std::cos(a) / hz});
    v3 p = add(on, mul(out, kLift));
    if (right) p[0] = -p[0];
    return {p, tag(arm_bone(x, right))};
}

// Strip vertex k of n + 2 at t = k / (n + 1), on the left rail when k is even.
template <typename F> void add_strip(blood_mesh& m, s32 n, F point) {
    // Numbers start where the mesh ends, so several strips can share one set of arrays. For n = 20
    // the strip adds 22 vertices, at t = 0, 1/21 and on to 1.
    const s32 first_vertex = s32(m.verts.size());
    const s32 first_tri = s32(m.tris.size());
    for (s32 k = 0; k < n + 2; ++k) {
        const strip_point p = point(f32(k) / f32(n + 1), k % 2 ? -1.0f : 1.0f);
        m.verts.push_back({p.tag, p.pos});
    }
    std::vector<s32> path;
    for (s32 i = 0; i < n; ++i) {
        const s32 v = first_vertex + i;
        // Moving one vertex along a strip flips the winding each time, so odd triangles swap their
        // first two: triangle 0 is 0, 1, 2 and triangle 1 is 2, 1, 3.
        m.tris.push_back(i % 2 ? std::array<s32, 3>{v + 1, v, v + 2} : std::array<s32, 3>{v, v + 1, v + 2});
        path.push_back(first_tri + i);
    }
    m.paths.push_back(std::move(path));
}

void put32(bytes& b, u32 at, u32 v) {
    b[at] = u8(v >> 24);
    b[at + 1] = u8(v >> 16);
    b[at + 2] = u8(v >> 8);
    b[at + 3] = u8(v);
}
void putf(bytes& b, u32 at, f32 v) {
    u32 u;
    std::memcpy(&u, &v, 4);
    put32(b, at, u);
}

} // namespace

// Adds five strips a side, left first: front arm, front, side, back, back arm. This order must
// match kBloodPathTargets and the names blood_default_source passes to print_set, since they are
// paired by position only.
blood_mesh blood_body_mesh(const fighter_look& l) {
    blood_mesh m;
    for (bool right : {false, true}) {
        const s32 base = right ? 5 : 0;
        add_strip(m, kBloodPathTargets[base + 0], [&](f32 t, f32 a) { return arm_point(l, kArmStrips[0], t, a, right); });
        for (s32 s = 0; s < 3; ++s)
            add_strip(m, kBloodPathTargets[base + 1 + s], [&](f32 t, f32 a) { return torso_point(l, kTorsoStrips[s], t, a, right); });
        add_strip(m, kBloodPathTargets[base + 4], [&](f32 t, f32 a) { return arm_point(l, kArmStrips[1], t, a, right); });
    }
    return m;
}

// Treats the head as an ellipsoid: a direction made from latitude and azimuth is scaled by the
// three radii. Here too, position alone pairs the angles with kSweatPathTargets and the printed
// names.
blood_mesh sweat_face_mesh(const fighter_look& l) {
    const auto [c, r] = head_ellipsoid(l);
    // outerR, midR, innerR, innerL, outerL, midL: angles from the front toward +x (left).
    const f32 angles[6] = {-0.95f, -0.6f, -0.25f, 0.25f, 0.95f, 0.6f};
    blood_mesh m;
    for (s32 s = 0; s < 6; ++s) {
        const f32 around = angles[s];
        add_strip(m, kSweatPathTargets[s], [&](f32 t, f32 a) {
            // From the brow down over the cheek.
            const f32 lat = 0.55f - 1.0f * t;
            // The strip bows away from the middle of the face by up to 0.08 radians halfway down
            // and comes back at its ends.
            const f32 az = around + a * 0.07f + 0.08f * std::sin(t * kPi) * (around < 0 ? -1.0f : 1.0f);
            const v3 d = {std::cos(lat) * std::sin(az), std::sin(lat), std::cos(lat) * std::cos(az)};
            v3 p = add(c, {d[0] * r[0], d[1] * r[1], d[2] * r[2]});
            // At t = 1 the latitude is -0.45, d[1] is about -0.43, and the point moves inward by
            // about a tenth of its sideways distance.
            if (d[1] < 0) p[0] -= d[0] * r[0] * 0.22f * -d[1]; // the narrower jaw
            p = add(p, mul(unit({d[0] / r[0], d[1] / r[1], d[2] / r[2]}), kLift * 0.6f));
            return strip_point{p, tag(16)};
        });
    }
    return m;
}

// The block is a 64-byte header, ten 28-byte path records, 16-byte vertices, 12-byte triangles and
// then the paths' arrays, with offsets counted from the block's start. The mesh must have at least
// ten paths. For the body mesh, 286 vertices and 266 triangles put the vertices at 344, the
// triangles at 4920 and the arrays at 8112, 10240 bytes in all.
bytes write_bld_art_data(const blood_mesh& m) {
    const u32 nv = u32(m.verts.size()), nt = u32(m.tris.size());
    const u32 paths = 64, verts = paths + 10 * 28, tris = verts + nv * 16;
    u32 arrays = tris + nt * 12, size = arrays;
    for (s32 p = 0; p < 10; ++p)
        size += 8 * u32(m.paths[size_t(p)].size());
    bytes b(size, 0);
    put32(b, 0, nv);
    put32(b, 4, verts);
    put32(b, 8, nt);
    put32(b, 12, tris);
    for (u32 p = 0; p < 10; ++p) {
        const std::vector<s32>& t = m.paths[p];
        const u32 rec = paths + p * 28, n = u32(t.size());
        put32(b, 24 + 4 * p, rec);
        put32(b, rec + 4, n);
        put32(b, rec + 8, arrays);
        // Each path owns two runs of n words, the triangle list and a second one that stays zero,
        // hence the step of 8 * n.
        put32(b, rec + 12, arrays + 4 * n);
        for (u32 i = 0; i < n; ++i)
            put32(b, arrays + 4 * i, u32(t[i]));
        arrays += 8 * n;
    }
    for (u32 i = 0; i < nv; ++i) {
        put32(b, verts + 16 * i, u32(m.verts[i].tag));
        for (u32 k = 0; k < 3; ++k)
            putf(b, verts + 16 * i + 4 + 4 * k, m.verts[i].pos[k]);
    }
    for (u32 i = 0; i < nt; ++i)
        for (u32 k = 0; k < 3; ++k)
            put32(b, tris + 12 * i + 4 * k, u32(m.tris[i][k]));
    return b;
}

namespace {

// path_names is matched to m.paths by index, so it needs at least as many items. Nine significant
// digits are enough to bring a 32-bit float back exactly.
void print_set(std::ostringstream& o, const std::string& name, const blood_mesh& m,
               const std::vector<std::string>& path_names) {
    char buf[160];
    o << "const bld_vertex " << name << "_bld_src_verts[" << m.verts.size() << "] = {\n";
    for (const blood_vertex& v : m.verts) {
        std::snprintf(buf, sizeof buf, "    {0x%04X, {%.9gf, %.9gf, %.9gf}},\n", v.tag, v.pos[0], v.pos[1], v.pos[2]);
        o << buf;
    }
    o << "};\nconst bld_tri " << name << "_bld_src_polys[" << m.tris.size() << "] = {\n";
    for (const auto& t : m.tris) {
        std::snprintf(buf, sizeof buf, "    {{%d, %d, %d}},\n", t[0], t[1], t[2]);
        o << buf;
    }
    o << "};\n";
    for (size_t p = 0; p < m.paths.size(); ++p) {
        const std::string pn = name + "_bloodpath_" + path_names[p];
        o << "const s32 " << pn << "_targets[" << m.paths[p].size() << "] = {";
        for (size_t i = 0; i < m.paths[p].size(); ++i)
            o << (i ? ", " : "") << m.paths[p][i];
        o << "};\ns32 " << pn << "_edges[" << m.paths[p].size() << "] = {};\n";
    }
}

} // namespace

std::string blood_default_source() {
    const fighter_look look = fighter_look_of("vezhrak");
    std::ostringstream o;
    o << "// Made by content/tools/blood_default for fighter 0's body; tests/effects checks that\n"
         "// it matches. Included by effects/blood_default.cpp.\n";
    print_set(o, "vezhrak_blood", blood_body_mesh(look),
              {"armfrontL_path", "frontL_path", "sideL_path", "backL_path", "armbackL_path",
               "armfrontR_path", "frontR_path", "sideR_path", "backR_path", "armbackR_path"});
    print_set(o, "vezhrak_sweat", sweat_face_mesh(look),
              {"outerR_sw_path", "midR_sw_path", "innerR_sw_path", "innerL_sw_path",
               "outerL_sw_path", "midL_sw_path"});
    return o.str();
}

// ---- the shared sections ----

namespace {

struct shared_row {
    s32 fighter;
    u32 section_id;
    const char* costume[2]; // model base names
    u32 blood_entry[2];     // 0: the costume has no blood data of its own
    u32 first_kind;         // entry of blood kind 0
};

// The fighter table's blood columns, with each costume's model.
const shared_row kShared[24] = {
#include "content/shared_art_map.def"
};

// Kinds normally sit in one run from first_kind. Fighter 6 differs: 0 to 4 are at 0x09 to 0x0D, 5
// is at 0x0D as well, and 6 to 10 are at 0x0F to 0x13.
u32 kind_entry(const shared_row& r, s32 kind) {
    if (r.fighter == 6) return kind <= 4 ? 0x09 + u32(kind) : kind == 5 ? 0x0d : 0x09 + u32(kind);
    return r.first_kind + u32(kind);
}

} // namespace

const std::vector<shared_art_map>& shared_art_maps() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<shared_art_map> maps = [] {
        std::vector<shared_art_map> out;
        for (const shared_row& r : kShared) {
            shared_art_map m{r.section_id, r.fighter, {}};
            for (u32 e = 1, last = weapon_model_last_entry(r.section_id); e <= last; ++e) {
                section_entry w;
                if (weapon_model_entry(r.section_id, e, &w))
                    m.entries.push_back({e, shared_claim::weapon_model, 0});
            }
            for (s32 c = 0; c < 2; ++c)
                if (r.blood_entry[c]) m.entries.push_back({r.blood_entry[c], shared_claim::blood_data, c});
            for (s32 k = 0; k < 11; ++k) {
                // Fighter 6's kinds 4 and 5 share one texture.
                if (r.fighter == 6 && k == 5) continue;
                m.entries.push_back({kind_entry(r, k), shared_claim::blood_texture, k});
            }
            std::sort(m.entries.begin(), m.entries.end(),
                      [](const shared_entry& a, const shared_entry& b) { return a.entry < b.entry; });
            out.push_back(std::move(m));
        }
        return out;
    }();
    return maps;
}

void place_blood_art(u32 section_id, std::vector<section_entry>* e) {
    for (const shared_row& r : kShared) {
        if (r.section_id != section_id) continue;
        // The product wraps at 32 bits and spreads small fighter numbers over the bits
        // blood_texture reads. Fighter 0 keeps tint 0 and so the base colour 120, 6, 8.
        const u32 tint = u32(r.fighter) * 2654435761u;
        auto put = [&](u32 entry, section_entry value) {
            // Grows the list with named placeholders until the entry exists: with three entries,
            // putting entry 5 adds 3, 4 and 5 and then replaces 5.
            while (e->size() <= entry) {
                texture_desc pad;
                pad.name = "blood_pad" + std::to_string(e->size());
                e->push_back(texture_entry(pad));
            }
            (*e)[entry] = std::move(value);
        };
        for (s32 c = 0; c < 2; ++c)
            if (r.blood_entry[c])
                put(r.blood_entry[c], raw_entry(write_bld_art_data(blood_body_mesh(fighter_look_of(r.costume[c])))));
        for (s32 k = 0; k < 11; ++k)
            put(kind_entry(r, k), texture_entry(blood_texture(k, tint)));
    }
}

// ---- blood textures ----

namespace {

struct canvas {
    u32 w, h;
    std::vector<u8> rgba;
    canvas(u32 w_, u32 h_) : w(w_), h(h_), rgba(size_t(w_) * h_ * 4, 0) {}
    // Paints a soft blob of blood: full inside r, fading to nothing at r * (1 + soft).
    void blob(f32 cx, f32 cy, f32 rx, f32 ry, f32 soft, u8 r, u8 g, u8 b, f32 alpha) {
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const f32 dx = (f32(x) + 0.5f - cx) / rx, dy = (f32(y) + 0.5f - cy) / ry;
                const f32 d = std::sqrt(dx * dx + dy * dy);
                // d is 1 on the ellipse's rim. A soft of 0 gives a hard edge and skips the
                // division.
                const f32 k = d <= 1.0f ? 1.0f : soft > 0 ? std::max(0.0f, 1.0f - (d - 1.0f) / soft) : 0.0f;
                if (k <= 0) continue;
                u8* p = &rgba[(size_t(y) * w + x) * 4];
                const f32 a = alpha * k;
                const f32 old = p[3] / 255.0f;
                // Source-over blending of colours that are not multiplied by alpha, so the
                // weighted sum is divided by the resulting alpha. Two layers of alpha 0.5 give
                // 0.75.
                const f32 out = a + old * (1 - a);
                if (out <= 0) continue;
                p[0] = u8((r * a + p[0] * old * (1 - a)) / out);
                p[1] = u8((g * a + p[1] * old * (1 - a)) / out);
                p[2] = u8((b * a + p[2] * old * (1 - a)) / out);
                p[3] = u8(std::min(255.0f, out * 255.0f));
            }
    }
};

// A fixed number in [0, 1) for n: the same splashes on every build (mt19937's output is exact).
f32 hash01(u32 n) {
    std::mt19937 g(n);
    // Keeps 24 bits, which an f32 holds exactly; dividing all 32 could round up to 1.0.
    return f32(g() >> 8) / f32(1u << 24);
}

} // namespace

texture_desc blood_texture(s32 kind, u32 tint) {
    // Deep red, a little different per fighter; highlights brighter.
    const u8 r = u8(120 + (tint >> 8) % 30), g = u8(6 + (tint >> 16) % 10), b = u8(8 + (tint >> 20) % 10);
    texture_desc t;
    t.name = "blood_kind" + std::to_string(kind);
    u32 size = 32;
    if (kind == kTrickleKind || kind == 8 || kind == 9 || kind == 3 || kind == 10) size = 64;
    if (kind == 2) size = 16;
    // Kinds 3, 4, 8, 9 and 10 come out 64 x 64, kind 2 is 16 x 16, kind 6 is 32 x 64 and the rest
    // are 32 x 32.
    canvas c(size, kind == 6 ? size * 2 : size);
    const f32 s = f32(size);
    switch (kind) {
    case kTrickleKind:
        // 4 x 4 cells, cell 0 the trickle's head (a full drop) thinning to its tail at 15.
        for (s32 cell = 0; cell < 16; ++cell) {
            const f32 cx = 8.0f + 16.0f * f32(cell % 4), cy = 8.0f + 16.0f * f32(cell / 4);
            // k runs from 1 down to 2/17 and never reaches 0, so the tail cell still shows a small
            // drop.
            const f32 k = 1.0f - f32(cell) / 17.0f;
            c.blob(cx, cy, 2.0f + 4.5f * k, 3.0f + 4.0f * k, 0.5f, r, g, b, 0.55f + 0.45f * k);
            c.blob(cx - 1.5f * k, cy - 1.5f * k, 1.2f * k + 0.3f, 1.2f * k + 0.3f, 0.6f, u8(std::min(255, r + 90)),
                   u8(g + 40), u8(b + 40), 0.5f * k);
        }
        break;
    case 6: {
        // A sole print: the ball, the heel and five toes.
        const f32 w = s, h = 2 * s;
        c.blob(w * 0.5f, h * 0.36f, w * 0.3f, h * 0.17f, 0.2f, r, g, b, 0.85f);
        c.blob(w * 0.5f, h * 0.75f, w * 0.22f, h * 0.13f, 0.2f, r, g, b, 0.85f);
        c.blob(w * 0.5f, h * 0.55f, w * 0.15f, h * 0.12f, 0.3f, r, g, b, 0.5f);
        for (s32 toe = 0; toe < 5; ++toe)
            c.blob(w * (0.26f + 0.12f * toe), h * (0.13f + 0.015f * std::abs(toe - 1)), w * (toe == 0 ? 0.08f : 0.06f),
                   w * (toe == 0 ? 0.09f : 0.065f), 0.3f, r, g, b, 0.8f);
        break;
    }
    case 8:
    case 9: {
        // A splash: a pool with droplets thrown round it.
        const u32 seed = u32(kind) * 977u + tint;
        c.blob(s / 2, s / 2, s * 0.24f, s * 0.21f, 0.15f, r, g, b, 0.9f);
        for (u32 i = 0; i < 14; ++i) {
            const f32 a = hash01(seed + i) * 2 * kPi, d = s * (0.2f + 0.25f * hash01(seed + 40 + i));
            const f32 rr = s * (0.02f + 0.05f * hash01(seed + 80 + i));
            c.blob(s / 2 + std::cos(a) * d, s / 2 + std::sin(a) * d, rr, rr, 0.4f, r, g, b, 0.85f);
            c.blob(s / 2 + std::cos(a) * d * 0.6f, s / 2 + std::sin(a) * d * 0.6f, rr * 1.3f, rr * 0.8f, 0.4f, r, g, b, 0.8f);
        }
        break;
    }
    case 3:
    case 10:
        // A pool: wide and smooth, darker at its middle.
        c.blob(s / 2, s / 2, s * 0.4f, s * 0.36f, 0.12f, r, g, b, 0.9f);
        c.blob(s / 2, s / 2, s * 0.25f, s * 0.22f, 0.4f, u8(r * 2 / 3), g, b, 0.6f);
        break;
    case 2:
        // A drop.
        c.blob(s / 2, s * 0.58f, s * 0.3f, s * 0.34f, 0.3f, r, g, b, 0.95f);
        c.blob(s * 0.42f, s * 0.48f, s * 0.09f, s * 0.09f, 0.5f, u8(std::min(255, r + 100)), u8(g + 50), u8(b + 50), 0.6f);
        break;
    case 1:
    case 7:
        // A glop: lumpy.
        for (u32 i = 0; i < 5; ++i) {
            // The seed leaves the tint out, so the lumps lie the same way for each fighter and
            // only the colour changes.
            const f32 a = hash01(u32(kind) * 31u + i) * 2 * kPi;
            c.blob(s / 2 + std::cos(a) * s * 0.12f, s / 2 + std::sin(a) * s * 0.12f, s * 0.18f, s * 0.16f, 0.25f, r, g, b, 0.9f);
        }
        break;
    default: {
        // A spray: fine droplets in a soft cloud.
        c.blob(s / 2, s / 2, s * 0.22f, s * 0.22f, 1.0f, r, g, b, 0.45f);
        for (u32 i = 0; i < 18; ++i) {
            const f32 a = hash01(u32(kind) * 131u + i) * 2 * kPi, d = s * 0.35f * hash01(u32(kind) * 17u + 200 + i);
            c.blob(s / 2 + std::cos(a) * d, s / 2 + std::sin(a) * d, s * 0.04f, s * 0.04f, 0.6f, r, g, b, 0.8f);
        }
        break;
    }
    }
    t.width = t.original_width = c.w;
    t.height = t.original_height = c.h;
    t.rgba = std::move(c.rgba);
    return t;
}

} // namespace content
