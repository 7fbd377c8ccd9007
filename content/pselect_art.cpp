/*
 * Paints the character select screen's textures in memory and packs them, with one backdrop model,
 * into sections. pselect_art_section picks one of three builders by section id, and the builder
 * works through entry numbers or table rows and hands its list to write_section. In the screen and
 * icon sections one entry is pushed per number, placeholders included, so list position and entry
 * number stay equal. The psel_cells table ties a fighter's look to its portrait, icon and costume
 * slots, and bust() is the drawing that portraits, icons and costumes share. Shapes are painted
 * back to front into a picture, so the order of the calls decides what covers what.
 */
#include "content/pselect_art.h"

#include "content/disc_builder.h"
#include "content/fighter_looks.h"
#include "content/font_sheets.h"
#include "content/model_writer.h"
#include "content/pselect_bars_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace content {

// Row order is grid order. The icon_locked values are the even numbers 4 to 44, one per row, and
// with the unlocked icon just before each they fill entries 3 to 44 exactly. Portrait pairs fill
// 45 to 68 of 0x14B and 0 to 17 of 0x161. A changed number must keep these ranges free of gaps and
// duplicates.
const psel_cell_art psel_cells[21] = {
    {"yrvankazdel", "yrvankazdel", 0x161, 2, 16, 0x8159},
    {"tavoshnembu", "drunkenfighter", 0x161, 8, 42, 0x8154},
    {"duskelvehra", "duskelvehra", 0x14B, 57, 14, 0x8155},
    {"weskagholan", "weskagholan", 0x14B, 67, 12, 0x8153},
    {"vezhrak", "vezhrak", 0x14B, 45, 4, 0x8158},
    {"irbeth", "irbeth", 0x161, 10, 18, 0x815A},
    {"orbelth", "blind", 0x14B, 49, 8, 0x814C},
    {"gozram", "gozram", 0x14B, 55, 38, 0x815F},
    {"ulvent", "ulvent", 0x14B, 61, 24, 0x814D},
    {"volkrash", "volkrash", 0x14B, 47, 20, 0x815C},
    {"vrego", "vrego", 0x14B, 59, 26, 0x8150},
    {"zehnupavro", "zehnupavro", 0x161, 6, 30, 0x8152},
    {"vespryn", "vamp_f", 0x161, 16, 6, 0x815D},
    {"keshult", "keshult", 0x14B, 51, 36, 0x815E},
    {"tevronusk", "vostik", 0x14B, 65, 40, 0x8160},
    {"zirvela", "volkrashette", 0x161, 0, 34, 0x815B},
    {"hexmor", "hexmor", 0x161, 12, 10, 0x814F},
    {"seluvra", "seluvra", 0x14B, 53, 28, 0x8151},
    {"okthar", "okthor", 0x161, 4, 32, 0x8156},
    {"zogmar", "zogmar", 0x161, 14, 44, 0x8157},
    {"pelskor", "pelskor", 0x14B, 63, 22, 0x814E},
};

