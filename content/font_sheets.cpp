// The font records, the DejaVu faces they are drawn from and their layout in the sheets:
// - each sheet is 256 texels wide; cell row r starts at texel row r * (h + 1) + 1, x at 1, one
//   texel between glyphs; the last texel row of each cell stays empty (the drawing samples the
//   cell's first h - 1 rows);
// - the face size is the largest whose ascent and descent fit h - 1 rows, the baseline at the
//   ascent; a glyph's width is its rounded advance (at least its ink), its ink clipped to it;
// - codes 32..126 and 160..255 have glyphs (Latin-1), 127..159 none; the bar number font has
//   the ten digits only;
// - font 0 keeps the three glyphs the game's tables fix: "A" {row 0, width 15, x 1}, "0"
//   {row 1, width 15, x 169} and the space {row 2, width 6, x 76}; the others are placed first-fit
//   around them in code order;
// - fonts 0 and 8 (the message window's title and body fonts) draw "+", "=" and "{" as the A, B
//   and X button pictures: a disc of the cell's height in the button's colour with its letter in
//   white, one texel of room on each side; font 8 (the quest's) also draws "}" as the Y disc,
//   "<", "|" and "[" as the Z, R and L pills and "&" and "@" as the toward and away arrows;
// - font 9 (the move list's buttons) draws the move-list glyph key's characters as pictures:
//   "A", "B", "X", "Y" the face buttons, "l", "r", "R" the L, Z and R buttons, "/" and
//   ":" toward and away, "u" and "d" up and down, "." the stick at rest, and "n", "s", "w", "e"
//   the screen's gold scroll arrows.
#include "content/font_sheets.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <utility>

