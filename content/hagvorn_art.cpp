// The strength test's pictures are drawn texel for pixel (the HUD's scale), its sign and the
// loading pictures at half their nominal size. The objects are prelit box and gem meshes without
// textures; each half is cut where the whole is split, at x = 0, so its fresh face shows when
// it falls.
#include "content/hagvorn_art.h"

#include "assets/section_format.h"
#include "content/art_canvas.h"
#include "content/coin_art.h"
#include "content/model_writer.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace content {

// Builds the strength test's breakable objects and HUD pictures in code, and paints the loading
// pictures of the strength test and the shell game. An object goes from a list of boxes, or from
// the faceted gem, through gem_mesh into one model holding the whole and its two halves; a picture
// is painted on a canvas and then turned into a texture. place_hagvorn_art depends on its order:
// it writes fixed rows, then moves up the texture numbers in the section's models, then appends
// the flame's frames. The names below are indexed by level, 0 to 7, as are the other per-level
// tables.
const char* const kStrengthObjectNames[8] = {"BAMBOO", "COAL",   "BOARD", "BLOCK",
                                             "LUMBER", "MARBLE", "IRON",  "DIAMOND"};

namespace {

using namespace art2d;
using vec3 = std::array<f32, 3>;
using colour = std::array<u8, 4>;

constexpr f32 kPi = 3.14159265f;
constexpr u32 kSection = 0x108;
constexpr u32 kOwnRowsEnd = 0x26; // the arena's reserve: its textures follow

// ---- the objects ----

struct box {
    // The low and high corners. A box whose high corner is not above its low one on every axis
    // counts as empty, and that is how a cut gets rid of pieces on the far side.
    vec3 lo, hi;
    colour c;
};

// Collects one geometry with its light baked into the vertex colours. Triangles share no vertices,
// so faces that meet at an edge keep their own normals and shades; a box takes 36 vertices.
struct gem_mesh {
    model_geometry g;
    // The four arrays grow together and must stay equally long. The returned index has 16 bits, so
    // one mesh must stay within 65536 vertices.
    u16 vertex(vec3 p, vec3 n, colour c) {
        g.positions.push_back(p);
        g.normals.push_back(n);
        g.uvs.push_back({0, 0});
        // A face pointing up gets 1.0, one pointing to +z gets 0.8, and sides, back and underside
        // get 0.7. Alpha is passed on unshaded.
        const f32 shade = 0.7f + 0.3f * std::max(0.0f, n[1]) + 0.1f * std::max(0.0f, n[2]);
        g.colours.push_back({u8(std::min(255.0f, c[0] * shade)), u8(std::min(255.0f, c[1] * shade)),
                             u8(std::min(255.0f, c[2] * shade)), c[3]});
        return u16(g.positions.size() - 1);
    }
    // A flat triangle, wound counter-clockwise seen from outside (n).
    void face(vec3 a, vec3 b, vec3 c, vec3 n, colour col) {
        // The cross product of two edges gives the side from which a, b, c run counter-clockwise.
        // If it points against n, the last two indices are swapped, so callers may give corners in
        // either direction as long as n points outward.
        const vec3 e1 = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const vec3 e2 = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const vec3 f = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
        const u16 i = vertex(a, n, col), j = vertex(b, n, col), k = vertex(c, n, col);
        if (f[0] * n[0] + f[1] * n[1] + f[2] * n[2] >= 0)
            g.triangles.push_back({i, j, k, 0});
        else
            g.triangles.push_back({i, k, j, 0});
    }
    // The corners must follow the outline in turn, because the quad is split along the line from a
    // to c.
    void quad(vec3 a, vec3 b, vec3 c, vec3 d, vec3 n, colour col) {
        face(a, b, c, n, col);
        face(a, c, d, n, col);
    }
    void add(const box& b) {
        const vec3& l = b.lo;
        const vec3& h = b.hi;
        // Skips boxes left empty or turned inside out by the cut in add_boxes.
        if (h[0] <= l[0] || h[1] <= l[1] || h[2] <= l[2]) return;
        quad({l[0], l[1], h[2]}, {h[0], l[1], h[2]}, {h[0], h[1], h[2]}, {l[0], h[1], h[2]}, {0, 0, 1}, b.c);
        quad({l[0], l[1], l[2]}, {l[0], h[1], l[2]}, {h[0], h[1], l[2]}, {h[0], l[1], l[2]}, {0, 0, -1}, b.c);
        quad({l[0], h[1], l[2]}, {l[0], h[1], h[2]}, {h[0], h[1], h[2]}, {h[0], h[1], l[2]}, {0, 1, 0}, b.c);
        quad({l[0], l[1], l[2]}, {h[0], l[1], l[2]}, {h[0], l[1], h[2]}, {l[0], l[1], h[2]}, {0, -1, 0}, b.c);
        quad({h[0], l[1], l[2]}, {h[0], h[1], l[2]}, {h[0], h[1], h[2]}, {h[0], l[1], h[2]}, {1, 0, 0}, b.c);
        quad({l[0], l[1], l[2]}, {l[0], l[1], h[2]}, {l[0], h[1], h[2]}, {l[0], h[1], l[2]}, {-1, 0, 0}, b.c);
    }
};

// The boxes' side of x = 0 (-1 left, 1 right, 0 all), the cut faces a little lighter.
void add_boxes(gem_mesh* m, const std::vector<box>& boxes, s32 side) {
    // Each box is copied, so the clamping below leaves the list whole for the next side.
    for (box b : boxes) {
        // A box wholly on the other side ends up with its high edge at or below its low edge, and
        // add drops it. For the left half, a box from x 0.03 to 0.15 becomes 0.03 to 0.0 and
        // disappears; one from -0.2 to 0.2 becomes -0.2 to 0.0.
        if (side < 0) b.hi[0] = std::min(b.hi[0], 0.0f);
        if (side > 0) b.lo[0] = std::max(b.lo[0], 0.0f);
        m->add(b);
    }
}

// The diamond: a cut gem of eight facets, crown above and pavilion below its girdle.
void add_gem(gem_mesh* m, f32 drop, s32 side, colour c) {
    const s32 n = 8;
    // The flat top lies at y 0 and the tip at -drop. With a drop of 0.25 the girdle is at -0.1 and
    // the tip at -0.25.
    const f32 r = 0.16f, top_r = 0.09f, girdle = -0.4f * drop, top = 0.0f, tip = -drop;
    auto at = [&](f32 rad, f32 a, f32 y) { return vec3{rad * std::sin(a), y, rad * std::cos(a)}; };
    for (s32 i = 0; i < n; ++i) {
        const f32 a0 = 2 * kPi * f32(i) / n, a1 = 2 * kPi * f32(i + 1) / n;
        // The sine of the middle angle is the facet's direction in x. With eight facets the
        // middles are at 22.5 degrees, 67.5 and so on, never on x = 0, so facets 0 to 3 go to the
        // right half and 4 to 7 to the left without any being split.
        const f32 mid = std::sin((a0 + a1) / 2);
        if ((side < 0 && mid > 0) || (side > 0 && mid < 0)) continue;
        const vec3 out = {std::sin((a0 + a1) / 2), 0.0f, std::cos((a0 + a1) / 2)};
        const vec3 up = {out[0] * 0.7f, 0.7f, out[2] * 0.7f};
        const vec3 down = {out[0] * 0.6f, -0.8f, out[2] * 0.6f};
        m->quad(at(r, a0, girdle), at(r, a1, girdle), at(top_r, a1, top), at(top_r, a0, top), up, c);
        m->face(at(r, a0, girdle), at(r, a1, girdle), {0, tip, 0}, down, c);
        m->face(at(top_r, a0, top), at(top_r, a1, top), {0, top, 0}, {0, 1, 0},
                {u8(std::min(255, c[0] + 20)), u8(std::min(255, c[1] + 20)), 255, c[3]});
    }
    if (side != 0) {
        // The cut: the gem's section in the plane x = 0.
        const vec3 nrm = {side < 0 ? 1.0f : -1.0f, 0, 0};
        const colour inner = {230, 240, 255, c[3]};
        // These corners are the gem's own at angles 0 and pi, where x is 0, so the cut closes the
        // half without a gap. Changing the radii or the facet count must keep corners at both
        // angles.
        m->quad({0, top, -top_r}, {0, top, top_r}, {0, girdle, r}, {0, girdle, -r}, nrm, inner);
        m->face({0, girdle, -r}, {0, girdle, r}, {0, tip, 0}, nrm, inner);
    }
}

// All objects share one frame: y 0 is the top, -drop the base, and x the long axis that is cut in
// two. The diamond's level gives an empty list, as add_gem builds it instead.
std::vector<box> object_boxes(u32 level, f32 drop) {
    std::vector<box> v;
    const f32 w = 0.22f;
    switch (level) {
    case 0: { // bamboo: two layers of poles with darker nodes
        const colour cane = {176, 162, 86, 255}, node = {120, 104, 50, 255};
        for (s32 layer = 0; layer < 2; ++layer)
            for (s32 k = 0; k < 3; ++k) {
                // The upper layer is moved by 0.04, half the spacing of the poles, so its poles
                // lie over the gaps of the lower one.
                const f32 z = -0.08f + 0.08f * f32(k) + (layer ? 0.04f : 0.0f);
                const f32 y0 = -drop + f32(layer) * drop * 0.5f, y1 = y0 + drop * 0.5f;
                v.push_back({{-w, y0, z - 0.018f}, {w, y1, z + 0.018f}, cane});
                // The nodes stand out 0.002 from the cane in y and z; flush with it, their faces
                // would coincide with the cane's and flicker.
                for (f32 x : {-0.12f, 0.05f, 0.17f})
                    v.push_back({{x, y0 - 0.002f, z - 0.02f}, {x + 0.012f, y1 + 0.002f, z + 0.02f}, node});
            }
        break;
    }
    case 1: { // coal: a heap of dark lumps
        const colour a = {52, 52, 56, 255}, b = {74, 72, 76, 255};
        for (s32 k = 0; k < 9; ++k) {
            // The lumps start every 0.045 but are 0.06 wide, so neighbours overlap by 0.015 and
            // the heap has no gaps along x.
            const f32 x = -0.18f + 0.045f * f32(k), h = drop * (0.55f + 0.45f * unit(11, u32(k)));
            v.push_back({{x, -drop, -0.1f + 0.02f * unit(12, u32(k))},
                         {x + 0.06f, -drop + h, 0.1f - 0.02f * unit(13, u32(k))}, k % 2 ? a : b});
        }
        break;
    }
    case 2: // board: a plank on two blocks
        v.push_back({{-w, -0.03f, -0.11f}, {w, 0.0f, 0.11f}, {184, 142, 100, 255}});
        for (f32 x : {-0.19f, 0.15f})
            v.push_back({{x, -drop, -0.08f}, {x + 0.04f, -0.03f, 0.08f}, {120, 90, 64, 255}});
        // The strips rise 0.001 above the board's top at y 0, which keeps them from fighting with
        // it for the same depth.
        for (f32 z : {-0.07f, 0.0f, 0.06f}) // its grain
            v.push_back({{-w + 0.01f, -0.001f, z}, {w - 0.01f, 0.001f, z + 0.006f}, {150, 112, 78, 255}});
        break;
    case 3: { // block: a hollow building block
        const colour c = {226, 224, 218, 255}, hole = {90, 88, 84, 255};
        v.push_back({{-0.2f, -drop, -0.1f}, {0.2f, 0.0f, 0.1f}, c});
        // The holes are thin dark plates on the front face, not real openings. They lie at x -0.15
        // to -0.03 and 0.03 to 0.15, so each half keeps one whole.
        for (f32 x : {-0.15f, 0.03f})
            v.push_back({{x, -drop * 0.8f, 0.1f}, {x + 0.12f, -drop * 0.2f, 0.102f}, hole});
        break;
    }
    case 4: // lumber: three squared beams
        for (s32 k = 0; k < 3; ++k) {
            // Each beam stops 0.004 short of the next, which leaves a visible seam. At a drop of
            // 0.16 the beams start about 0.053 apart and are about 0.049 high.
            const f32 y0 = -drop + drop * f32(k) / 3.0f;
            const f32 z = k == 1 ? 0.0f : -0.04f;
            v.push_back({{-w, y0, z - 0.05f}, {w, y0 + drop / 3.0f - 0.004f, z + 0.05f},
                         k == 1 ? colour{150, 118, 82, 255} : colour{136, 106, 74, 255}});
        }
        break;
    case 5: // marble: a slab with veins
        v.push_back({{-0.21f, -drop, -0.11f}, {0.21f, 0.0f, 0.11f}, {206, 208, 222, 255}});
        for (s32 k = 0; k < 4; ++k) {
            // The veins run from -0.17, -0.07, 0.03 and 0.13, each 0.05 long, so none crosses the
            // cut at x = 0 and each half gets two.
            const f32 x = -0.17f + 0.1f * f32(k);
            v.push_back({{x, -0.001f, -0.1f + 0.03f * f32(k)}, {x + 0.05f, 0.001f, -0.08f + 0.03f * f32(k)},
                         {120, 122, 150, 255}});
        }
        break;
    case 6: // iron: an ingot with a bright top
        v.push_back({{-0.2f, -drop, -0.06f}, {0.2f, -0.01f, 0.06f}, {86, 88, 94, 255}});
        // The top plate is smaller than the body by 0.02 at each end and 0.01 at front and back,
        // which gives the ingot a stepped edge.
        v.push_back({{-0.18f, -0.01f, -0.05f}, {0.18f, 0.0f, 0.05f}, {150, 154, 162, 255}});
        break;
    default:
        break;
    }
    return v;
}

// The model has a root frame and three children, one each for the whole, the left half and the
// right half, so that each piece can be moved on its own.
model_desc breakable_object(u32 level, f32 drop) {
    model_desc d;
    d.frames.resize(4);
    for (s32 i = 1; i < 4; ++i) d.frames[i].parent = 0;
    const std::vector<box> boxes = object_boxes(level, drop);
    // This order fixes the geometry numbers: 0 the whole, 1 the left half, 2 the right. The
    // atomics below rely on it.
    for (s32 side : {0, -1, 1}) {
        gem_mesh m;
        if (level == 7)
            add_gem(&m, drop, side, {200, 226, 255, 200});
        else
            add_boxes(&m, boxes, side);
        // The diamond's material repeats the alpha of 200 that its vertices carry; the other
        // objects are opaque in both. Marble, iron and diamond, levels 5 to 7, get the higher
        // shininess.
        model_material mat;
        mat.a = level == 7 ? 200 : 255;
        mat.shininess = level >= 5 ? 0.6f : 0.1f;
        m.g.materials.push_back(mat);
        d.geometries.push_back(std::move(m.g));
    }
    // Piece i hangs on frame i + 1, since frame 0 is the root, and takes geometry i. The last
    // value tells the pieces apart: 2 for the whole, 3 for the left half, 4 for the right.
    for (u32 i = 0; i < 3; ++i) d.atomics.push_back({s32(i + 1), s32(i), 0x05, 2 + i});
    return d;
}

// ---- the pictures ----

texture_desc picture(const canvas& c, const std::string& name, f32 scale = 1.0f) {
    // The scale applies to both sides of the canvas; the product is cut to whole texels.
    return c.texture(name, u32(f32(c.width()) * scale), u32(f32(c.height()) * scale));
}

// The name must match a record of the font sheets. Callers test the result for null and then leave
// out the lettering while still making the picture.
const font_sheet* big_font() {
    return sheet("font_morviksilver44_data");
}
const font_sheet* small_font() {
    return sheet("font_wexlingray14_data");
}

// One frame of the flame over the might bar: a tongue of fire licking up.
texture_desc flame_frame(u32 k, u32 frames) {
    canvas c(64, 64);
    // The time runs from 0 up to, but not including, 1. The sines below use t and 2t, whole cycles
    // per round, so the frame after the last would equal frame 0 and the loop has no jump.
    const f32 t = f32(k) / f32(frames);
    c.paint([&](f32 x, f32 y, f32* a) {
        const f32 up = 1.0f - y / 64.0f; // 0 at the bottom edge (rows top first)
        const f32 sway = 6.0f * std::sin(2 * kPi * (t + up * 0.8f)) * up;
        const f32 half = 22.0f * (1.0f - up) * (0.7f + 0.3f * std::sin(2 * kPi * (t * 2 + up)));
        // The distance from the swaying middle line in half-widths: 0 in the middle, 1 at the
        // edge. The half-width shrinks to 0 at the tip, so the floor of 0.5 prevents a division by
        // zero.
        const f32 d = std::fabs(x - 32.0f - sway) / std::max(half, 0.5f);
        *a = std::clamp(1.2f - d, 0.0f, 1.0f) * std::clamp(up * 6.0f, 0.0f, 1.0f) *
             std::clamp((1.0f - up) * 1.6f, 0.0f, 1.0f);
        // Hottest in the middle at the bottom. On the middle line, a fifth of the way up, the heat
        // is 1 - 0.1 = 0.9; halfway up it is 0.75.
        const f32 heat = std::clamp(1.0f - d * 0.9f - up * 0.5f, 0.0f, 1.0f);
        return mix(rgb{0.85f, 0.18f, 0.02f}, rgb{1.0f, 0.92f, 0.45f}, heat);
    });
    return picture(c, "hgv_flame_" + std::to_string(k));
}

// The bar's back: a carved wooden post with a slot for the bar from y 93 to 423 (screen rows).
texture_desc bar_back() {
    canvas c(64, 512);
    // Heights measured from the bottom are turned into rows from the top, here 82 and 426. That
    // leaves 7 rows to spare beyond the bar at either end.
    const f32 top = 512.0f - 430.0f, bottom = 512.0f - 86.0f; // rows top first
    c.rect(14, top - 14, 50, bottom + 10, {0.36f, 0.22f, 0.12f});
    c.rect(16, top - 12, 48, bottom + 8, {0.5f, 0.32f, 0.17f});
    c.rect(22, top, 42, bottom, {0.08f, 0.05f, 0.04f});
    for (s32 k = 0; k <= 10; ++k) { // tick marks every tenth
        // The first tick is at row 419, which is 512 - 93, and the last at row 89, which is 512 -
        // 423; the bar's 330 rows make ten steps of 33.
        const f32 y = bottom - 7.0f - 33.0f * f32(k);
        c.rect(16, y, 22, y + 2, {0.9f, 0.8f, 0.55f});
        c.rect(42, y, 48, y + 2, {0.9f, 0.8f, 0.55f});
    }
    c.disc(32, top - 20, 12, {0.6f, 0.4f, 0.2f});
    c.disc(32, top - 20, 7, {0.85f, 0.65f, 0.25f});
    return picture(c, "hgv_bar_back");
}

// The bar: red at the bottom to white-hot at the top, stretched over the quad.
texture_desc bar_fill() {
    canvas c(16, 256);
    c.paint([](f32 x, f32 y, f32* a) {
        *a = 1.0f;
        const f32 up = 1.0f - y / 256.0f;
        // Both halves of the ramp meet in the same orange at the middle, so no edge shows there.
        const rgb base = up < 0.5f ? mix(rgb{0.7f, 0.05f, 0.02f}, rgb{1.0f, 0.55f, 0.05f}, up * 2)
                                   : mix(rgb{1.0f, 0.55f, 0.05f}, rgb{1.0f, 0.95f, 0.7f}, up * 2 - 1);
        // Darker at the sides, 0.75, and full in the middle column, which makes the flat bar look
        // round.
        return scale(base, 0.75f + 0.25f * std::sin(kPi * x / 16.0f));
    });
    return picture(c, "hgv_bar");
}

// The threshold arrow, pointing at the bar from the left.
texture_desc threshold_arrow() {
    canvas c(64, 16);
    for (s32 y = 0; y < 16; ++y) {
        // Half the arrow's height at this row, 0.5 at the top and bottom and 7.5 in the two middle
        // rows. The rows therefore end between x 6.8 and 18, forming a point to the right.
        const f32 half = 8.0f - std::fabs(f32(y) + 0.5f - 8.0f);
        c.rect(2, f32(y), 6 + half * 1.6f, f32(y) + 1, {1.0f, 0.86f, 0.2f});
    }
    c.rect(0, 6, 4, 10, {1.0f, 0.86f, 0.2f});
    // A second mark at the far side. Nothing is drawn between x 18 and 50, so what lies behind the
    // arrow stays visible there.
    c.rect(50, 6, 64, 10, {1.0f, 0.86f, 0.2f});
    return picture(c, "hgv_arrow");
}

// The field colour matters only with a plate; without one just the text is drawn.
texture_desc lettered(const std::string& name, u32 w, u32 h, const std::string& text, rgb field,
                      rgb ink, bool plate) {
    canvas c(w, h);
    if (plate) {
        c.rect(0, 0, f32(w), f32(h), scale(field, 0.55f), 0.9f);
        c.rect(2, 2, f32(w) - 2, f32(h) - 2, field, 0.9f);
    }
    if (const font_sheet* f = big_font()) {
        // The smaller of two scales wins: the line filling 72% of the height, or the text filling
        // 92% of the width. At 32 rows and a line height of 37 the first is about 0.62. The floor
        // of 1 on the text's width keeps an empty text from dividing by zero.
        const f32 k = std::min(f32(h) * 0.72f / f32(f->line_height),
                               f32(w) * 0.92f / std::max(canvas::text_width(*f, text, 1.0f), 1.0f));
        c.title(*f, text, f32(w) / 2, (f32(h) - f32(f->line_height) * k) / 2, k, ink);
    }
    return picture(c, name);
}

// The intro sign: a banner of the game's name and what to do.
texture_desc intro_sign() {
    // Laid out in 256 by 64 and written at twice that, 512 by 128. The text scales are fixed, not
    // fitted as in lettered, so longer wording needs a new scale.
    canvas c(256, 64);
    c.rect(4, 6, 252, 58, {0.3f, 0.12f, 0.06f}, 0.92f);
    c.rect(8, 10, 248, 54, {0.62f, 0.3f, 0.1f}, 0.92f);
    for (f32 x : {14.0f, 242.0f}) c.disc(x, 32, 5, {0.95f, 0.8f, 0.35f});
    if (const font_sheet* f = big_font())
        c.title(*f, "STRENGTH TEST", 128, 11, 0.62f, {1.0f, 0.86f, 0.4f});
    if (const font_sheet* f = small_font())
        c.text_centred(*f, "HAMMER THE BUTTONS - R STRIKES", 128, 38, 0.58f, {1, 1, 0.9f});
    return picture(c, "hgv_sign", 2.0f);
}

// A half of the item bar: a lacquered tray.
texture_desc item_bar_half(bool right) {
    canvas c(256, 64);
    // The left half runs to the texture's right edge and the right half starts at x 0, so they can
    // stand side by side. The right one ends at x 150, and only the outer ends get a round cap.
    const f32 end = right ? 150.0f : 256.0f;
    c.rect(right ? 0 : 6, 8, end, 56, {0.2f, 0.1f, 0.05f}, 0.9f);
    c.rect(right ? 0 : 9, 11, end - 3, 53, {0.45f, 0.18f, 0.08f}, 0.85f);
    c.rect(right ? 0 : 9, 11, end - 3, 14, {0.85f, 0.62f, 0.25f});
    c.rect(right ? 0 : 9, 50, end - 3, 53, {0.85f, 0.62f, 0.25f});
    if (!right) c.disc(10, 32, 6, {0.85f, 0.62f, 0.25f});
    else c.disc(end - 4, 32, 6, {0.85f, 0.62f, 0.25f});
    return picture(c, right ? "hgv_itembar_right" : "hgv_itembar_left");
}

// Widths in texels by level. place_hagvorn_art rounds them down to a multiple of 4, so 139 becomes
// 136 and 107 becomes 104.
constexpr s32 kLabelWidths[8] = {139, 86, 72, 107, 159, 143, 89, 154};

// Replaces whatever the row held. A list that is too short is first filled with entries of four
// zero bytes, so that the value lands on exactly this row number.
void put_row(std::vector<section_entry>* e, u32 row, section_entry value) {
    while (e->size() <= row) e->push_back(raw_entry(bytes(4, 0)));
    (*e)[row] = std::move(value);
}
// Stored as TEXTURE2, which keeps these pictures out of the TEXTURE3 count that place_hagvorn_art
// uses to renumber the models.
void put_picture(std::vector<section_entry>* e, u32 row, const texture_desc& t) {
    put_row(e, row, texture_entry(t, SEC_TYPE_TEXTURE2));
}

// Big-endian whatever the host's byte order. The caller must make sure that four bytes are there;
// place_hagvorn_art checks for eight before it reads two values.
u32 be32(const bytes& b, size_t at) {
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}
void set_be32(bytes* b, size_t at, u32 v) {
    for (s32 i = 0; i < 4; ++i) (*b)[at + size_t(i)] = u8(v >> (24 - 8 * i));
}

// ---- the loading scenes ----

// A figure of the scene: head, body, arms raised or at rest.
void figure(canvas& c, f32 x, f32 foot, f32 h, rgb col, f32 arm) {
    c.limb(x, foot - h * 0.45f, x, foot - h * 0.85f, h * 0.09f, col);
    c.disc(x, foot - h * 0.93f, h * 0.08f, col);
    c.limb(x - h * 0.04f, foot - h * 0.46f, x - h * 0.12f, foot, h * 0.05f, col);
    c.limb(x + h * 0.04f, foot - h * 0.46f, x + h * 0.12f, foot, h * 0.05f, col);
    // Shoulders are at 0.8 of the height, and arm lifts the hands above them as a share of it. At
    // height 58 and arm 0.25 the left hand is 14.5 above the shoulder and the right one half that.
    c.limb(x, foot - h * 0.8f, x - h * 0.3f, foot - h * (0.8f + arm), h * 0.04f, col);
    c.limb(x, foot - h * 0.8f, x + h * 0.3f, foot - h * (0.8f + arm * 0.5f), h * 0.04f, col);
}

// A village green at dusk with the crowd behind; the strength test: a fighter with his arm
// raised over the object on its pedestal; the shell game: three shells on a table.
canvas minigame_scene(bool strength, u32 n) {
    // Painted from back to front, each step covering the one before: sky, wall, crowd, ground,
    // fires, then the game itself. The values from unit depend on n alone, so a section gets the
    // same scene each time.
    canvas c(320, 128);
    const rgb sky_top = strength ? rgb{0.22f, 0.18f, 0.35f} : rgb{0.1f, 0.08f, 0.12f};
    const rgb horizon = strength ? rgb{0.95f, 0.6f, 0.3f} : rgb{0.55f, 0.3f, 0.15f};
    c.paint([&](f32, f32 y, f32* a) {
        *a = 1.0f;
        return mix(sky_top, horizon, std::clamp(y / 80.0f, 0.0f, 1.0f));
    });
    // Barn or tavern wall, then the crowd's heads.
    c.rect(0, 50, 320, 92, strength ? rgb{0.35f, 0.18f, 0.12f} : rgb{0.25f, 0.14f, 0.08f});
    for (s32 k = 0; k < 18; ++k)
        c.disc(8.0f + 18.0f * f32(k) + 6.0f * unit(n, u32(k)), 84.0f - 6.0f * unit(n + 7, u32(k)), 7.0f,
               scale(rgb{0.3f, 0.2f, 0.15f}, 0.6f + 0.4f * unit(n + 3, u32(k))));
    c.rect(0, 92, 320, 128, strength ? rgb{0.3f, 0.42f, 0.16f} : rgb{0.2f, 0.12f, 0.07f});
    // Fire baskets at the sides.
    for (f32 x : {20.0f, 300.0f}) {
        c.rect(x - 2, 70, x + 2, 100, {0.2f, 0.15f, 0.1f});
        c.disc(x, 66, 7, {1.0f, 0.6f, 0.15f});
        c.disc(x, 64, 4, {1.0f, 0.9f, 0.5f});
    }
    // The indices 40 to 42 lie beyond the crowd's 0 to 17, so the figure's place and arm and the
    // bar's level do not repeat a value used for a head.
    const f32 mid = 110.0f + 100.0f * unit(n, 40);
    if (strength) {
        c.rect(mid + 16, 82, mid + 34, 118, {0.45f, 0.42f, 0.4f}); // the pedestal
        c.rect(mid + 12, 76, mid + 38, 82, {0.6f, 0.45f, 0.25f});  // the object on it
        figure(c, mid - 8, 120, 58, {0.08f, 0.06f, 0.06f}, 0.25f + 0.2f * unit(n, 41));
        // The might bar at the side, glowing.
        c.rect(10, 20, 22, 110, {0.1f, 0.06f, 0.04f});
        // A value of 0 from unit puts the bar's top at row 70 and a value of 1 at row 30, so it
        // looks at least half full.
        c.rect(12, 110 - 80.0f * (0.5f + 0.5f * unit(n, 42)), 20, 108, {1.0f, 0.55f, 0.1f});
    } else {
        c.rect(mid - 50, 96, mid + 50, 102, {0.45f, 0.28f, 0.15f}); // the table
        c.rect(mid - 44, 102, mid - 38, 122, {0.3f, 0.18f, 0.1f});
        c.rect(mid + 38, 102, mid + 44, 122, {0.3f, 0.18f, 0.1f});
        for (s32 k = 0; k < 3; ++k)
            c.trapezoid(mid - 30 + 30.0f * f32(k), 82, 5, 96, 12, {0.75f, 0.7f, 0.6f});
        figure(c, mid, 96, 44, {0.08f, 0.06f, 0.06f}, 0.05f);
    }
    c.paint([&](f32 x, f32 y, f32* a) { // vignette
        // Distance from the centre, scaled so that the picture's edges are at 1. Nothing darkens
        // while the squared distance is under 0.55; at the corners it is 2, which gives 0.725 and
        // is held to 0.6.
        const f32 dx = (x - 160.0f) / 160.0f, dy = (y - 64.0f) / 64.0f;
        *a = std::clamp((dx * dx + dy * dy - 0.55f) * 0.5f, 0.0f, 0.6f);
        return rgb{0, 0, 0};
    });
    // Drawn after the vignette so that the title keeps its full brightness.
    if (const font_sheet* f = big_font())
        c.title(*f, strength ? "STRENGTH TEST" : "SHELL GAME", 160, 6, 0.5f, {1.0f, 0.85f, 0.45f});
    return c;
}

} // namespace