namespace {

// Colour channels run 0 to 255 while alpha runs 0 to 1.
struct colour {
    // The order r, g, b matters: put() steps through the channels by index, starting from the
    // address of r.
    f32 r, g, b, a;
};

// Takes 0xRRGGBB, so 0xFF8000 gives 255, 128, 0.
colour rgb(u32 c, f32 a = 1.0f) {
    return {f32(c >> 16 & 0xFF), f32(c >> 8 & 0xFF), f32(c & 0xFF), a};
}
// Capping at 255 keeps a brightened channel within a byte when put() stores it; alpha is left as
// it was.
colour shade(colour c, f32 k) {
    return {std::min(255.0f, c.r * k), std::min(255.0f, c.g * k), std::min(255.0f, c.b * k), c.a};
}

// An RGBA picture painted by coverage, rows top first.
struct picture {
    // Pixels start as zeros, that is transparent black, four bytes each.
    s32 w, h;
    std::vector<u8> px;
    picture(s32 w_, s32 h_) : w(w_), h(h_), px(size_t(w_) * h_ * 4, 0) {}
    void put(s32 x, s32 y, colour c, f32 cover) {
        // Clipping here lets the shapes below loop over bounds that run past the picture without
        // checks of their own.
        if (x < 0 || y < 0 || x >= w || y >= h || cover <= 0.0f) return;
        u8* p = &px[(size_t(y) * w + x) * 4];
        // Coverage above 1 is cut to 1, so deep inside a shape only the colour's own alpha limits
        // the blend.
        const f32 k = std::min(1.0f, cover) * c.a;
        // Moves each channel from its old value towards the new one by k: from 0 towards 200 with
        // k 0.5 stores 100.
        for (s32 i = 0; i < 3; ++i) p[i] = u8(p[i] + ((&c.r)[i] - p[i]) * k);
        // Alpha keeps the larger of old and new, so a translucent layer over an opaque one leaves
        // it opaque, and overlapping soft edges do not add up.
        p[3] = u8(std::max(f32(p[3]), 255.0f * k));
    }
    // An ellipse centred at (cx, cy), lit from the upper left when lit is set.
    void ellipse(f32 cx, f32 cy, f32 rx, f32 ry, colour c, bool lit = false) {
        // The bounds are one texel wider than the radii to take in the soft rim.
        for (s32 y = s32(cy - ry - 1); y <= s32(cy + ry + 1); ++y)
            for (s32 x = s32(cx - rx - 1); x <= s32(cx + rx + 1); ++x) {
                // Offsets are measured from the texel's centre and scaled by the radii, so d is 1
                // on the rim whatever the ellipse's shape.
                const f32 dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                const f32 d = std::sqrt(dx * dx + dy * dy);
                // Turns the scaled distance back into rough texels with the smaller radius. On the
                // rim edge is 0 and coverage 0.5; half a texel further out it reaches 0 for a
                // circle.
                const f32 edge = (1.0f - d) * std::min(rx, ry);
                // The lit factor is 0.975 at the centre, about 1.22 at the upper left rim and
                // about 0.73 at the lower right.
                put(x, y, lit ? shade(c, 1.15f - 0.35f * (dx + dy + 1.0f) * 0.5f) : c, edge + 0.5f);
            }
    }
    // Corners are truncated and the far edge is excluded, with no soft edge: a box from y 80 to
    // 81.5 paints row 80 alone.
    void box(f32 x0, f32 y0, f32 x1, f32 y1, colour c) {
        for (s32 y = s32(y0); y < s32(y1); ++y)
            for (s32 x = s32(x0); x < s32(x1); ++x) put(x, y, c, 1.0f);
    }
    // A trapezoid from a top edge (y0, half width a) to a bottom edge (y1, half width b).
    void trapezoid(f32 cx, f32 y0, f32 a, f32 y1, f32 b, colour c, bool lit = true) {
        // Top and bottom edges are hard; only the slanted sides are softened.
        for (s32 y = s32(y0); y < s32(y1); ++y) {
            // The lower bound of 1 avoids a division by zero for a shape with no height.
            const f32 t = (y - y0) / std::max(1.0f, y1 - y0);
            // Both half widths must be above zero, since the next step divides by the result.
            const f32 half = a + (b - a) * t;
            for (s32 x = s32(cx - half - 1); x <= s32(cx + half + 1); ++x) {
                // Runs from about -1 at the left side to 1 at the right, which shades a lit shape
                // from 1.1 down to 0.8.
                const f32 u = (x + 0.5f - cx) / half;
                // Distance to the nearer side in texels plus a half, so a texel centred on the
                // side is half covered.
                const f32 cover = (half - std::fabs(x + 0.5f - cx)) + 0.5f;
                put(x, y, lit ? shade(c, 1.1f - 0.3f * (u + 1.0f) * 0.5f) : c, cover);
            }
        }
    }
    // Copies rows y0 up to but not including y1. Nothing is checked, so y1 may not exceed the
    // height.
    std::vector<u8> rows(s32 y0, s32 y1) const {
        return {px.begin() + size_t(y0) * w * 4, px.begin() + size_t(y1) * w * 4};
    }
};

// A font number leads to a table row, and that row to a sheet. Either index out of range gives
// null, and write() then draws nothing.
const font_sheet* font_of(u32 font) {
    const std::vector<font_art>& table = font_table_art();
    const std::vector<font_sheet>& sheets = font_sheets();
    if (font >= table.size() || table[font].sheet >= sheets.size()) return nullptr;
    return &sheets[table[font].sheet];
}

// Characters are read as unsigned because the texts hold bytes above 127: 0xDC must become glyph
// 188, not a negative index. Control characters below 32 have no glyph and are skipped here and in
// write() alike, which keeps centring right.
s32 width_of(const font_sheet& f, const std::string& text) {
    s32 w = 0;
    for (unsigned char c : text)
        if (c >= 32) w += f.glyphs[c - 32].width;
    return w;
}

// The text is centred on cx and y is the top of the line.
void write(picture& p, u32 font, const std::string& text, s32 cx, s32 y, colour c) {
    const font_sheet* f = font_of(font);
    if (!f) return;
    s32 x = cx - width_of(*f, text) / 2;
    for (unsigned char ch : text) {
        if (ch < 32) continue;
        const font_glyph& g = f->glyphs[ch - 32];
        // Each glyph row in the sheet takes line_height + 1 texel rows, with the first left out:
        // for line height 20, row 2 starts at 2 * 21 + 1 = 43.
        const s32 cell_y = s32(g.row * (f->line_height + 1) + 1);
        for (u32 gy = 0; gy < f->line_height; ++gy)
            for (u32 gx = 0; gx < g.width; ++gx) {
                // The final + 3 picks the alpha byte. The sheet's own colour is ignored, so the
                // text takes the colour asked for.
                const size_t at = (size_t(cell_y + gy) * f->width + g.x + gx) * 4 + 3;
                // Glyph cells that reach past the end of the sheet are skipped rather than read.
                if (at < f->rgba.size()) p.put(x + s32(gx), y + s32(gy), c, f->rgba[at] / 255.0f);
            }
        x += g.width;
    }
}

texture_desc texture(const std::string& name, const picture& p, s32 y0, s32 y1, u32 nominal_w,
                     u32 nominal_h) {
    // width and height count the stored texels; the original_ pair is the nominal size, which may
    // be larger. A portrait's body half stores 128 x 160 for a nominal 256 x 320.
    texture_desc t;
    t.name = name;
    t.width = u32(p.w);
    t.height = u32(y1 - y0);
    t.original_width = nominal_w;
    t.original_height = nominal_h;
    t.rgba = p.rows(y0, y1);
    return t;
}

texture_desc whole(const std::string& name, const picture& p, u32 nominal_w, u32 nominal_h) {
    return texture(name, p, 0, p.h, nominal_w, nominal_h);
}

// A bust of the fighter over a dark arch, 128 x 240 texels for the 256 x 480 portrait.
picture bust(const fighter_look& l) {
    picture p(128, 240);
    for (s32 y = 0; y < p.h; ++y)
        for (s32 x = 0; x < p.w; ++x) {
            // The glow is an ellipse around (64, 110) that fades to nothing at its rim; put()
            // ignores zero coverage, so the corners stay transparent.
            const f32 dx = (x - 64.0f) / 64.0f, dy = (y - 110.0f) / 130.0f;
            const f32 glow = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            p.put(x, y, {30 + 90 * glow, 14 + 30 * glow, 40 + 40 * glow, 1.0f}, glow * 0.9f);
        }
    // From here on parts are painted from the back to the front: cloth, torso, clothing, neck,
    // back hair, head, face, top hair. Moving a block changes what hides what.
    const colour skin = rgb(l.skin), top = rgb(l.top_rgb), trim = rgb(l.trim);
    const colour hair = rgb(l.hair_rgb);
    // bulk widens the body and sh the shoulder line as well, while heights stay fixed, so every
    // look keeps the same head position for icon() to cut out.
    const f32 bulk = l.bulk, sh = l.shoulders;
    const f32 cx = 64.0f, head_y = 70.0f, head_r = 17.0f * l.head;
    // Cloth behind the shoulders.
    if (l.cloth == cloth_cape || l.cloth == cloth_robe)
        p.trapezoid(cx, 100, 30 * sh * bulk, 240, 58 * bulk, shade(rgb(l.cloth_rgb), 0.7f));
    // Torso and arms.
    p.trapezoid(cx, 96, 16 * bulk, 112, 44 * sh * bulk, skin);
    // A bare top reuses the skin colour, so torso and arms read as one surface.
    const colour body = l.top == top_bare ? skin : top;
    p.trapezoid(cx, 108, 44 * sh * bulk, 240, 36 * bulk, body);
    // An open front: a narrow strip of skin down the middle of the garment.
    if (l.top == top_vest || l.top == top_jacket) p.trapezoid(cx, 108, 8, 240, 14, skin);
    if (l.top == top_gi || l.top == top_robe || l.top == top_tunic) {
        // Two unlit stripes, 6 texels either side of the middle, form the garment's trimmed edges.
        p.trapezoid(cx - 6, 108, 2, 200, 3, trim, false);
        p.trapezoid(cx + 6, 108, 2, 200, 3, trim, false);
    }
    if (l.top == top_armour || l.top == top_suit) p.trapezoid(cx, 130, 26 * bulk, 180, 22 * bulk, shade(body, 0.8f));
    if (l.extras & LOOK_BELLY) p.ellipse(cx, 200, 34 * bulk, 30, shade(skin, 0.95f), true);
    if (l.extras & LOOK_PAULDRONS) {
        p.ellipse(cx - 42 * sh * bulk, 116, 16, 11, shade(trim, 1.1f), true);
        p.ellipse(cx + 42 * sh * bulk, 116, 16, 11, shade(trim, 1.1f), true);
    }
    if (l.cloth == cloth_sash) p.trapezoid(cx, 196, 34 * bulk, 206, 34 * bulk, rgb(l.cloth_rgb));
    // Neck and head.
    p.trapezoid(cx, head_y + 8, 8 * bulk, 104, 10 * bulk, shade(skin, 0.85f));
    // Long hair and the hood go in before the head so that the face covers their middle and only
    // the surround shows.
    if (l.hair == hair_long || l.hair == hair_ponytail)
        p.trapezoid(cx, head_y - 10, head_r, head_y + 40, head_r + 6, hair, false);
    if (l.hair == hair_hood) p.ellipse(cx, head_y - 2, head_r + 7, head_r + 9, hair, true);
    p.ellipse(cx, head_y, head_r, head_r * 1.2f, skin, true);
    // Eyes, brows, mouth.
    const colour eye = (l.extras & LOOK_MASK) ? colour{240, 60, 40, 1.0f} : colour{250, 250, 245, 1.0f};
    p.ellipse(cx - 6 * l.head, head_y - 2, 3.2f, 2.0f, eye);
    p.ellipse(cx + 6 * l.head, head_y - 2, 3.2f, 2.0f, eye);
    // A mask leaves the eyes without pupils and replaces the mouth with a plate over the lower
    // face.
    if (!(l.extras & LOOK_MASK)) {
        p.ellipse(cx - 6 * l.head, head_y - 2, 1.4f, 1.6f, {30, 20, 20, 1.0f});
        p.ellipse(cx + 6 * l.head, head_y - 2, 1.4f, 1.6f, {30, 20, 20, 1.0f});
        p.box(cx - 4, head_y + 10, cx + 4, head_y + 11.5f, shade(skin, 0.55f));
    } else {
        p.trapezoid(cx, head_y + 3, head_r - 2, head_y + 16, head_r - 4, shade(trim, 0.6f), false);
    }
    // The inner ends of the brows stay 2 texels from the middle; only the outer ends move with
    // head size.
    p.box(cx - 10 * l.head, head_y - 7, cx - 2, head_y - 5.5f, shade(hair, 0.8f));
    p.box(cx + 2, head_y - 7, cx + 10 * l.head, head_y - 5.5f, shade(hair, 0.8f));
    if (l.extras & LOOK_BEARD) p.ellipse(cx, head_y + 14, head_r * 0.8f, 9, hair, true);
    // Hair on top.
    switch (l.hair) {
    case hair_bald:
        break;
    case hair_mohawk:
        p.trapezoid(cx, head_y - head_r * 1.2f - 12, 3, head_y - 6, 5, hair, false);
        break;
    case hair_spikes:
        // Five wedges 7 texels apart, at x 50 to 78, each widening from half width 1 to 5 on the
        // way down.
        for (s32 i = -2; i <= 2; ++i)
            p.trapezoid(cx + i * 7, head_y - head_r * 1.2f - 10, 1, head_y - 10, 5, hair, false);
        break;
    case hair_helmet:
        p.ellipse(cx, head_y - 8, head_r + 3, head_r * 0.9f, shade(hair, 1.1f), true);
        p.box(cx - head_r - 3, head_y - 9, cx + head_r + 3, head_y - 6, shade(trim, 1.0f));
        break;
    case hair_topknot:
        // Adds the knot above the crown, then falls through for the ordinary cap of hair.
        p.ellipse(cx, head_y - head_r * 1.2f - 4, 5, 5, hair, true);
        [[fallthrough]];
    default:
        p.ellipse(cx, head_y - 10, head_r + 1, head_r * 0.7f, hair, true);
        p.box(cx - head_r, head_y - 10, cx + head_r, head_y - 8, skin);
        break;
    }
    if (l.extras & LOOK_HORNS) {
        p.trapezoid(cx - head_r - 2, head_y - head_r - 14, 1, head_y - 8, 4, {230, 220, 190, 1.0f}, false);
        p.trapezoid(cx + head_r + 2, head_y - head_r - 14, 1, head_y - 8, 4, {230, 220, 190, 1.0f}, false);
    }
    return p;
}

// A cell icon: the bust's head and shoulders in a frame, greyed and barred when locked.
picture icon(const fighter_look& l, bool locked) {
    const picture b = bust(l);
    picture p(48, 44);
    for (s32 y = 0; y < p.h; ++y)
        for (s32 x = 0; x < p.w; ++x) {
            // Samples every 1.5th texel of a 72 x 66 window that starts at (28, 34). The last icon
            // texel (47, 43) reads (98, 98), well inside the bust.
            const s32 sx = 28 + x * 72 / 48, sy = 34 + y * 66 / 44;
            const u8* s = &b.px[(size_t(sy) * b.w + sx) * 4];
            colour c{f32(s[0]), f32(s[1]), f32(s[2]), 1.0f};
            if (locked) {
                // The mean of the channels at 45 percent, with a little blue added: 200, 100, 60
                // has mean 120 and becomes 54, 54, 62.
                const f32 g = (c.r + c.g + c.b) / 3.0f * 0.45f;
                c = {g, g, g + 8, 1.0f};
            }
            // An opaque dark base goes down first, so the icon has no holes where the bust is
            // transparent.
            p.put(x, y, {12, 8, 20, 1.0f}, 1.0f);
            p.put(x, y, c, s[3] / 255.0f);
        }
    const colour edge = locked ? colour{90, 90, 100, 1.0f} : colour{226, 170, 60, 1.0f};
    p.box(0, 0, 48, 2, edge), p.box(0, 42, 48, 44, edge), p.box(0, 0, 2, 44, edge), p.box(46, 0, 48, 44, edge);
    if (locked) {
        // The padlock: a body, then a shackle made from a disc whose middle is painted over in the
        // base colour, then the keyhole.
        p.ellipse(24, 26, 8, 7, {150, 150, 160, 1.0f}, true);
        p.ellipse(24, 18, 6, 6, {150, 150, 160, 1.0f});
        p.ellipse(24, 18, 3.5f, 3.5f, {12, 8, 20, 1.0f});
        p.ellipse(24, 26, 1.6f, 2.4f, {30, 30, 40, 1.0f});
    }
    return p;
}

picture selection_box(colour c) {
    picture p(60, 56);
    // Four nested one-texel rings, darkening inwards by factors 1, 0.85, 0.7 and 0.55. The middle
    // is left transparent so that the cell shows through.
    for (s32 t = 0; t < 4; ++t) {
        const colour k = shade(c, 1.0f - 0.15f * t);
        p.box(t, t, 60 - t, t + 1, k), p.box(t, 55 - t, 60 - t, 56 - t, k);
        p.box(t, t, t + 1, 56 - t, k), p.box(59 - t, t, 60 - t, 56 - t, k);
    }
    return p;
}

// A flame strip segment: tongues of fire rising from the bottom edge.
picture flames() {
    picture p(128, 64);
    for (s32 x = 0; x < p.w; ++x) {
        // Three sine waves of different lengths give uneven tongues. The height peaks at 26 + 14 +
        // 9 + 5 = 54, below the picture's 64 rows, so no tip is cut off.
        const f32 h = 26 + 14 * std::sin(x * 0.19f) + 9 * std::sin(x * 0.47f + 1.3f) +
                      5 * std::sin(x * 1.1f + 0.4f);
        for (s32 y = 0; y < p.h; ++y) {
            const f32 up = f32(p.h - y); // height above the bottom edge
            if (up > h + 2) continue;
            // 0 at the bottom and 1 at the tip: the colour goes from yellow to red while opacity
            // falls to 45 percent.
            const f32 t = up / h;
            const colour c{255, 220 - 170 * t, 60 - 60 * t, 1.0f};
            p.put(x, y, c, std::min(1.0f, (h + 1 - up) * 0.5f) * (1.0f - 0.55f * t));
        }
    }
    return p;
}

picture emblem() {
    picture p(132, 64);
    // The gold ellipse stays visible as a rim, 6 texels at the sides and 5 above and below, around
    // the smaller red one.
    p.ellipse(66, 32, 64, 30, {226, 170, 60, 1.0f}, true);
    p.ellipse(66, 32, 58, 25, {120, 16, 22, 1.0f}, true);
    write(p, 3, "VS", 66, 16, {255, 236, 180, 1.0f});
    return p;
}

picture join_prompt(s32 language, colour c) {
    // The strings are single-byte text, matching the glyph lookup. The German one is split after
    // \xDC because the C that follows would otherwise be read as part of the hex escape.
    static const char* const text[5] = {"PRESS START", "PULSA START", "START DR\xDC" "CKEN",
                                        "APPUYEZ SUR START", "PREMI START"};
    picture p(192, 32);
    p.trapezoid(96, 2, 92, 30, 92, {10, 6, 16, 0.65f}, false);
    // A language outside 0 to 4 falls back to the nearest end of the table.
    write(p, 1, text[std::clamp(language, 0, 4)], 96, 4, c);
    return p;
}

// The grid's frame pieces: gold rails with a glowing bead, a left and a right pair.
picture rail(bool right, bool upper) {
    picture p(64, 112);
    // The rail stands 12 texels from the outer side of its picture, so the left and right pieces
    // mirror each other.
    const f32 x = right ? 52.0f : 12.0f;
    p.box(x - 2, 0, x + 2, 112, {200, 150, 50, 1.0f});
    p.ellipse(x, upper ? 20.0f : 92.0f, 7, 7, {255, 190, 80, 1.0f}, true);
    return p;
}

picture quest_emblem() {
    picture p(128, 64);
    p.ellipse(64, 32, 60, 28, {60, 140, 80, 1.0f}, true);
    p.ellipse(64, 32, 54, 23, {20, 50, 30, 1.0f}, true);
    for (s32 i = 0; i < 5; ++i) p.ellipse(24 + i * 20.0f, 32, 5, 5, {226, 200, 90, 1.0f}, true);
    return p;
}

picture done_mark() {
    picture p(48, 44);
    // Two strokes of overlapping dots make a tick: down from (10, 22) to about (23, 34), then up
    // from (24, 35) to about (42, 13).
    for (s32 i = 0; i < 12; ++i) {
        p.ellipse(10 + i * 1.2f, 22 + i * 1.1f, 3, 3, {90, 230, 110, 1.0f});
        p.ellipse(24 + i * 1.6f, 35 - i * 2.0f, 3, 3, {90, 230, 110, 1.0f});
    }
    return p;
}

// The backdrop: a far wall of drifting smoke (part 1) and a nearer veil of embers (part 2),
// each a pair of quads on either side of the camera, textured by the section's entries 77, 78.
section_entry backdrop_model(s32 first_texture) {
    model_desc m;
    m.frames.resize(1);
    for (s32 part = 1; part <= 2; ++part) {
        model_geometry g;
        // The ember quads stand nearer, at 12 against 14, and are scaled by the same factor, so
        // both layers fill the same angle seen from the origin.
        const f32 d = part == 1 ? 14.0f : 12.0f, w = d * 1.6f, h = d * 1.2f;
        for (f32 side : {1.0f, -1.0f}) {
            // Index of this quad's first vertex, taken before the pushes: 0 for the first side and
            // 4 for the second.
            const u16 b = u16(g.positions.size());
            g.positions.push_back({-w, -h, side * d});
            g.positions.push_back({w, -h, side * d});
            g.positions.push_back({w, h, side * d});
            g.positions.push_back({-w, h, side * d});
            for (s32 i = 0; i < 4; ++i) g.normals.push_back({0, 0, -side});
            // Coordinates beyond 1 repeat the texture, three times across and twice up.
            g.uvs.insert(g.uvs.end(), {{0, 2}, {3, 2}, {3, 0}, {0, 0}});
            g.triangles.push_back({b, u16(b + 1), u16(b + 2), 0});
            g.triangles.push_back({b, u16(b + 2), u16(b + 3), 0});
            // The same two triangles with reversed winding, so the quad can be seen from either
            // side.
            g.triangles.push_back({b, u16(b + 2), u16(b + 1), 0});
            g.triangles.push_back({b, u16(b + 3), u16(b + 2), 0});
        }
        model_material mat;
        // These names must match the ones screen_section gives entries 81 and 82.
        mat.texture = part == 1 ? "psel_smoke" : "psel_embers";
        mat.word = 1;
        g.materials.push_back(mat);
        m.geometries.push_back(std::move(g));
        m.atomics.push_back({0, part - 1, 0x05, (part == 2 ? 0x80000000u : 0u) | u32(part)});
    }
    return stream_model_entry(m, first_texture, first_texture + 1);
}

picture smoke() {
    picture p(64, 64);
    for (s32 y = 0; y < 64; ++y)
        for (s32 x = 0; x < 64; ++x) {
            // One full turn over 64 texels. Each sine takes a whole multiple of it, so the picture
            // tiles without a seam when the backdrop repeats it.
            const f32 a = 6.2831853f / 64.0f;
            const f32 v = 0.5f + 0.25f * std::sin(x * a * 2 + std::sin(y * a) * 2) +
                          0.25f * std::sin(y * a * 3 + std::cos(x * a * 1) * 1.5f);
            p.put(x, y, {40 + 120 * v, 40 + 120 * v, 48 + 130 * v, 1.0f}, 1.0f);
        }
    return p;
}

picture embers() {
    picture p(64, 64);
    for (s32 i = 0; i < 40; ++i) {
        // 37 and 23 share no factor with 64, so the 40 dots look scattered yet land on distinct
        // spots, the same ones on each run.
        const f32 x = f32((i * 37 + 11) % 64), y = f32((i * 23 + 5) % 64);
        p.ellipse(x, y, 1.2f + (i % 3) * 0.5f, 1.2f + (i % 3) * 0.5f, {255, 170, 70, 0.9f});
    }
    return p;
}

texture_desc filler(const std::string& name) {
    texture_desc t;
    t.name = name;
    // Marks a placeholder, which carries no painted pixels and only keeps later entry numbers from
    // shifting.
    t.a = 0;
    return t;
}

// Matches either half of a portrait, so the caller compares with portrait_entry to tell head from
// body. Null means the entry is not a portrait.
const psel_cell_art* cell_of_portrait(u32 section, u32 entry) {
    for (const psel_cell_art& c : psel_cells)
        if (c.portrait_section == section && (entry == c.portrait_entry || entry == c.portrait_entry + 1))
            return &c;
    return nullptr;
}

// The portrait's halves: the head half (portrait_entry) 256 x 160, the body half 256 x 320.
texture_desc portrait_half(const std::string& name, const fighter_look& look, bool head) {
    // Rows 0 to 79 make the head half and 80 to 239 the body half, so the two meet without overlap
    // when shown one above the other.
    const picture b = bust(look);
    return head ? texture(name, b, 0, 80, 256, 160) : texture(name, b, 80, 240, 256, 320);
}

bytes screen_section(const manifest_member& m) {
    std::vector<section_entry> e;
    const u32 id = m.recipe.section_id;
    constexpr s32 kBackdropFirstTexture = 80; // the textures before entry 81: 0, 1, 3..80
    for (u32 entry = 0; entry <= 82; ++entry) {
        const std::string name = "psel_" + std::to_string(entry);
        texture_desc t;
        place_font(id, entry, &t);
        // Fonts come first, recognised by the pixels place_font leaves behind. Bar art is asked
        // next and claims 77 and 78 in this section.
        if (!t.rgba.empty() || pselect_bar_art(id, entry, m.recipe.language, name, &t)) {
            e.push_back(texture_entry(t));
            continue;
        }
        if (entry == 0) {
            e.push_back(texture_entry(whole("psel_emblem", emblem(), 132, 64)));
        } else if (entry == 1) {
            e.push_back(texture_entry(whole("psel_flames", flames(), 128, 64)));
        } else if (entry == 2) {
            e.push_back(backdrop_model(kBackdropFirstTexture));
        } else if (entry >= 3 && entry <= 44) {
            const psel_cell_art* c = nullptr;
            // Entry 3 finds the row whose icon_locked is 4 and draws it unlocked; entry 4 finds
            // the same row and draws it locked.
            for (const psel_cell_art& k : psel_cells)
                if (entry == k.icon_locked || entry + 1 == k.icon_locked) c = &k;
            e.push_back(texture_entry(c ? whole(name, icon(fighter_look_of(c->look), entry == c->icon_locked), 48, 44)
                                        : filler(name)));
        } else if (const psel_cell_art* c = cell_of_portrait(id, entry)) {
            e.push_back(texture_entry(portrait_half(name, fighter_look_of(c->look), entry == c->portrait_entry)));
        } else if (entry == 69 || entry == 70) {
            const colour c = entry == 69 ? colour{255, 120, 110, 1.0f} : colour{120, 170, 255, 1.0f};
            e.push_back(texture_entry(whole(name, join_prompt(m.recipe.language, c), 192, 32)));
        } else if (entry >= 71 && entry <= 74) {
            // 71 is upper left, 72 upper right, 73 lower left and 74 lower right.
            e.push_back(texture_entry(whole(name, rail(entry % 2 == 0, entry < 73), 64, 112)));
        } else if (entry == 75 || entry == 76) {
            const colour c = entry == 76 ? colour{235, 60, 50, 1.0f} : colour{60, 120, 240, 1.0f};
            e.push_back(texture_entry(whole(name, selection_box(c), 58, 54)));
        } else if (entry == 81) {
            e.push_back(texture_entry(whole("psel_smoke", smoke(), 64, 64)));
        } else if (entry == 82) {
            e.push_back(texture_entry(whole("psel_embers", embers(), 64, 64)));
        } else {
            // Entries 79 and 80 arrive here unless they were filled as fonts.
            e.push_back(texture_entry(filler(name)));
        }
    }
    return write_section(id, e);
}

bytes icons_section(const manifest_member& m) {
    std::vector<section_entry> e;
    const u32 id = m.recipe.section_id;
    for (u32 entry = 0; entry <= 81; ++entry) {
        const std::string name = "psel_icons_" + std::to_string(entry);
        texture_desc t;
        // Bar art claims 18 to 42 and 47 to 81, and portraits hold 0 to 17. That leaves 43 and 44
        // for the quest pictures and 45 and 46 as placeholders.
        if (pselect_bar_art(id, entry, m.recipe.language, name, &t))
            e.push_back(texture_entry(t));
        else if (const psel_cell_art* c = cell_of_portrait(id, entry))
            e.push_back(texture_entry(portrait_half(name, fighter_look_of(c->look), entry == c->portrait_entry)));
        else if (entry == 43)
            e.push_back(texture_entry(whole(name, quest_emblem(), 128, 64)));
        else if (entry == 44)
            e.push_back(texture_entry(whole(name, done_mark(), 48, 44)));
        else
            e.push_back(texture_entry(filler(name)));
    }
    return write_section(id, e);
}

bytes costume_section(const manifest_member& m) {
    std::vector<section_entry> e;
    for (const psel_cell_art& c : psel_cells) {
        // One row matches each costume section, giving a head and a body entry; an id found in no
        // row gives a section without entries.
        if (c.alt_section != m.recipe.section_id) continue;
        // The look key and the texture names come from different columns: the row with alt_name
        // "orbelth" looks up "alt_blind" but names its textures "psel_alt_orbelth_0" and
        // "psel_alt_orbelth_1".
        const fighter_look look = fighter_look_of(std::string("alt_") + c.look);
        e.push_back(texture_entry(portrait_half(std::string("psel_alt_") + c.alt_name + "_0", look, true)));
        e.push_back(texture_entry(portrait_half(std::string("psel_alt_") + c.alt_name + "_1", look, false)));
    }
    return write_section(m.recipe.section_id, e);
}

} // namespace

bytes pselect_art_section(const manifest_member& m) {
    switch (m.recipe.section_id) {
    case PSELART_SECTION_ID: return screen_section(m);
    case PSEL_ICONS_SECTION_ID: return icons_section(m);
    // Any other id is taken to be a costume section.
    default: return costume_section(m);
    }
}

texture_desc fighter_bust_texture(const fighter_look& look, const std::string& name) {
    // The same drawing as the portraits, in one piece and at their combined nominal size.
    return whole(name, bust(look), 256, 480);
}

} // namespace content
