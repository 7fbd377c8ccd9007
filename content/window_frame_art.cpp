// The window places its tiles so that the stretched pieces overlap the outer ones by 13 pixels
// inward: each outer tile therefore carries only a 3-pixel strip of the border on its outer side
// (the corners a 3 x 3 square at their lower left) and is clear elsewhere, and the centre is the
// panel. The border is a bevelled gold: a bright outer line, gold, and a dark bronze inner line.
// The panel darkens from a deep blue at the top to near black at the bottom and shows the scene
// through a little.
#include "content/window_frame_art.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr int TILE = 16;
constexpr int BORDER = 3;
struct rgba {
    u8 r, g, b, a;
};
// Outer line first.
constexpr rgba border_lines[BORDER] = {{250, 226, 150, 255}, {214, 170, 72, 255}, {120, 80, 30, 255}};

texture_desc blank(const char* name, int w, int h) {
    texture_desc t;
    t.name = name;
    t.width = t.original_width = u32(w);
    t.height = t.original_height = u32(h);
    t.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    return t;
}

// x from the left, y_up from the bottom row.
void put(texture_desc* t, int x, int y_up, rgba c) {
    const int row = int(t->height) - 1 - y_up;
    u8* p = &t->rgba[(size_t(row) * t->width + size_t(x)) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

// An edge tile carries its strip along its bottom (top and bottom rows) or its left (the side
// columns).
enum class side { bottom, left };

// The pieces' outer lines face outward: the tiles above the panel and at its right get their
// lines in the reverse order.
texture_desc edge_facing(const char* name, side s, bool outer_is_far) {
    texture_desc t = blank(name, TILE, TILE);
    for (int i = 0; i < TILE; ++i)
        for (int d = 0; d < BORDER; ++d) {
            const rgba c = border_lines[outer_is_far ? BORDER - 1 - d : d];
            if (s == side::bottom) put(&t, i, d, c);
            else put(&t, d, i, c);
        }
    return t;
}

// A corner: the 3 x 3 square where two border strips meet, lit like the bevel it joins.
texture_desc corner(const char* name, bool right, bool top) {
    texture_desc t = blank(name, TILE, TILE);
    for (int x = 0; x < BORDER; ++x)
        for (int y = 0; y < BORDER; ++y) {
            const int dx = right ? BORDER - 1 - x : x;
            const int dy = top ? BORDER - 1 - y : y;
            put(&t, x, y, border_lines[std::min(dx, dy)]);
        }
    return t;
}

texture_desc panel() {
    texture_desc t = blank("tw_centre", TILE, TILE);
    for (int y = 0; y < TILE; ++y) {
        const float f = float(y) / float(TILE - 1); // 0 bottom, 1 top
        const rgba c = {u8(10 + 24 * f), u8(14 + 30 * f), u8(34 + 56 * f), 228};
        for (int x = 0; x < TILE; ++x) put(&t, x, y, c);
    }
    return t;
}

// 5 x 7 letters, top row first.
constexpr const char* letter_a[7] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
constexpr const char* letter_o[7] = {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."};
constexpr const char* letter_k[7] = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};

void letter(texture_desc* t, const char* const* glyph, int x0, int top, int scale, rgba c) {
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col) {
            if (glyph[row][col] != '#') continue;
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx)
                    put(t, x0 + col * scale + sx, top - row * scale - sy, c);
        }
}

// A gold-rimmed green pill with the A button's disc at its left and "OK" beside it.
texture_desc ok_button() {
    constexpr int W = 64, H = 24;
    texture_desc t = blank("tw_ok", W, H);
    const float r = H / 2.0f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float cx = std::clamp(float(x) + 0.5f, r, W - r);
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - r);
            if (d > r) continue;
            const float f = float(y) / float(H - 1);
            rgba c = {u8(16 + 30 * f), u8(64 + 60 * f), u8(30 + 30 * f), 255};
            if (d > r - 2.0f) c = {226, 190, 96, 255};
            put(&t, x, y, c);
        }
    // The A disc.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(float(x) + 0.5f - 12.0f, float(y) + 0.5f - 12.0f);
            if (d <= 8.5f) put(&t, x, y, {60, 190, 70, 255});
            else if (d <= 9.5f) put(&t, x, y, {250, 250, 250, 255});
        }
    const rgba white = {250, 250, 250, 255};
    letter(&t, letter_a, 10, 15, 1, white);
    letter(&t, letter_o, 27, 18, 2, white);
    letter(&t, letter_k, 41, 18, 2, white);
    return t;
}

} // namespace

bool window_frame_art(u32 entry, texture_desc* out) {
    switch (entry) {
    case 74: *out = corner("tw_top_left", false, true); return true;
    case 75: *out = edge_facing("tw_top", side::bottom, true); return true;
    case 76: *out = corner("tw_top_right", true, true); return true;
    case 77: *out = edge_facing("tw_left", side::left, false); return true;
    case 78: *out = panel(); return true;
    case 79: *out = edge_facing("tw_right", side::left, true); return true;
    case 80: *out = corner("tw_bottom_left", false, false); return true;
    case 81: *out = edge_facing("tw_bottom", side::bottom, false); return true;
    case 82: *out = corner("tw_bottom_right", true, false); return true;
    case 83: *out = ok_button(); return true;
    default: return false;
    }
}

} // namespace content