namespace content {

namespace {

constexpr const char* kFaceDir = "/usr/share/fonts/truetype/dejavu/";
constexpr u32 kSheetWidth = 256;

struct record_face {
    const char* record;
    const char* face;
    u32 h;
    bool digits_only;
    bool buttons = false;
    bool move_glyphs = false;
    bool quest_glyphs = false;
};

struct button_picture {
    u32 code;
    char letter;
    u8 r, g, b;
};

const button_picture kButtons[3] = {
    {'+', 'A', 46, 172, 84},
    {'=', 'B', 206, 52, 52},
    {'{', 'X', 64, 112, 214},
};

// The move list's glyph pictures.
enum class glyph_shape { disc, pill, arrow, dot };
struct move_glyph {
    u32 code;
    glyph_shape shape;
    const char* label; // discs and pills
    u8 r, g, b;
    s32 dx, dy;        // arrows: the direction, y down
};
const move_glyph kMoveGlyphs[] = {
    {'A', glyph_shape::disc, "A", 46, 172, 84, 0, 0},
    {'B', glyph_shape::disc, "B", 206, 52, 52, 0, 0},
    {'X', glyph_shape::disc, "X", 64, 112, 214, 0, 0},
    {'Y', glyph_shape::disc, "Y", 222, 186, 40, 0, 0},
    {'l', glyph_shape::pill, "L", 120, 120, 132, 0, 0},
    {'r', glyph_shape::pill, "Z", 112, 84, 160, 0, 0},
    {'R', glyph_shape::pill, "R", 120, 120, 132, 0, 0},
    {'/', glyph_shape::arrow, nullptr, 245, 245, 245, 1, 0},
    {':', glyph_shape::arrow, nullptr, 245, 245, 245, -1, 0},
    {'u', glyph_shape::arrow, nullptr, 245, 245, 245, 0, -1},
    {'d', glyph_shape::arrow, nullptr, 245, 245, 245, 0, 1},
    {'.', glyph_shape::dot, nullptr, 245, 245, 245, 0, 0},
    {'n', glyph_shape::arrow, nullptr, 240, 190, 80, 0, -1},
    {'s', glyph_shape::arrow, nullptr, 240, 190, 80, 0, 1},
    {'w', glyph_shape::arrow, nullptr, 240, 190, 80, -1, 0},
    {'e', glyph_shape::arrow, nullptr, 240, 190, 80, 1, 0},
};
// The quest texts' other button glyphs (font 8, beside its A, B and X discs), drawn as the move
// list's: "}" Y, "<" Z, "|" R, "[" L, "&" toward and "@" away.
const std::pair<u32, u32> kQuestGlyphs[] = {{'}', 'Y'}, {'<', 'r'}, {'|', 'R'},
                                            {'[', 'l'}, {'&', '/'}, {'@', ':'}};

const record_face kRecords[14] = {
    {"font_wexlingray14_data", "DejaVuSans-Bold.ttf", 20, false, true},
    {"font_wexlingray24_data", "DejaVuSans-Bold.ttf", 30, false},
    {"font_morviksilver20_data", "DejaVuSerif-Bold.ttf", 26, false},
    {"font_morviksilver24_data", "DejaVuSerif-Bold.ttf", 30, false},
    {"font_morviksilver30_data", "DejaVuSerif-Bold.ttf", 35, false},
    {"font_morviksilver44_data", "DejaVuSerif-Bold.ttf", 37, false},
    {"bar_numberfont_data", "DejaVuSans-Bold.ttf", 31, true},
    {"bar_plyrnamefont_data", "DejaVuSans-Bold.ttf", 15, false},
    {"font_journey", "DejaVuSerif.ttf", 24, false, true, false, true},
    {"font_movelist", "DejaVuSans.ttf", 29, false, false, true},
    {"font_tempus22", "DejaVuSerif.ttf", 31, false},
    {"font_wexlingray20", "DejaVuSans-Bold.ttf", 26, false},
    {"font_tempus22gallery", "DejaVuSerif.ttf", 31, false},
    {"font_myriad16", "DejaVuSans.ttf", 18, false},
};

bool has_glyph(u32 code, bool digits_only) {
    if (digits_only) return code >= '0' && code <= '9';
    return (code >= 32 && code <= 126) || code >= 160;
}

struct pin {
    u32 code, row, width, x;
};

struct ink {
    s32 left = 0, top = 0;
    u32 w = 0, h = 0;
    std::vector<u8> coverage;
    u32 advance = 0;
};

// Free texel runs of each cell row, first-fit.
class packer {
  public:
    explicit packer(u32 width) : width_(width) {}
    void reserve(u32 row, u32 x, u32 w) {
        grow(row);
        rows_[row].push_back({x, x + w + 1});
    }
    // The first place of w texels (and the gap after it) in any row.
    std::pair<u32, u32> place(u32 w) {
        for (u32 row = 0;; ++row) {
            grow(row);
            auto& used = rows_[row];
            std::sort(used.begin(), used.end());
            u32 x = 1;
            for (const auto& u : used) {
                if (x + w + 1 <= u.first) break;
                x = std::max(x, u.second);
            }
            if (x + w + 1 <= width_) {
                used.push_back({x, x + w + 1});
                return {row, x};
            }
        }
    }
    u32 rows() const {
        u32 n = 0;
        for (u32 r = 0; r < rows_.size(); ++r)
            if (!rows_[r].empty()) n = r + 1;
        return n;
    }

