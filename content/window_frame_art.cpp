// The window places its tiles so that the stretched pieces overlap the outer ones by 13 pixels
// inward: each outer tile therefore carries only a 3-pixel strip of the border on its outer side
// (the corners a 3 x 3 square at their lower left) and is clear elsewhere, and the centre is the
// panel. The border is a bevelled gold: a bright outer line, gold, and a dark bronze inner line.
// The panel darkens from a deep blue at the top to near black at the bottom and shows the scene
// through a little.
#include "content/window_frame_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

struct glyph5x7 {
    char c;
    const char* rows[7]; // top row first
};
constexpr glyph5x7 letters[] = {
    {'A', {"..#..", ".#.#.", "#...#", "#...#", "#####", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
};

void letter(texture_desc* t, char c, int x0, int top, int scale, rgba colour) {
    for (const glyph5x7& g : letters) {
        if (g.c != c) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (g.rows[row][col] != '#') continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        put(t, x0 + col * scale + sx, top - row * scale - sy, colour);
            }
    }
}

} // namespace

texture_desc prompt_button_picture(const char* name, const char* label, char button, u8 r, u8 g,
                                   u8 b) {
    const int W = 24 + int(std::strlen(label)) * 12 + 8, H = 24;
    texture_desc t = blank(name, W, H);
    const float radius = H / 2.0f;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float cx = std::clamp(float(x) + 0.5f, radius, W - radius);
            const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - radius);
            if (d > radius) continue;
            const float f = float(y) / float(H - 1);
            rgba c = {u8(14 + 26 * f), u8(20 + 32 * f), u8(40 + 50 * f), 255};
            if (d > radius - 2.0f) c = {226, 190, 96, 255};
            put(&t, x, y, c);
        }
    // The button's disc with its letter, then the label.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(float(x) + 0.5f - 12.0f, float(y) + 0.5f - 12.0f);
            if (d <= 8.5f) put(&t, x, y, {r, g, b, 255});
            else if (d <= 9.5f) put(&t, x, y, {250, 250, 250, 255});
        }
    const rgba white = {250, 250, 250, 255};
    letter(&t, button, 10, 15, 1, white);
    for (int i = 0; label[i]; ++i) letter(&t, label[i], 26 + 12 * i, 18, 2, white);
    return t;
}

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
    case 83: *out = prompt_button_picture("tw_ok", "OK", 'A', 60, 190, 70); return true;
    default: return false;
    }
}

} // namespace content
