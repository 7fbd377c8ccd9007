/*
 * Paints a numeral sheet and a logo in memory, and fills fixed entries of the quest map's section
 * with them, a monk model and a storm sky built from a text description. Both sheets are drawn on
 * a canvas, whose texels then move into a texture description. place_journey_map_art works on a
 * section that is already laid out: it pads the section, sets the fixed entries, then appends the
 * sky's textures, whose numbering depends on the section's size at that moment.
 */
#include "content/journey_map_art.h"

#include "content/arena_models.h"
#include "content/arena_props.h"
#include "content/font_sheets.h"
#include "content/model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace content {

namespace {

constexpr u32 kSkyEntry = 0;
constexpr u32 kMonkEntry = 2;
constexpr u32 kNumeralEntry = 8;
// The highest of the fixed entries: the padding in place_journey_map_art stops here, so a higher
// entry number would need that bound raised too.
constexpr u32 kLogoEntry = 10;

// The storm sky: a dark dome, eight cloud banks around the horizon that stay clear until the
// lightning colours them, and a cloud layer that drifts.
const char* const kSkyText = R"(section 0x2BD
ambient 1 1 1
texture jsky sky 46 52 78 92 100 128 128
texture jflash sky 70 76 104 52 56 80
texture jclouds sky 84 88 104 52 54 66 128
model 0
sky 17000 jsky
lift 300
panel 1 0 1 12500 0 9000 3800 jflash
panel 2 0.707 0.707 12500 0 9000 3800 jflash
panel 3 1 0 12500 0 9000 3800 jflash
panel 4 0.707 -0.707 12500 0 9000 3800 jflash
panel 5 0 -1 12500 0 9000 3800 jflash
panel 6 -0.707 -0.707 12500 0 9000 3800 jflash
panel 7 -1 0 12500 0 9000 3800 jflash
panel 8 -0.707 0.707 12500 0 9000 3800 jflash
sky 15000 jclouds 9
)";

// The sheet whose line height comes nearest to h.
const font_sheet* sheet_near(u32 h) {
    // Stays null only when there are no sheets; on a tie the earlier sheet wins, because the
    // comparison is strict.
    const font_sheet* best = nullptr;
    for (const font_sheet& s : font_sheets())
        if (!best || std::abs(s32(s.line_height) - s32(h)) < std::abs(s32(best->line_height) - s32(h)))
            best = &s;
    return best;
}

struct canvas {
    u32 w, h;
    std::vector<u8> rgba;
    // Does no bounds check, so callers test inside first, as put does.
    u8* at(s32 x, s32 y) { return &rgba[(size_t(y) * w + size_t(x)) * 4]; }
    bool inside(s32 x, s32 y) const { return x >= 0 && y >= 0 && x < s32(w) && y < s32(h); }
    // Blends colour over the texel with coverage a (0..255).
    void put(s32 x, s32 y, u8 r, u8 g, u8 b, u32 a) {
        if (!inside(x, y) || !a) return;
        u8* p = at(x, y);
        const u32 keep = 255 - a;
        p[0] = u8((p[0] * keep + r * a) / 255);
        p[1] = u8((p[1] * keep + g * a) / 255);
        p[2] = u8((p[2] * keep + b * a) / 255);
        // Coverage adds up towards 255: 128 over a texel already at 128 gives 128 + 128 * 127 /
        // 255 = 191.
        p[3] = u8(std::min<u32>(255, p[3] + a * (255 - p[3]) / 255));
    }
};

// The text's width in the sheet, in texels.
u32 text_width(const font_sheet& s, const std::string& text) {
    u32 w = 0;
    for (unsigned char c : text)
        if (c >= 32) w += s.glyphs[c - 32].width;
    return w;
}

// Draws text from the sheet with its left edge at x and its cell top at y: a dark outline, then
// the glyphs in the colour.
void draw_text(canvas* c, const font_sheet& s, const std::string& text, s32 x, s32 y, u8 r, u8 g,
               u8 b, u32 outline) {
    // The whole text is outlined before it is filled; in a single pass the outline of one letter
    // would darken the edge of the letter before it.
    for (int pass = 0; pass < 2; ++pass) {
        s32 pen = x;
        for (unsigned char ch : text) {
            if (ch < 32) continue;
            const font_glyph& fg = s.glyphs[ch - 32];
            // Glyph rows are line_height + 1 texels apart and start one texel down: with a line
            // height of 30, row 2 begins at 2 * 31 + 1 = 63.
            const s32 cy = s32(fg.row * (s.line_height + 1) + 1);
            for (u32 gy = 0; gy + 1 < s.line_height; ++gy)
                for (u32 gx = 0; gx < fg.width; ++gx) {
                    // Only the sheet's alpha is used, as coverage; the colour comes from the
                    // caller.
                    const u32 a = s.rgba[(size_t(cy + gy) * s.width + fg.x + gx) * 4 + 3];
                    if (!a) continue;
                    if (pass == 0) {
                        for (s32 dy = -s32(outline); dy <= s32(outline); ++dy)
                            for (s32 dx = -s32(outline); dx <= s32(outline); ++dx)
                                c->put(pen + s32(gx) + dx, y + s32(gy) + dy, 20, 14, 10, a);
                    } else {
                        c->put(pen + s32(gx), y + s32(gy), r, g, b, a);
                    }
                }
            pen += fg.width;
        }
    }
}

} // namespace