  private:
    void grow(u32 row) {
        if (rows_.size() <= row) rows_.resize(row + 1);
    }
    u32 width_;
    std::vector<std::vector<std::pair<u32, u32>>> rows_;
};

// The character's coverage at the face's current size; empty when the face has none.
ink load_ink(FT_Face face, FT_ULong code) {
    ink g;
    if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) return g;
    const FT_GlyphSlot s = face->glyph;
    g.advance = u32((s->advance.x + 32) >> 6);
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.w = s->bitmap.width;
    g.h = s->bitmap.rows;
    g.coverage.resize(size_t(g.w) * g.h);
    for (u32 y = 0; y < g.h; ++y)
        for (u32 x = 0; x < g.w; ++x)
            g.coverage[y * g.w + x] = s->bitmap.buffer[y * s->bitmap.pitch + s32(x)];
    return g;
}

// A disc filling the cell's usable rows, in the button's colour, its letter white on top.
void draw_button(font_sheet* out, const font_glyph& fg, u32 h, const button_picture& b,
                 const ink& letter) {
    const s32 cell_y = s32(fg.row * (h + 1) + 1);
    const f32 cx = f32(fg.x) + f32(fg.width) / 2.0f;
    const f32 cy = f32(cell_y) + f32(h - 1) / 2.0f;
    const f32 radius = f32(h - 1) / 2.0f - 0.5f;
    auto texel = [&](s32 x, s32 y) { return &out->rgba[(size_t(y) * out->width + size_t(x)) * 4]; };
    for (s32 y = cell_y; y < cell_y + s32(h) - 1; ++y)
        for (s32 x = fg.x; x < s32(fg.x + fg.width); ++x) {
            const f32 dx = f32(x) + 0.5f - cx, dy = f32(y) + 0.5f - cy;
            const f32 cover = std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            u8* p = texel(x, y);
            p[0] = b.r;
            p[1] = b.g;
            p[2] = b.b;
            p[3] = u8(std::lround(cover * 255.0f));
        }
    const s32 ox = s32(std::lround(cx - f32(letter.w) / 2.0f));
    const s32 oy = s32(std::lround(cy - f32(letter.h) / 2.0f));
    for (u32 y = 0; y < letter.h; ++y)
        for (u32 x = 0; x < letter.w; ++x) {
            const s32 tx = ox + s32(x), ty = oy + s32(y);
            if (tx < s32(fg.x) || tx >= s32(fg.x + fg.width) || ty < cell_y || ty >= cell_y + s32(h) - 1)
                continue;
            u8* p = texel(tx, ty);
            const u32 c = letter.coverage[y * letter.w + x];
            for (s32 k = 0; k < 3; ++k) p[k] = u8((p[k] * (255 - c) + 255 * c) / 255);
        }
}

// A move-list glyph in its cell: a disc or a pill with its white label, an arrow or a dot.
void draw_move_glyph(font_sheet* out, const font_glyph& fg, u32 h, const move_glyph& m,
                     const std::vector<ink>& label) {
    const s32 cell_y = s32(fg.row * (h + 1) + 1);
    const f32 w = f32(fg.width), rows = f32(h - 1);
    const f32 cx = f32(fg.x) + w / 2.0f, cy = f32(cell_y) + rows / 2.0f;
    const f32 radius = rows / 2.0f - 0.5f;
    const auto inside = [&](f32 px, f32 py) {
        switch (m.shape) {
        case glyph_shape::disc: return std::hypot(px, py) <= radius;
        case glyph_shape::pill: {
            const f32 half = w / 2.0f - radius - 1.0f;
            return std::hypot(std::max(std::fabs(px) - half, 0.0f), py) <= radius * 0.8f;
        }
        case glyph_shape::dot: return std::hypot(px, py) <= radius * 0.3f;
        case glyph_shape::arrow: {
            // Along the arrow a (its tip at +radius) and across it b: a head and a shaft.
            const f32 a = px * f32(m.dx) + py * f32(m.dy);
            const f32 b = std::fabs(px * f32(m.dy) - py * f32(m.dx));
            if (a >= 0.0f && a <= radius) return b <= (radius - a) * 0.95f;
            return a < 0.0f && a >= -radius * 0.85f && b <= radius * 0.3f;
        }
        }
        return false;
    };
    for (s32 y = cell_y; y < cell_y + s32(h) - 1; ++y)
        for (s32 x = fg.x; x < s32(fg.x + fg.width); ++x) {
            s32 hits = 0; // 4 x 4 samples a texel
            for (s32 sy = 0; sy < 4; ++sy)
                for (s32 sx = 0; sx < 4; ++sx)
                    hits += inside(f32(x) + (f32(sx) + 0.5f) / 4.0f - cx,
                                   f32(y) + (f32(sy) + 0.5f) / 4.0f - cy);
            u8* p = &out->rgba[(size_t(y) * out->width + size_t(x)) * 4];
            p[0] = m.r;
            p[1] = m.g;
            p[2] = m.b;
            p[3] = u8(hits * 255 / 16);
        }
    if (!m.label) return;
    s32 label_w = 0;
    for (const ink& g : label) label_w += s32(g.advance);
    s32 pen = s32(std::lround(cx - f32(label_w) / 2.0f));
    for (const ink& g : label) {
        const s32 ox = pen + std::max(g.left, 0), oy = s32(std::lround(cy - f32(g.h) / 2.0f));
        for (u32 y = 0; y < g.h; ++y)
            for (u32 x = 0; x < g.w; ++x) {
                const s32 tx = ox + s32(x), ty = oy + s32(y);
                if (tx < s32(fg.x) || tx >= s32(fg.x + fg.width) || ty < cell_y ||
                    ty >= cell_y + s32(h) - 1)
                    continue;
                u8* p = &out->rgba[(size_t(ty) * out->width + size_t(tx)) * 4];
                const u32 c = g.coverage[y * g.w + x];
                for (s32 k = 0; k < 3; ++k) p[k] = u8((p[k] * (255 - c) + 255 * c) / 255);
            }
        pen += s32(g.advance);
    }
}

bool render_sheet(FT_Library lib, const record_face& face_of, const std::vector<pin>& pins,
                  font_sheet* out, std::string* error) {
    FT_Face face = nullptr;
    const std::string path = std::string(kFaceDir) + face_of.face;
    if (FT_New_Face(lib, path.c_str(), 0, &face)) {
        *error = "cannot open the font face " + path;
        return false;
    }
    const u32 rows_usable = face_of.h - 1;
    s32 ascent = 0;
    for (u32 px = rows_usable; px > 4; --px) {
        FT_Set_Pixel_Sizes(face, 0, px);
        ascent = s32((face->size->metrics.ascender + 63) >> 6);
        const s32 descent = s32(-(face->size->metrics.descender) + 63) >> 6;
        if (u32(ascent + descent) <= rows_usable) break;
    }
    std::map<u32, ink> inks;
    for (u32 code = 32; code < 256; ++code) {
        if (!has_glyph(code, face_of.digits_only)) continue;
        ink g = load_ink(face, code);
        const s32 extent = std::max<s32>(0, g.left) + s32(g.w);
        g.advance = std::clamp<u32>(std::max<u32>(g.advance, u32(extent)), 1, 255);
        inks[code] = std::move(g);
    }
    // The buttons' letters, bold-looking at about half the cell.
    std::map<u32, ink> letters;
    if (face_of.buttons) {
        FT_Set_Pixel_Sizes(face, 0, std::max<u32>(6, rows_usable * 11 / 20));
        for (const button_picture& b : kButtons) {
            letters[b.code] = load_ink(face, FT_ULong(b.letter));
            inks[b.code].advance = rows_usable + 1;
            inks[b.code].coverage.clear();
            inks[b.code].w = inks[b.code].h = 0;
        }
    }
    std::map<u32, std::vector<ink>> labels;
    std::vector<move_glyph> pictures;
    if (face_of.move_glyphs) pictures.assign(std::begin(kMoveGlyphs), std::end(kMoveGlyphs));
    if (face_of.quest_glyphs)
        for (const auto& [code, as] : kQuestGlyphs)
            for (const move_glyph& m : kMoveGlyphs)
                if (m.code == as) {
                    pictures.push_back(m);
                    pictures.back().code = code;
                }
    if (!pictures.empty()) {
        FT_Set_Pixel_Sizes(face, 0, std::max<u32>(6, rows_usable * 11 / 20));
        for (const move_glyph& m : pictures) {
            for (const char* c = m.label; c && *c; ++c) labels[m.code].push_back(load_ink(face, FT_ULong(*c)));
            inks[m.code].advance = m.shape == glyph_shape::pill ? rows_usable * 3 / 2 + 1 : rows_usable + 1;
            inks[m.code].coverage.clear();
            inks[m.code].w = inks[m.code].h = 0;
        }
    }
    FT_Done_Face(face);

    out->record = face_of.record;
    out->face = face_of.face;
    out->line_height = face_of.h;
    out->width = kSheetWidth;
    packer pack(kSheetWidth);
    for (const pin& p : pins) {
        pack.reserve(p.row, p.x, p.width);
        inks[p.code].advance = p.width;
        out->glyphs[p.code - 32] = {u8(p.row), u8(p.width), u16(p.x)};
    }
    for (auto& [code, g] : inks) {
        if (out->glyphs[code - 32].width) continue;
        const auto [row, x] = pack.place(g.advance);
        out->glyphs[code - 32] = {u8(row), u8(g.advance), u16(x)};
    }
    out->height = (pack.rows() * (face_of.h + 1) + 1 + 3) / 4 * 4;
    out->rgba.assign(size_t(out->width) * out->height * 4, 0);
    for (u8* p = out->rgba.data(); p != out->rgba.data() + out->rgba.size(); p += 4)
        p[0] = p[1] = p[2] = 255;
    for (const auto& [code, g] : inks) {
        const font_glyph& fg = out->glyphs[code - 32];
        // Centred in a pinned width wider than the advance.
        const s32 shift = (s32(fg.width) - s32(std::max<s32>(0, g.left) + s32(g.w))) / 2;
        const s32 ox = s32(fg.x) + std::max<s32>(0, g.left) + std::max<s32>(0, shift);
        const s32 cell_y = s32(fg.row * (face_of.h + 1) + 1);
        const s32 oy = cell_y + ascent - g.top;
        for (u32 y = 0; y < g.h; ++y)
            for (u32 x = 0; x < g.w; ++x) {
                const s32 tx = ox + s32(x), ty = oy + s32(y);
                if (tx < s32(fg.x) || tx >= s32(fg.x + fg.width)) continue;
                if (ty < cell_y || ty >= cell_y + s32(rows_usable)) continue;
                out->rgba[(size_t(ty) * out->width + size_t(tx)) * 4 + 3] = g.coverage[y * g.w + x];
            }
    }
    if (face_of.buttons)
        for (const button_picture& b : kButtons)
            draw_button(out, out->glyphs[b.code - 32], face_of.h, b, letters[b.code]);
    for (const move_glyph& m : pictures)
        draw_move_glyph(out, out->glyphs[m.code - 32], face_of.h, m, labels[m.code]);
    return true;
}

} // namespace