bytes minigame_loading_section(const manifest_member& m) {
    // Tests for the prefix at the start of the name; any other name gets the shell game.
    const bool strength = m.name.rfind("loading_hgv_", 0) == 0;
    const u32 n = m.recipe.section_id;
    // The scene draws from series n, n + 3 and n + 7. With seeds 5 apart these never coincide
    // between neighbouring sections, so their crowds differ.
    canvas scene = minigame_scene(strength, n * 5u + 3u);
    // The name without its extension; a name without a dot is used whole.
    const std::string base = m.name.substr(0, m.name.rfind('.'));
    std::vector<section_entry> e;
    // The 320 by 128 scene is cut at x 256 into 256 and 64 columns, and both parts are doubled to
    // 512 by 256 and 128 by 256. The left part must stay the first entry.
    e.push_back(texture_entry(scene.crop(0, 256).texture(base + "_left", 512, 256)));
    e.push_back(texture_entry(scene.crop(256, 64).texture(base + "_right", 128, 256)));
    return write_section(m.recipe.section_id, e);
}

// Changes only the one section, and only when its own rows are all present; otherwise the list is
// left as it was. It must run once per list, since a second run would move the texture numbers
// again and append the flame twice.
void place_hagvorn_art(u32 section_id, std::vector<section_entry>* e) {
    if (section_id != kSection || e->size() < kOwnRowsEnd) return;
    // Each object's height by level, measured from its top at y 0 down to its base.
    static const f32 kDrops[8] = {0.08f, 0.19f, 0.08f, 0.24f, 0.16f, 0.11f, 0.15f, 0.25f};
    // The rows do not follow the levels: levels 0 to 3 go to 0x0C, 0x09, 0x0A and 0x0B, and levels
    // 4 to 7 to 0x05 to 0x08.
    static const u32 kModelRows[8] = {0x0C, 0x09, 0x0A, 0x0B, 0x05, 0x06, 0x07, 0x08};
    for (u32 level = 0; level < 8; ++level)
        put_row(e, kModelRows[level], stream_model_entry(breakable_object(level, kDrops[level]), 0, -1));
    put_picture(e, 0x0D, bar_back());
    put_picture(e, 0x0E, bar_fill());
    put_picture(e, 0x0F, threshold_arrow());
    put_picture(e, 0x10, intro_sign());
    put_picture(e, 0x11, lettered("hgv_success", 256, 64, "SUCCESS!", {0.1f, 0.35f, 0.1f}, {1.0f, 0.9f, 0.3f}, false));
    put_picture(e, 0x12, lettered("hgv_failure", 256, 64, "FAILED", {0.35f, 0.05f, 0.05f}, {0.95f, 0.3f, 0.2f}, false));
    put_picture(e, 0x16, item_bar_half(false));
    put_picture(e, 0x17, item_bar_half(true));
    for (u32 level = 0; level < 8; ++level)
        put_picture(e, 0x18 + level,
                    lettered("hgv_label_" + std::to_string(level), u32(kLabelWidths[level]) & ~3u, 32,
                             kStrengthObjectNames[level], {0.3f, 0.15f, 0.07f}, {1.0f, 0.92f, 0.7f}, false));
    put_picture(e, 0x22, coin_texture(1, 32, "hgv_coin_onyx"));
    put_picture(e, 0x25, coin_texture(0, 32, "hgv_coin_platinum"));
    // The effect sheets in these rows come before the arena's textures, whose numbers in the
    // arena's model entries count from the first one.
    u32 shift = 0;
    // Counted only after the rows above are written, because replacing a row can change its type
    // and with it the count.
    for (u32 row = 0; row < kOwnRowsEnd; ++row)
        if (sec_entry_type((*e)[row].type_word) == SEC_TYPE_TEXTURE3) ++shift;
    for (u32 row = 0; row < kOwnRowsEnd; ++row) {
        section_entry& s = (*e)[row];
        if (sec_entry_type(s.type_word) != SEC_TYPE_STREAM_MODEL || s.data.size() < 8) continue;
        const s32 first = s32(be32(s.data, 0)), last = s32(be32(s.data, 4));
        // A model without a valid range, such as 0 to -1, has no numbers to move. Otherwise both
        // ends move alike: with a shift of 2, a range of 0 to 4 becomes 2 to 6.
        if (first < 0 || last < first) continue;
        set_be32(&s.data, 0, u32(first) + shift);
        set_be32(&s.data, 4, u32(last) + shift);
    }
    // The flame's frames go after every other texture; its block counts from the first one.
    u32 base = 0;
    while (base < e->size() && sec_entry_type((*e)[base].type_word) != SEC_TYPE_TEXTURE3) ++base;
    const u32 frames = 8;
    // Taken before the frames are appended, so it is the number of the first one. With the first
    // texture at row 0x20 and 0x40 rows in the list it is 0x20. Every row from base on counts,
    // whatever its type.
    const u32 first_frame = u32(e->size()) - base;
    for (u32 k = 0; k < frames; ++k) e->push_back(texture_entry(flame_frame(k, frames)));
    // Row 0 is written last because the search for base above still reads the type it had before.
    put_row(e, 0x00, anim_texture_entry(frames, first_frame, false));
}

} // namespace content