texture_desc journey_numeral_sheet() {
    canvas c{256, 256, std::vector<u8>(256 * 256 * 4, 0)};
    if (const font_sheet* s = sheet_near(30)) {
        for (int d = 0; d < 10; ++d) {
            // Cells are numbered by character code, and '0' is 48: digit 3 takes cell 51, which is
            // column 3 of row 6, with its corner at (96, 192).
            const u32 cell = 48 + u32(d);
            const std::string digit(1, char('0' + d));
            const s32 x = s32(cell % 8 * 32) + (32 - s32(text_width(*s, digit))) / 2;
            const s32 y = s32(cell / 8 * 32) + (32 - s32(s->line_height)) / 2;
            draw_text(&c, *s, digit, x, y, 255, 236, 170, 2);
        }
    }
    texture_desc t;
    t.name = "jny_numerals";
    t.width = t.height = t.original_width = t.original_height = 256;
    t.rgba = std::move(c.rgba);
    return t;
}

texture_desc journey_logo_picture() {
    const u32 w = 128, h = 64;
    canvas c{w, h, std::vector<u8>(w * h * 4, 0)};
    // A lacquered plaque with a gold rim and two tassels.
    for (s32 y = 6; y < 56; ++y)
        for (s32 x = 4; x < 124; ++x) {
            // The rim is three texels wide on each side: rows 6 to 8 and 53 to 55, columns 4 to 6
            // and 121 to 123.
            const bool rim = y < 9 || y > 52 || x < 7 || x > 120;
            const f32 shade = 0.75f + 0.25f * std::sin(f32(y) * 0.12f);
            if (rim)
                c.put(x, y, 214, 170, 70, 255);
            else
                c.put(x, y, u8(120 * shade), u8(22 * shade), u8(18 * shade), 240);
        }
    for (s32 side : {14, 110})
        for (s32 y = 56; y < 63; ++y)
            for (s32 x = side - 2; x <= side + 2; ++x) c.put(x, y, 214, 170, 70, 230);
    if (const font_sheet* s = sheet_near(34)) {
        const std::string word = "QUEST";
        const s32 x = (s32(w) - s32(text_width(*s, word))) / 2;
        const s32 y = (s32(h) - s32(s->line_height)) / 2;
        draw_text(&c, *s, word, x, y, 250, 214, 110, 1);
    }
    texture_desc t;
    t.name = "jny_logo";
    t.width = t.original_width = w;
    t.height = t.original_height = h;
    t.rgba = std::move(c.rgba);
    return t;
}

void place_journey_map_art(u32 section_id, std::vector<section_entry>* e) {
    if (section_id != JOURNEY_MAP_SECTION) return;
    // Found before the padding below; with no texture in the section it equals the section's size
    // on entry.
    u32 first_texture = 0;
    while (first_texture < e->size() && !(*e)[first_texture].is_texture) ++first_texture;
    while (e->size() <= kLogoEntry) e->push_back(raw_entry(bytes(4, 0)));
    (*e)[kNumeralEntry] = texture_entry(journey_numeral_sheet());
    (*e)[kLogoEntry] = texture_entry(journey_logo_picture());
    (*e)[kMonkEntry] = stream_model_entry(journey_monk_model(), 0, -1);
    // The sky's textures go after the section's last entry.
    arena_art sky;
    std::string error;
    // Counted from the first texture entry, not from entry 0: 40 entries with the first texture at
    // 12 give 28. It has to be taken after the padding and before the sky's textures are appended.
    const s32 sky_first = s32(e->size()) - s32(first_texture);
    if (!build_arena_art_from_text(kSkyText, "journey", sky_first, &sky, &error)) {
        // The numerals, the logo and the monk are already in place by now; only the sky's model
        // and textures are left out.
        std::fprintf(stderr, "quest sky: %s\n", error.c_str());
        return;
    }
    for (auto& [entry, model] : sky.entries)
        if (entry == kSkyEntry) (*e)[kSkyEntry] = std::move(model);
    // Appended in the order of the list, since the sky was built with its textures starting at
    // sky_first.
    for (const texture_desc& t : sky.textures) e->push_back(texture_entry(t));
}

} // namespace content