const std::vector<font_sheet>& font_sheets(std::string* error) {
    static std::string failure;
    static const std::vector<font_sheet> sheets = [] {
        std::vector<font_sheet> out;
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib)) {
            failure = "FreeType cannot start";
            return out;
        }
        for (u32 i = 0; i < 14; ++i) {
            std::vector<pin> pins;
            if (i == 0) pins = {{'A', 0, 15, 1}, {'0', 1, 15, 169}, {' ', 2, 6, 76}};
            font_sheet s;
            if (!render_sheet(lib, kRecords[i], pins, &s, &failure)) {
                out.clear();
                break;
            }
            out.push_back(std::move(s));
        }
        FT_Done_FreeType(lib);
        return out;
    }();
    if (error) *error = failure;
    return sheets;
}

const std::vector<font_art>& font_table_art() {
    static const std::vector<font_art> table = {
        {1, 155, 0},   {1, 156, 1},   {1, 159, 2},   {1, 160, 3},   {1, 161, 4},  {295, 4, 5},
        {1, 157, 6},   {1, 158, 7},   {1, 162, 8},   {1, 163, 9},   {1, 164, 10}, {295, 5, 11},
        {901, 11, 12}, {901, 12, 13}, {591, 21, 13}, {2, 2, 11},    {2, 4, 13},   {376, 3, 13},
        {331, 79, 11}, {596, 9, 13},  {596, 8, 11},  {331, 80, 13},
    };
    return table;
}

std::string font_metrics_source(const std::vector<font_sheet>& sheets) {
    std::string s =
        "// Generated with the built-in disc from its font sheets (content/font_sheets.cpp).\n"
        "#include \"render/fonts.h\"\n\n";
    char buf[96];
    for (const font_sheet& f : sheets) {
        u32 sum = 0, count = 0;
        for (const font_glyph& g : f.glyphs)
            if (g.width) sum += g.width, ++count;
        const f32 average = count ? f32(sum) / f32(count) : 0.0f;
        std::snprintf(buf, sizeof buf, "pfxfont_record %s = {nullptr, 0, {f32(%.9g), %u, {\n",
                      f.record.c_str(), double(average), f.line_height);
        s += buf;
        for (u32 i = 0; i < 224; ++i) {
            std::snprintf(buf, sizeof buf, "%s{%u, %u, %u},", i % 8 ? " " : "    ", f.glyphs[i].row,
                          f.glyphs[i].width, f.glyphs[i].x);
            s += buf;
            if (i % 8 == 7) s += "\n";
        }
        s += "}}, 1};\n\n";
    }
    return s;
}

} // namespace content
