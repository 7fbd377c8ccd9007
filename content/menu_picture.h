#pragma once
// A picture the menu art is drawn on in code: straight-alpha RGBA in floats, rows top first,
// with rounded slabs, soft glows and text box-filtered from the disc's font sheets; cropped
// into halves and turned into a section texture.
#include "content/font_sheets.h"
#include "content/section_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content {

struct colour {
    f32 r, g, b;
};

// The hall's palette, shared by the mode select's and the options' art.
inline constexpr colour kBronze{0.22f, 0.13f, 0.07f};
inline constexpr colour kDarkBronze{0.09f, 0.05f, 0.03f};
inline constexpr colour kGold{1.0f, 0.80f, 0.38f};
inline constexpr colour kEmber{1.0f, 0.45f, 0.10f};

// A text in each of the five languages (Latin-1).
using names5 = const char* [5];

// Straight-alpha RGBA, rows top first.
struct picture {
    u32 w, h;
    std::vector<f32> px; // r, g, b, a

    picture(u32 w_, u32 h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 0.0f) {}

    void put(s32 x, s32 y, colour c, f32 a) {
        if (x < 0 || y < 0 || x >= s32(w) || y >= s32(h) || a <= 0.0f) return;
        f32* p = &px[(size_t(y) * w + size_t(x)) * 4];
        a = std::min(a, 1.0f);
        const f32 out = a + p[3] * (1.0f - a);
        if (out <= 0.0f) return;
        p[0] = (c.r * a + p[0] * p[3] * (1.0f - a)) / out;
        p[1] = (c.g * a + p[1] * p[3] * (1.0f - a)) / out;
        p[2] = (c.b * a + p[2] * p[3] * (1.0f - a)) / out;
        p[3] = out;
    }
    // A rounded slab from (x0, y0) to (x1, y1), shaded from top to bottom between a and b.
    void slab(f32 x0, f32 y0, f32 x1, f32 y1, f32 round, colour a, colour b, f32 alpha) {
        for (s32 y = s32(y0); y < s32(std::ceil(y1)); ++y)
            for (s32 x = s32(x0); x < s32(std::ceil(x1)); ++x) {
                const f32 px_ = f32(x) + 0.5f, py = f32(y) + 0.5f;
                const f32 dx = std::max({x0 + round - px_, px_ - (x1 - round), 0.0f});
                const f32 dy = std::max({y0 + round - py, py - (y1 - round), 0.0f});
                const f32 cover =
                    round > 0.0f ? std::clamp(round - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f) : 1.0f;
                const f32 t = std::clamp((py - y0) / std::max(y1 - y0, 1.0f), 0.0f, 1.0f);
                put(x, y, {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t},
                    cover * alpha);
            }
    }
    void glow(f32 cx, f32 cy, f32 r, colour c, f32 strength) {
        for (s32 y = s32(cy - r); y <= s32(cy + r); ++y)
            for (s32 x = s32(cx - r); x <= s32(cx + r); ++x) {
                const f32 d = std::hypot(f32(x) + 0.5f - cx, f32(y) + 0.5f - cy) / r;
                if (d < 1.0f) put(x, y, c, strength * (1.0f - d) * (1.0f - d));
            }
    }
    // Widths and heights of text drawn `height` pixels tall (the sheets are rendered larger).
    static s32 text_width(const font_sheet& f, const std::string& text, f32 height) {
        s32 n = 0;
        for (unsigned char ch : text)
            if (ch >= 32) n += f.glyphs[ch - 32].width;
        return s32(f32(n) * height / f32(f.line_height) + 0.5f);
    }
    // Text `height` pixels tall whose top-left is at (x, y), box-filtered from the sheet, with a
    // dark shadow one pixel down and right.
    void text(const font_sheet& f, const std::string& s, s32 x, s32 y, f32 height, colour c,
              f32 alpha, bool shadow) {
        const f32 k = f32(f.line_height) / height; // sheet pixels per picture pixel
        for (s32 pass = shadow ? 0 : 1; pass < 2; ++pass) {
            f32 at = f32(x + (pass == 0 ? 1 : 0));
            for (unsigned char ch : s) {
                if (ch < 32) continue;
                const font_glyph& g = f.glyphs[ch - 32];
                const u32 cell = g.row * (f.line_height + 1) + 1;
                const s32 ow = s32(std::ceil(f32(g.width) / k)), oh = s32(std::ceil(height));
                for (s32 oy = 0; oy < oh; ++oy)
                    for (s32 ox = 0; ox < ow; ++ox) {
                        const s32 x0 = s32(f32(ox) * k), x1 = std::max(s32(f32(ox + 1) * k), x0 + 1);
                        const s32 y0 = s32(f32(oy) * k), y1 = std::max(s32(f32(oy + 1) * k), y0 + 1);
                        f32 sum = 0.0f;
                        for (s32 sy = y0; sy < y1 && sy < s32(f.line_height); ++sy)
                            for (s32 sx = x0; sx < x1 && sx < s32(g.width); ++sx) {
                                const size_t i = (size_t(cell + u32(sy)) * f.width + g.x + u32(sx)) * 4 + 3;
                                if (i < f.rgba.size()) sum += f.rgba[i] / 255.0f;
                            }
                        const s32 n = (x1 - x0) * (y1 - y0);
                        const f32 cover = sum / f32(std::max(n, 1)) * alpha;
                        put(s32(at) + ox, y + oy + (pass == 0 ? 1 : 0),
                            pass == 0 ? colour{0, 0, 0} : c, cover * (pass == 0 ? 0.8f : 1.0f));
                    }
                at += f32(g.width) / k;
            }
        }
    }
    picture crop(u32 x0, u32 width) const {
        picture out(width, h);
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < width && x0 + x < w; ++x)
                for (u32 k = 0; k < 4; ++k)
                    out.px[(size_t(y) * width + x) * 4 + k] = px[(size_t(y) * w + x0 + x) * 4 + k];
        return out;
    }
    texture_desc texture(const std::string& name, u32 nominal_w, u32 nominal_h) const {
        texture_desc t;
        t.name = name;
        t.width = w;
        t.height = h;
        t.original_width = nominal_w;
        t.original_height = nominal_h;
        t.rgba.resize(px.size());
        for (size_t i = 0; i < px.size(); ++i)
            t.rgba[i] = u8(std::clamp(px[i], 0.0f, 1.0f) * 255.0f + 0.5f);
        return t;
    }
};

inline const font_sheet* font(const char* record) {
    for (const font_sheet& s : font_sheets())
        if (s.record == record) return &s;
    return nullptr;
}

} // namespace content
