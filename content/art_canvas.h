/*
 * Draws 2D pictures in memory and hands them over as textures. A canvas starts fully transparent;
 * each shape works out a coverage per pixel and passes it to one blending step, which clips to the
 * picture and lays the colour over what is there, so later calls cover earlier ones. Text goes the
 * same way, with its coverage read from the alpha of a font sheet. The noise helpers keep no
 * state: the same seed and position give the same value.
 */
#pragma once
// A painter for the built-in disc's 2D pictures: an RGBA canvas with straight-alpha shapes and
// text from the generated font sheets, and small noise helpers.
#include "content/font_sheets.h"
#include "content/section_writer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content::art2d {

// Channels are fractions from 0 to 1, not the bytes of content::rgb.
struct rgb {
    f32 r, g, b;
};

// t is not clamped here, so values outside 0 to 1 run past the two colours; blend clamps what it
// stores.
inline rgb mix(rgb a, rgb b, f32 t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline rgb scale(rgb a, f32 k) {
    return {a.r * k, a.g * k, a.b * k};
}

// An RGBA picture, rows top first, drawn with straight alpha.
class canvas {
  public:
    canvas(u32 w, u32 h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0) {}
    u32 width() const { return w_; }
    u32 height() const { return h_; }

    // The "over" operation for straight alpha, and the one place where shapes meet the edge of the
    // picture.
    void blend(s32 x, s32 y, rgb c, f32 a) {
        // Shapes rely on this test: they loop over their whole bounding box, even where it leaves
        // the canvas.
        if (x < 0 || y < 0 || x >= s32(w_) || y >= s32(h_) || a <= 0.0f) return;
        a = std::min(a, 1.0f);
        u8* p = &px_[(size_t(y) * w_ + size_t(x)) * 4];
        const f32 da = p[3] / 255.0f;
        // Half cover over half cover gives 0.5 + 0.5 * 0.5 = 0.75.
        const f32 oa = a + da * (1.0f - a);
        auto ch = [&](u8& d, f32 s) {
            // Both colours are weighted by their alpha and divided by the total, as stored colour
            // is not premultiplied. Over an empty pixel this gives c itself, so soft edges don't
            // darken.
            const f32 v = oa > 0 ? (s * a + d / 255.0f * da * (1.0f - a)) / oa : 0.0f;
            d = u8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        };
        ch(p[0], c.r);
        ch(p[1], c.g);
        ch(p[2], c.b);
        p[3] = u8(std::clamp(oa, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    // Per pixel, colour and coverage from fn(x, y) (coverage 0 leaves it).
    template <class F> void paint(F fn) {
        for (u32 y = 0; y < h_; ++y)
            for (u32 x = 0; x < w_; ++x) {
                f32 a = 0.0f;
                // fn gets the pixel's centre and must set the coverage; left at 0, the pixel stays
                // as it is.
                const rgb c = fn(f32(x) + 0.5f, f32(y) + 0.5f, &a);
                blend(s32(x), s32(y), c, a);
            }
    }
    void disc(f32 cx, f32 cy, f32 r, rgb c, f32 a = 1.0f) {
        for (s32 y = s32(cy - r - 1); y <= s32(cy + r + 1); ++y)
            for (s32 x = s32(cx - r - 1); x <= s32(cx + r + 1); ++x) {
                const f32 d = std::hypot(f32(x) + 0.5f - cx, f32(y) + 0.5f - cy);
                // The edge fades over one pixel: with r = 4, a distance of 3.5 gives 1, 4 gives
                // 0.5 and 4.5 gives 0.
                blend(x, y, c, a * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
            }
    }
    // A capsule from (x0, y0) to (x1, y1) of radius r.
    void limb(f32 x0, f32 y0, f32 x1, f32 y1, f32 r, rgb c) {
        // The lower bound avoids a division by zero when both ends coincide; the capsule is then a
        // disc.
        const f32 dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (s32 y = s32(std::min(y0, y1) - r - 1); y <= s32(std::max(y0, y1) + r + 1); ++y)
            for (s32 x = s32(std::min(x0, x1) - r - 1); x <= s32(std::max(x0, x1) + r + 1); ++x) {
                const f32 px = f32(x) + 0.5f, py = f32(y) + 0.5f;
                // The nearest point along the segment, held between its ends, which is what rounds
                // the caps.
                const f32 t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
                const f32 d = std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
                blend(x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
            }
    }
    void rect(f32 x0, f32 y0, f32 x1, f32 y1, rgb c, f32 a = 1.0f) {
        // Whole pixels without soft edges: from 2.3 to 5.2 fills pixels 2 to 5.
        for (s32 y = s32(y0); y < s32(std::ceil(y1)); ++y)
            for (s32 x = s32(x0); x < s32(std::ceil(x1)); ++x) blend(x, y, c, a);
    }
    // A trapezoid between rows y0 (half width w0) and y1 (half width w1) about cx.
    void trapezoid(f32 cx, f32 y0, f32 w0, f32 y1, f32 w1, rgb c) {
        for (s32 y = s32(y0); y < s32(y1); ++y) {
            // Taken at the row's centre; the lower bound keeps a shape of no height from dividing
            // by zero.
            const f32 t = (f32(y) + 0.5f - y0) / std::max(y1 - y0, 1.0f);
            const f32 hw = w0 + (w1 - w0) * t;
            for (s32 x = s32(cx - hw - 1); x <= s32(cx + hw + 1); ++x)
                blend(x, y, c, std::clamp(hw - std::fabs(f32(x) + 0.5f - cx) + 0.5f, 0.0f, 1.0f));
        }
    }
    // Text in a font sheet, scaled by k, its cell's top-left at (x, y).
    void text(const font_sheet& f, const std::string& s, f32 x, f32 y, f32 k, rgb c, f32 a = 1.0f) {
        f32 pen = x;
        // Unsigned, so bytes above 127 don't turn negative and get skipped as control characters.
        for (unsigned char ch : s) {
            if (ch < 32) continue;
            const font_glyph& g = f.glyphs[ch - 32];
            if (!g.width) continue;
            // Each row of cells takes one texel more than the line height, and that first texel is
            // skipped: at height 16, row 2 starts at 35.
            const u32 cell_y = g.row * (f.line_height + 1) + 1;
            const s32 w = s32(std::ceil(g.width * k)), h = s32(std::ceil(f.line_height * k));
            for (s32 yy = 0; yy < h; ++yy)
                for (s32 xx = 0; xx < w; ++xx) {
                    // Maps the drawn pixel back to its nearest texel, held to the glyph's last
                    // column so rounding can't pick up its neighbour.
                    const u32 sx = std::min<u32>(g.x + u32(f32(xx) / k), g.x + g.width - 1);
                    const u32 sy = std::min<u32>(cell_y + u32(f32(yy) / k), f.height - 1);
                    const f32 cov = f.rgba[(size_t(sy) * f.width + sx) * 4 + 3] / 255.0f;
                    blend(s32(pen) + xx, s32(y) + yy, c, cov * a);
                }
            // The pen keeps its fraction and is cut to a pixel only when drawing, so rounding
            // doesn't add up along the line.
            pen += g.width * k;
        }
    }
    // Must add up widths just as text moves its pen, or centred text goes off centre.
    static f32 text_width(const font_sheet& f, const std::string& s, f32 k) {
        f32 w = 0.0f;
        for (unsigned char ch : s)
            if (ch >= 32) w += f.glyphs[ch - 32].width * k;
        return w;
    }
    void text_centred(const font_sheet& f, const std::string& s, f32 cx, f32 y, f32 k, rgb c,
                      f32 a = 1.0f) {
        text(f, s, cx - text_width(f, s, k) / 2.0f, y, k, c, a);
    }
    // The text with a dark outline and a lighter top half: the banners' lettering.
    void title(const font_sheet& f, const std::string& s, f32 cx, f32 y, f32 k, rgb c) {
        // 24 shifted copies at 0.6 build up where they overlap: two already give 0.84.
        for (s32 dy = -2; dy <= 2; ++dy)
            for (s32 dx = -2; dx <= 2; ++dx)
                if (dx || dy) text_centred(f, s, cx + f32(dx), y + f32(dy), k, {0.08f, 0.03f, 0.02f}, 0.6f);
        text_centred(f, s, cx, y, k, c);
        // The same text at the same place on a scratch canvas serves as a mask, so the highlight
        // touches only the letters.
        canvas top(w_, h_);
        top.text_centred(f, s, cx, y, k, {1.0f, 1.0f, 0.9f});
        const f32 mid = y + f.line_height * k * 0.45f;
        for (u32 yy = 0; yy < h_ && f32(yy) < mid; ++yy)
            for (u32 xx = 0; xx < w_; ++xx) {
                const u8* p = &top.px_[(size_t(yy) * w_ + xx) * 4];
                if (p[3]) blend(s32(xx), s32(yy), {1.0f, 1.0f, 0.9f}, p[3] / 255.0f * 0.45f);
            }
    }

    texture_desc texture(const std::string& name, u32 nominal_w, u32 nominal_h) const {
        texture_desc t;
        t.name = name;
        t.width = w_;
        t.height = h_;
        t.original_width = nominal_w;
        t.original_height = nominal_h;
        // A copy, so drawing can go on without changing the texture already made.
        t.rgba = px_;
        return t;
    }
    // Clears the w x h texels from (x0, y0): nothing is drawn there.
    void cut(u32 x0, u32 y0, u32 w, u32 h) {
        // Only alpha is cleared. The colour left behind has no weight in a later blend.
        for (u32 y = y0; y < std::min(y0 + h, h_); ++y)
            for (u32 x = x0; x < std::min(x0 + w, w_); ++x) px_[(size_t(y) * w_ + x) * 4 + 3] = 0;
    }
    // The columns x0 to x0 + w as a picture of its own.
    canvas crop(u32 x0, u32 w) const {
        // Full height, and unlike cut it doesn't clamp: x0 + w must not exceed the width.
        canvas c(w, h_);
        for (u32 y = 0; y < h_; ++y)
            std::copy_n(&px_[(size_t(y) * w_ + x0) * 4], size_t(w) * 4, &c.px_[size_t(y) * w * 4]);
        return c;
    }

  private:
    u32 w_, h_;
    std::vector<u8> px_;
};

// Each step can be undone, so different inputs never collide; 0 maps to 0.
inline u32 hash(u32 x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Seed s + 1 yields the sequence of seed s moved on by 7919, so nearby seeds look unrelated over
// short runs.
inline f32 unit(u32 seed, u32 i) {
    return f32(hash(seed * 7919u + i) & 0xFFFF) / 65535.0f;
}

// Smooth 1D value noise in [0, 1].
inline f32 noise(u32 seed, f32 x) {
    // Floor keeps t in [0, 1) for negative x too.
    const s32 i = s32(std::floor(x));
    const f32 t = x - f32(i), s = t * t * (3.0f - 2.0f * t);
    return unit(seed, u32(i)) * (1.0f - s) + unit(seed, u32(i + 1)) * s;
}

// The weights add up to 1, so the result stays in [0, 1]; broad swells 40 units apart carry finer
// detail.
inline f32 ridge(u32 seed, f32 x) {
    return 0.55f * noise(seed, x / 40.0f) + 0.3f * noise(seed + 1, x / 17.0f) +
           0.15f * noise(seed + 2, x / 7.0f);
}

// Gives null when no sheet has that record, so check before passing it to text.
inline const font_sheet* sheet(const char* record) {
    for (const font_sheet& s : font_sheets())
        if (s.record == record) return &s;
    return nullptr;
}

} // namespace content::art2d
