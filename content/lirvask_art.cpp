// The shell is a prelit, untextured turned cup of dark oak with a brass band; the coin is a thin
// gold disc standing above it, the empty marker a red ring; the shadow a soft dark disc just above
// the table. The pictures are drawn texel for pixel, the sign at half its size.
#include "content/lirvask_art.h"

#include "assets/section_format.h"
#include "content/art_canvas.h"
#include "content/coin_art.h"
#include "content/model_writer.h"

#include <array>
#include <cmath>
#include <string>

namespace content {

namespace {

using namespace art2d;
using vec3 = std::array<f32, 3>;
using colour = std::array<u8, 4>;

constexpr f32 kPi = 3.14159265f;
constexpr u32 kSection = 0x10E;
constexpr u32 kOwnRowsEnd = 10; // rows 0 to 9: the arena's model, the shell, the guests, the pictures
constexpr s32 kSides = 20;

struct mesh {
    model_geometry g;
    u16 vertex(vec3 p, vec3 n, colour c) {
        g.positions.push_back(p);
        g.normals.push_back(n);
        g.uvs.push_back({0, 0});
        const f32 shade = 0.62f + 0.3f * std::max(0.0f, n[1]) + 0.18f * std::max(0.0f, n[2]) +
                          0.08f * std::max(0.0f, -n[0]);
        g.colours.push_back({u8(std::min(255.0f, c[0] * shade)), u8(std::min(255.0f, c[1] * shade)),
                             u8(std::min(255.0f, c[2] * shade)), c[3]});
        return u16(g.positions.size() - 1);
    }
    void tri(u16 a, u16 b, u16 c) { g.triangles.push_back({a, b, c, 0}); }
    // A band of the turned surface from radius r0 at height y0 to r1 at y1, facing outward.
    void band(f32 r0, f32 y0, f32 r1, f32 y1, colour c) {
        const f32 slope = (r0 - r1) / std::max(y1 - y0, 1e-4f);
        for (s32 i = 0; i < kSides; ++i) {
            const f32 a0 = 2 * kPi * f32(i) / kSides, a1 = 2 * kPi * f32(i + 1) / kSides;
            auto n = [&](f32 a) {
                const f32 l = std::sqrt(1 + slope * slope);
                return vec3{std::sin(a) / l, slope / l, std::cos(a) / l};
            };
            const u16 p = vertex({r0 * std::sin(a0), y0, r0 * std::cos(a0)}, n(a0), c);
            const u16 q = vertex({r0 * std::sin(a1), y0, r0 * std::cos(a1)}, n(a1), c);
            const u16 s = vertex({r1 * std::sin(a1), y1, r1 * std::cos(a1)}, n(a1), c);
            const u16 t = vertex({r1 * std::sin(a0), y1, r1 * std::cos(a0)}, n(a0), c);
            tri(p, q, s);
            tri(p, s, t);
        }
    }
    // A flat disc at height y facing up (or down), or standing up facing +z when upright.
    void disc(f32 r, f32 y, colour c, bool upright = false, f32 z = 0.0f) {
        const vec3 nrm = upright ? vec3{0, 0, 1} : vec3{0, 1, 0};
        const u16 centre = vertex(upright ? vec3{0, y, z} : vec3{0, y, 0}, nrm, c);
        for (s32 i = 0; i < kSides; ++i) {
            const f32 a0 = 2 * kPi * f32(i) / kSides, a1 = 2 * kPi * f32(i + 1) / kSides;
            const u16 p = upright ? vertex({r * std::cos(a0), y + r * std::sin(a0), z}, nrm, c)
                                  : vertex({r * std::sin(a0), y, r * std::cos(a0)}, nrm, c);
            const u16 q = upright ? vertex({r * std::cos(a1), y + r * std::sin(a1), z}, nrm, c)
                                  : vertex({r * std::sin(a1), y, r * std::cos(a1)}, nrm, c);
            tri(centre, p, q);
        }
    }
    // A flat ring standing up, facing +z.
    void ring(f32 r0, f32 r1, f32 y, colour c) {
        const vec3 nrm = {0, 0, 1};
        for (s32 i = 0; i < kSides; ++i) {
            const f32 a0 = 2 * kPi * f32(i) / kSides, a1 = 2 * kPi * f32(i + 1) / kSides;
            const u16 p = vertex({r0 * std::cos(a0), y + r0 * std::sin(a0), 0}, nrm, c);
            const u16 q = vertex({r0 * std::cos(a1), y + r0 * std::sin(a1), 0}, nrm, c);
            const u16 s = vertex({r1 * std::cos(a1), y + r1 * std::sin(a1), 0}, nrm, c);
            const u16 t = vertex({r1 * std::cos(a0), y + r1 * std::sin(a0), 0}, nrm, c);
            tri(p, s, q);
            tri(p, t, s);
        }
    }
};

// The lights take a material's colour: each part's own.
model_material coloured(colour c, f32 shininess = 0.0f) {
    model_material mat;
    mat.r = c[0];
    mat.g = c[1];
    mat.b = c[2];
    mat.a = c[3];
    mat.shininess = shininess;
    return mat;
}

// The cup upside down on the table: a flared mouth at the bottom, a brass band, a rounded top
// with a knob.
model_geometry cup() {
    mesh m;
    const colour oak = {58, 32, 15, 255}, dark = {38, 20, 9, 255}, brass = {140, 100, 36, 255};
    m.band(0.085f, 0.0f, 0.088f, 0.012f, dark);
    m.band(0.088f, 0.012f, 0.074f, 0.05f, oak);
    m.band(0.074f, 0.05f, 0.072f, 0.066f, brass);
    m.band(0.072f, 0.066f, 0.062f, 0.13f, oak);
    m.band(0.062f, 0.13f, 0.046f, 0.158f, oak);
    m.band(0.046f, 0.158f, 0.018f, 0.17f, dark);
    m.band(0.02f, 0.17f, 0.018f, 0.185f, brass);
    m.disc(0.018f, 0.185f, brass);
    m.g.materials.push_back(coloured({150, 92, 48, 255}, 0.15f));
    return m.g;
}

model_geometry coin_disc() {
    mesh m;
    m.disc(0.045f, 0.26f, {236, 196, 70, 255}, true, 0.001f);
    m.ring(0.036f, 0.045f, 0.26f, {255, 232, 140, 255});
    m.g.materials.push_back(coloured({236, 196, 70, 255}, 0.8f));
    return m.g;
}

model_geometry empty_marker() {
    mesh m;
    m.ring(0.03f, 0.042f, 0.26f, {200, 40, 30, 255});
    m.g.materials.push_back(coloured({200, 40, 30, 255}));
    return m.g;
}

model_geometry shadow() {
    mesh m;
    m.disc(0.1f, 0.002f, {10, 6, 4, 120});
    m.g.materials.push_back(coloured({10, 6, 4, 120}));
    return m.g;
}

model_desc shell_model() {
    model_desc d;
    d.frames.resize(5);
    for (s32 i = 1; i < 5; ++i) d.frames[i].parent = 0;
    d.geometries = {cup(), coin_disc(), empty_marker(), shadow()};
    for (u32 i = 0; i < 4; ++i) d.atomics.push_back({s32(i + 1), s32(i), 0x05, 2 + i});
    return d;
}

// ---- the pictures ----

const font_sheet* big_font() {
    return sheet("font_morviksilver44_data");
}
const font_sheet* small_font() {
    return sheet("font_wexlingray14_data");
}

texture_desc picture(const canvas& c, const std::string& name, f32 scale = 1.0f) {
    return c.texture(name, u32(f32(c.width()) * scale), u32(f32(c.height()) * scale));
}

// A painted tavern board.
void board(canvas& c, f32 x0, f32 y0, f32 x1, f32 y1) {
    c.rect(x0, y0, x1, y1, {0.22f, 0.12f, 0.06f}, 0.94f);
    c.rect(x0 + 3, y0 + 3, x1 - 3, y1 - 3, {0.46f, 0.27f, 0.12f}, 0.94f);
    for (f32 y = y0 + 12; y < y1 - 6; y += 14) c.rect(x0 + 5, y, x1 - 5, y + 1, {0.36f, 0.2f, 0.09f}, 0.6f);
}

// The title sign: the game's name and what to do.
texture_desc title_sign() {
    canvas c(240, 80);
    board(c, 2, 4, 238, 76);
    for (f32 x : {12.0f, 228.0f})
        for (f32 y : {14.0f, 66.0f}) c.disc(x, y, 3.5f, {0.9f, 0.75f, 0.35f});
    if (const font_sheet* f = big_font()) c.title(*f, "SHELL GAME", 120, 8, 0.7f, {1.0f, 0.84f, 0.35f});
    if (const font_sheet* f = small_font())
        c.text_centred(*f, "WATCH THE COIN - PICK ITS SHELL", 120, 54, 0.62f, {1, 0.96f, 0.85f});
    return picture(c, "lvk_sign", 2.0f);
}

texture_desc result(const std::string& name, const std::string& text, rgb field, rgb ink) {
    canvas c(256, 64);
    c.rect(8, 10, 248, 54, scale(field, 0.5f), 0.85f);
    c.rect(11, 13, 245, 51, field, 0.85f);
    if (const font_sheet* f = big_font()) {
        const f32 k = std::min(0.7f, 220.0f / std::max(canvas::text_width(*f, text, 1.0f), 1.0f));
        c.title(*f, text, 128, (64 - f32(f->line_height) * k) / 2, k, ink);
    }
    return picture(c, name);
}

// The HUD board, left half 256 wide with the captions and the coin's place, right half 128 wide
// holding the ends of the numbers (drawn at x 377 of the screen, 247 of the left half).
texture_desc hud_half(bool right) {
    canvas c(right ? 128 : 256, 128);
    const f32 x0 = right ? 0.0f : 108.0f, x1 = right ? 90.0f : 256.0f;
    board(c, x0, 14, x1, 126);
    if (!right) {
        if (const font_sheet* f = small_font()) {
            c.text(*f, "ROUND", x0 + 6, 24, 0.8f, {1.0f, 0.88f, 0.55f});
            c.text(*f, "PRIZE", x0 + 6, 70, 0.8f, {1.0f, 0.88f, 0.55f});
        }
        c.disc(212, 77, 30, {0.16f, 0.08f, 0.04f}, 0.8f); // the coin's inlay
    } else {
        c.disc(x1 - 8, 70, 4, {0.9f, 0.75f, 0.35f});
    }
    return picture(c, right ? "lvk_hud_right" : "lvk_hud_left");
}

void put_row(std::vector<section_entry>* e, u32 row, section_entry value) {
    while (e->size() <= row) e->push_back(raw_entry(bytes(4, 0)));
    (*e)[row] = std::move(value);
}
void put_picture(std::vector<section_entry>* e, u32 row, const texture_desc& t) {
    put_row(e, row, texture_entry(t, SEC_TYPE_TEXTURE2));
}

} // namespace

void place_lirvask_art(u32 section_id, std::vector<section_entry>* e) {
    if (section_id != kSection || e->size() < kOwnRowsEnd) return;
    put_row(e, 1, stream_model_entry(shell_model(), 0, -1));
    put_picture(e, 3, title_sign());
    put_picture(e, 4, result("lvk_won", "RIGHT SHELL!", {0.1f, 0.32f, 0.1f}, {1.0f, 0.9f, 0.3f}));
    put_picture(e, 5, result("lvk_lost", "WRONG SHELL", {0.34f, 0.06f, 0.05f}, {0.96f, 0.42f, 0.3f}));
    put_picture(e, 6, coin_texture(0, 64, "lvk_coin_platinum"));
    put_picture(e, 7, coin_texture(1, 64, "lvk_coin_onyx"));
    put_picture(e, 8, hud_half(false));
    put_picture(e, 9, hud_half(true));
}

} // namespace content
