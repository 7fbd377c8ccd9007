/*
 * Paints front-end pictures in memory, from memory card boxes and profile screens to the title
 * page and portraits, and packs them into sections. A picture is drawn on a canvas, with words
 * taken from the font sheets, and texture turns it into an entry with a separate nominal size.
 * nameentry_art_section asks place_font first, then nameentry_entry, which tries several sets of
 * pictures in turn. An entry's number is its position in the pushed list, so the pushes must keep
 * their order. Many wide pictures are drawn whole and then cut, so their halves meet at the seam.
 */
#include "content/boot_art.h"

#include "content/disc_builder.h"
#include "content/font_sheets.h"
#include "content/model_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace content {

namespace {

// Colours are copied straight into the pixel buffer, so the four bytes must keep this order.
struct rgba {
    u8 r, g, b, a;
};

struct canvas {
    u32 w, h;
    std::vector<u8> px;
    canvas(u32 w_, u32 h_, rgba c) : w(w_), h(h_), px(size_t(w_) * h_ * 4) {
        for (u32 i = 0; i < w * h; ++i) std::memcpy(&px[i * 4], &c, 4);
    }
    // Moves a texel towards c by cover times c's alpha; points off the canvas are ignored, so
    // shapes may hang over an edge. Going from red 0 to red 200 at half cover gives 100. Alpha is
    // not summed but raised to the larger of old and new, so an opaque texel stays opaque.
    void blend(s32 x, s32 y, rgba c, f32 cover) {
        if (x < 0 || y < 0 || x >= s32(w) || y >= s32(h) || cover <= 0.0f) return;
        u8* p = &px[(size_t(y) * w + x) * 4];
        const f32 k = std::min(1.0f, cover) * c.a / 255.0f;
        p[0] = u8(p[0] + (c.r - p[0]) * k);
        p[1] = u8(p[1] + (c.g - p[1]) * k);
        p[2] = u8(p[2] + (c.b - p[2]) * k);
        p[3] = u8(std::max<f32>(p[3], 255.0f * k));
    }
    // The right and bottom limits are excluded: rect(0, 0, 4, 2, c) covers eight texels. A colour
    // with alpha below 255 tints what is there instead of replacing it.
    void rect(s32 x0, s32 y0, s32 x1, s32 y1, rgba c) {
        for (s32 y = y0; y < y1; ++y)
            for (s32 x = x0; x < x1; ++x) blend(x, y, c, 1.0f);
    }
    // Cover falls from full to none over one texel at the rim: with r 5, a texel whose centre is 5
    // away gets half and one 5.5 away gets nothing. The box scanned is a texel larger on each side
    // to reach that soft rim.
    void disc(f32 cx, f32 cy, f32 r, rgba c) {
        for (s32 y = s32(cy - r - 1); y <= s32(cy + r + 1); ++y)
            for (s32 x = s32(cx - r - 1); x <= s32(cx + r + 1); ++x) {
                const f32 d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                blend(x, y, c, r + 0.5f - d);
            }
    }
    void frame(s32 t, rgba c) {
        rect(0, 0, s32(w), t, c);
        rect(0, s32(h) - t, s32(w), s32(h), c);
        rect(0, 0, t, s32(h), c);
        rect(s32(w) - t, 0, s32(w), s32(h), c);
    }
    // Top to bottom from a to b.
    void gradient(rgba a, rgba b) {
        // Replaces whatever is on the canvas, alpha included, so it must come before other
        // drawing.
        for (u32 y = 0; y < h; ++y) {
            const f32 t = h > 1 ? f32(y) / f32(h - 1) : 0.0f;
            const rgba c{u8(a.r + (b.r - a.r) * t), u8(a.g + (b.g - a.g) * t),
                         u8(a.b + (b.b - a.b) * t), u8(a.a + (b.a - a.a) * t)};
            for (u32 x = 0; x < w; ++x) std::memcpy(&px[(size_t(y) * w + x) * 4], &c, 4);
        }
    }
};

// A number past the last sheet gives null; callers then leave the words out and still return their
// picture.
const font_sheet* sheet(u32 n) {
    const std::vector<font_sheet>& s = font_sheets();
    return n < s.size() ? &s[n] : nullptr;
}

// Glyph 0 is the space, character 32. Lower codes count for nothing here and are skipped by
// draw_text too, so measured and drawn widths agree. The unsigned char matters for accented
// Latin-1 letters, which are negative wherever plain char is signed.
s32 text_width(const font_sheet& f, const std::string& text) {
    s32 w = 0;
    for (unsigned char c : text)
        if (c >= 32) w += f.glyphs[c - 32].width;
    return w;
}

void draw_text(canvas& cv, const font_sheet& f, const std::string& text, s32 x, s32 y, rgba c) {
    for (unsigned char ch : text) {
        if (ch < 32) continue;
        const font_glyph& g = f.glyphs[ch - 32];
        // Rows of glyphs are one texel apart, with one texel above the first: at a line height of
        // 15, row 2 starts at 33.
        const s32 cell_y = s32(g.row * (f.line_height + 1) + 1);
        for (u32 gy = 0; gy < f.line_height; ++gy)
            for (u32 gx = 0; gx < g.width; ++gx) {
                // The + 3 picks the sheet's alpha byte, which serves as cover; the sheet's own
                // colour is not used.
                const size_t at = (size_t(cell_y + gy) * f.width + g.x + gx) * 4 + 3;
                if (at < f.rgba.size()) cv.blend(x + s32(gx), y + s32(gy), c, f.rgba[at] / 255.0f);
            }
        x += g.width;
    }
}

// Word-wrapped and centred lines, the block centred in the canvas.
void draw_wrapped(canvas& cv, const font_sheet& f, const std::string& text, rgba c) {
    std::vector<std::string> lines;
    std::string line, word;
    // Moves the pending word onto the current line, or starts a new line when the joined width
    // would leave less than 8 texels free. A word too wide on its own is kept whole, and the empty
    // words between double spaces are dropped.
    auto flush_word = [&] {
        if (word.empty()) return;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(f, joined) > s32(cv.w) - 8) {
            lines.push_back(line);
            line = word;
        } else {
            line = joined;
        }
        word.clear();
    };
    for (char ch : text) {
        if (ch == ' ') flush_word();
        else word += ch;
    }
    // The last word has no space after it, so it needs a flush of its own.
    flush_word();
    if (!line.empty()) lines.push_back(line);
    const s32 lh = s32(f.line_height);
    // Goes negative when the lines are taller than the canvas; blend then drops the part outside.
    s32 y = (s32(cv.h) - lh * s32(lines.size())) / 2;
    for (const std::string& l : lines) {
        draw_text(cv, f, l, (s32(cv.w) - text_width(f, l)) / 2, y, c);
        y += lh;
    }
}

// The nominal size is kept apart from the real texel count, so a 64 x 16 panel can be listed as
// 240 x 40.
texture_desc texture(const std::string& name, const canvas& cv, u32 nominal_w, u32 nominal_h) {
    texture_desc t;
    t.name = name;
    t.width = cv.w;
    t.height = cv.h;
    t.original_width = nominal_w;
    t.original_height = nominal_h;
    t.rgba = cv.px;
    return t;
}

constexpr rgba kNavy{18, 26, 58, 255};
constexpr rgba kDeep{6, 8, 22, 255};
constexpr rgba kGold{226, 190, 96, 255};
constexpr rgba kCrimson{150, 24, 36, 255};
constexpr rgba kWhite{244, 240, 228, 255};
constexpr rgba kClear{0, 0, 0, 0};

// One half of a full-screen picture: a dark sky over an ember horizon, a title across the
// middle when given (drawn over both halves, each half taking its share).
canvas screen_half(bool right, const char* title, const char* subtitle, s32 subtitle_y = 186) {
    // 256 x 240 texels for 512 x 480 pixels (the right half: 64 for 128).
    const u32 w = right ? 64 : 256, h = 240;
    canvas cv(w, h, kDeep);
    cv.gradient({10, 12, 34, 255}, {70, 22, 18, 255});
    // Shapes are placed in the whole picture and shifted left by x0, so the halves match. Ember 3
    // is at (3 * 97 + 13) % 320 = 304: off the left half, and at column 48 of the right one.
    const s32 x0 = right ? 256 : 0; // in the 320-texel whole
    for (s32 i = 0; i < 60; ++i) {  // embers
        const s32 ex = (i * 97 + 13) % 320 - x0, ey = 150 + (i * 53) % 90;
        cv.disc(f32(ex), f32(ey), 0.8f + (i % 3) * 0.4f, {255, 150, 60, 200});
    }
    if (!title) return cv;
    // A crimson medallion above the title at the centre of the whole picture.
    cv.disc(160.0f - x0, 100.0f, 46.0f, kGold);
    cv.disc(160.0f - x0, 100.0f, 42.0f, kCrimson);
    if (const font_sheet* f = sheet(2)) {
        // The words may cross column 256, so they are drawn on a layer of the whole width and each
        // half copies its own columns.
        canvas whole(320, 240, kClear);
        draw_text(whole, *f, title, (320 - text_width(*f, title)) / 2, 150, kGold);
        if (const font_sheet* s = sheet(0); s && subtitle)
            draw_text(whole, *s, subtitle, (320 - text_width(*s, subtitle)) / 2, subtitle_y, kWhite);
        for (u32 y = 0; y < h; ++y)
            for (u32 x = 0; x < w; ++x) {
                const u8* p = &whole.px[(size_t(y) * 320 + x + x0) * 4];
                // The layer's alpha goes in as cover while the colour's alpha is 255; passing it
                // as both would apply it twice, turning 0.5 into 0.25.
                cv.blend(s32(x), s32(y), {p[0], p[1], p[2], 255}, p[3] / 255.0f);
            }
    }
    return cv;
}

canvas panel(u32 w, u32 h, rgba fill) {
    canvas cv(w, h, fill);
    // Darkens to half the fill's colour at the bottom with the same alpha. The frame has to come
    // after it, because gradient overwrites every texel.
    cv.gradient(fill, {u8(fill.r / 2), u8(fill.g / 2), u8(fill.b / 2), fill.a});
    cv.frame(2, kGold);
    return cv;
}

// Per language: English, Spanish, German, French, Italian.
struct worded {
    u32 entry;
    const char* text[5];
};
// The texts are UTF-8 here and go through latin1 before drawing, because the font sheets are
// indexed by single bytes.
const worded kBoxWording[] = {
    {0x4F, {"No Memory Card is inserted", "No hay ninguna Memory Card insertada",
            "Keine Memory Card eingesteckt", "Aucune Memory Card insérée",
            "Nessuna Memory Card inserita"}},
    {0x4E, {"This Memory Card is full", "Esta Memory Card está llena", "Diese Memory Card ist voll",
            "Cette Memory Card est pleine", "Questa Memory Card è piena"}},
    {0x50, {"No save file on this Memory Card", "No hay datos guardados en esta Memory Card",
            "Keine Speicherdatei auf dieser Memory Card",
            "Aucun fichier de sauvegarde sur cette Memory Card",
            "Nessun file di salvataggio su questa Memory Card"}},
    {0x51, {"This Memory Card is not formatted", "Esta Memory Card no está formateada",
            "Diese Memory Card ist nicht formatiert", "Cette Memory Card n'est pas formatée",
            "Questa Memory Card non è formattata"}},
    {0x5C, {"This Memory Card is formatted for another region",
            "Esta Memory Card está formateada para otra región",
            "Diese Memory Card ist für eine andere Region formatiert",
            "Cette Memory Card est formatée pour une autre région",
            "Questa Memory Card è formattata per un'altra regione"}},
    {0x5D, {"This Memory Card is damaged", "Esta Memory Card está dañada",
            "Diese Memory Card ist beschädigt", "Cette Memory Card est endommagée",
            "Questa Memory Card è danneggiata"}},
    {0x5E, {"This Memory Card is not compatible", "Esta Memory Card no es compatible",
            "Diese Memory Card ist nicht kompatibel", "Cette Memory Card n'est pas compatible",
            "Questa Memory Card non è compatibile"}},
    {0x5F, {"This is not a Memory Card", "Esto no es una Memory Card",
            "Dies ist keine Memory Card", "Ceci n'est pas une Memory Card",
            "Questa non è una Memory Card"}},
    {0x60, {"The save file on this Memory Card is damaged",
            "Los datos guardados en esta Memory Card están dañados",
            "Die Speicherdatei auf dieser Memory Card ist beschädigt",
            "Le fichier de sauvegarde de cette Memory Card est endommagé",
            "Il file di salvataggio su questa Memory Card è danneggiato"}},
    {0x61, {"This Memory Card cannot be used", "Esta Memory Card no se puede usar",
            "Diese Memory Card kann nicht verwendet werden",
            "Cette Memory Card ne peut pas être utilisée",
            "Questa Memory Card non può essere usata"}},
};

// Latin-1, as the game's texts are.
std::string latin1(const char* utf8) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        // Letters from U+00C0 to U+00FF are 0xC3 and a second byte 0x40 below their Latin-1 code:
        // é is C3 A9 and becomes E9. Other bytes pass through unchanged, so wording with any other
        // multi-byte character would be drawn as several glyphs.
        if (*p == 0xC3 && p[1]) out += char(*++p + 0x40);
        else out += char(*p);
    }
    return out;
}

// The heading pictures: a card (no card), a card with a plus (new file), a warning sign.
canvas heading(u32 entry) {
    canvas cv(64, 64, kClear);
    if (entry == 0x4D) {
        for (s32 y = 8; y < 58; ++y) {
            // The triangle widens by half a texel on each side per row, from its tip at y 8 to 50
            // texels at y 57.
            const f32 half = (y - 8) * 0.5f;
            for (s32 x = s32(32 - half); x <= s32(32 + half); ++x) cv.blend(x, y, kGold, 1.0f);
        }
        cv.rect(30, 24, 34, 46, kDeep);
        cv.rect(30, 49, 34, 53, kDeep);
        return cv;
    }
    cv.rect(16, 6, 48, 58, {70, 80, 104, 255});
    cv.rect(20, 10, 44, 20, kGold);
    cv.rect(20, 30, 44, 52, entry == 0x4C ? rgba{40, 120, 60, 255} : kCrimson);
    if (entry == 0x4C) {
        cv.rect(30, 34, 34, 48, kWhite);
        cv.rect(25, 39, 39, 43, kWhite);
    } else {
        cv.rect(24, 39, 40, 43, kWhite);
    }
    return cv;
}

// A round button with its letter: Y for slot A, X for slot B (the switches that act on them).
canvas button(const char* letter, rgba c) {
    canvas cv(32, 32, kClear);
    cv.disc(16, 16, 15, c);
    if (const font_sheet* f = sheet(0)) draw_text(cv, *f, letter, 16 - text_width(*f, letter) / 2, 6, kWhite);
    return cv;
}

// A profile icon: a medallion with a mark of its own, by picture number.
canvas profile_icon(u32 p) {
    static const rgba colours[6] = {{170, 40, 40, 255}, {40, 110, 170, 255}, {60, 150, 70, 255},
                                    {190, 150, 40, 255}, {120, 60, 160, 255}, {200, 100, 40, 255}};
    canvas cv(64, 64, kClear);
    cv.disc(32, 32, 30, kGold);
    cv.disc(32, 32, 27, colours[p % 6]);
    // Colours repeat every six pictures and each round adds a point, so the 24 icons all differ:
    // picture 13 has colour 1 and five points.
    const s32 points = 3 + s32(p / 6);
    for (s32 i = 0; i < points; ++i) {
        const f32 a = 6.2831853f * f32(i) / f32(points);
        cv.disc(32 + 14 * std::sin(a), 32 - 14 * std::cos(a), 5, kWhite);
    }
    cv.disc(32, 32, 6, kGold);
    return cv;
}

// ---- the player-code screens and the profile bar ----

struct worded_entry {
    u32 entry;
    const char* text[5];
};
const worded_entry kCodeWording[] = {
    {0x2E, {"YOUR ZAVRIT", "TU ZAVRIT", "DEIN ZAVRIT", "VOTRE ZAVRIT", "IL TUO ZAVRIT"}},
    {0x30, {"ENTER YOUR ZAVRIT AGAIN", "INTRODUCE TU ZAVRIT OTRA VEZ", "GIB DEIN ZAVRIT NOCHMAL EIN",
            "ENTREZ VOTRE ZAVRIT À NOUVEAU", "INSERISCI DI NUOVO IL ZAVRIT"}},
    {0x27, {"ZAVRIT CLEARED", "ZAVRIT BORRADO", "ZAVRIT GELÖSCHT", "ZAVRIT EFFACÉ",
            "ZAVRIT CANCELLATO"}},
    {0x28, {"PRESS START TO CLEAR", "PULSA START PARA BORRAR", "START DRÜCKEN ZUM LÖSCHEN",
            "START POUR EFFACER", "PREMI START PER CANCELLARE"}},
};
const worded_entry kBarWording[] = {
    {149, {"SEARCHING MEMORY CARDS", "BUSCANDO EN LAS MEMORY CARDS", "MEMORY CARDS WERDEN DURCHSUCHT",
           "RECHERCHE SUR LES MEMORY CARDS", "RICERCA NELLE MEMORY CARD"}},
    {150, {"PRESS L TO LOG IN", "PULSA L PARA ENTRAR", "L DRÜCKEN ZUM ANMELDEN",
           "L POUR VOUS CONNECTER", "PREMI L PER ACCEDERE"}},
    {151, {"PRESS L TO LOG OUT", "PULSA L PARA SALIR", "L DRÜCKEN ZUM ABMELDEN",
           "L POUR VOUS DÉCONNECTER", "PREMI L PER USCIRE"}},
    {152, {"NO PROFILES SAVED", "NO HAY PERFILES", "KEINE PROFILE GESPEICHERT",
           "AUCUN PROFIL SAUVEGARDÉ", "NESSUN PROFILO SALVATO"}},
    {153, {"ZAVRIT NOT ACCEPTED", "ZAVRIT NO ACEPTADO", "ZAVRIT NICHT ANGENOMMEN",
           "ZAVRIT REFUSÉ", "ZAVRIT NON ACCETTATO"}},
    {154, {"A PROFILE IS REQUIRED", "SE NECESITA UN PERFIL", "EIN PROFIL WIRD BENÖTIGT",
           "UN PROFIL EST NÉCESSAIRE", "SERVE UN PROFILO"}},
};


// One line of wording, centred, with a dark shadow so it reads over the flames.
canvas worded_line(const char* utf8, u32 w, u32 h, rgba c) {
    canvas cv(w, h, kClear);
    if (const font_sheet* f = sheet(0)) {
        const std::string text = latin1(utf8);
        // Centres the text both ways. One wider than w starts left of the canvas and loses both
        // ends. The shadow is drawn first, one texel down and right, so that the letters cover it.
        const s32 x = (s32(w) - text_width(*f, text)) / 2, y = (s32(h) - s32(f->line_height)) / 2;
        draw_text(cv, *f, text, x + 1, y + 1, {0, 0, 0, 220});
        draw_text(cv, *f, text, x, y, c);
    }
    return cv;
}

// The left part [x0, x0 + w) of a canvas.
canvas cut(const canvas& whole, u32 x0, u32 w) {
    // Copies rows without checking, so x0 + w must not pass the width of the whole.
    canvas part(w, whole.h, kClear);
    for (u32 y = 0; y < whole.h; ++y)
        std::memcpy(&part.px[size_t(y) * w * 4], &whole.px[(size_t(y) * whole.w + x0) * 4], w * 4);
    return part;
}

// A code place: a gem lit in its socket, or the empty socket.
canvas code_gem(u32 size, bool lit) {
    canvas cv(size, size, kClear);
    // The discs shrink from the outside in, each leaving a ring of the one below: at size 32 the
    // gold has radius 15, the socket 13 and the lit gem 11.
    const f32 c = size / 2.0f, r = size / 2.0f - 1.0f;
    cv.disc(c, c, r, kGold);
    cv.disc(c, c, r - 2.0f, {24, 16, 30, 255});
    if (lit) {
        cv.disc(c, c, r - 4.0f, {210, 40, 30, 255});
        cv.disc(c, c, (r - 4.0f) * 0.55f, {255, 140, 70, 255});
        cv.disc(c - r * 0.3f, c - r * 0.3f, r * 0.18f, {255, 240, 210, 230});
    }
    return cv;
}

// A button glyph: a round face button with its letter, or the control pad with one arm lit.
canvas pad_glyph(s32 arm) { // 0 up, 1 down, 2 left, 3 right
    canvas cv(32, 32, kClear);
    const rgba body{60, 64, 80, 255}, lit{250, 200, 80, 255};
    cv.rect(11, 2, 21, 30, body);
    cv.rect(2, 11, 30, 21, body);
    // arm indexes this table directly, so it must be 0 to 3.
    const s32 rects[4][4] = {{11, 2, 21, 12}, {11, 20, 21, 30}, {2, 11, 12, 21}, {20, 11, 30, 21}};
    const s32* r = rects[arm];
    cv.rect(r[0], r[1], r[2], r[3], lit);
    return cv;
}
canvas arrow_glyph(bool right) {
    canvas cv(32, 32, kClear);
    for (s32 y = 4; y < 28; ++y) {
        // Each row starts at the arrow's flat side and the middle one is longest, 12 texels at y
        // 16, which makes the tip. The left arrow counts down from column 22 instead of up from
        // 10.
        const s32 half = 12 - std::abs(y - 16);
        for (s32 x = 0; x < half; ++x) cv.blend(right ? 10 + x : 22 - x, y, kGold, 1.0f);
    }
    return cv;
}

// Fills t and returns true for an entry it knows, otherwise returns false and leaves t as it was.
// lang indexes the five texts unchecked, so it must be 0 to 4; nameentry_entry clamps it first.
bool code_screen_entry(u32 entry, s32 lang, texture_desc* t) {
    for (const worded_entry& w : kCodeWording) {
        if (w.entry != entry) continue;
        canvas cv = worded_line(w.text[lang], 256, 36, kGold);
        if (entry == 0x27 || entry == 0x28) { // over the slots or the prompt: a plate behind
            canvas plate = panel(256, 36, {60, 14, 18, 235});
            const canvas words = worded_line(w.text[lang], 256, 36, kWhite);
            for (u32 i = 0; i < plate.w * plate.h; ++i)
                plate.blend(s32(i % plate.w), s32(i / plate.w), {words.px[i * 4], words.px[i * 4 + 1], words.px[i * 4 + 2], 255}, words.px[i * 4 + 3] / 255.0f);
            cv = plate;
        }
        *t = texture("ne_code_" + std::to_string(entry), cv, 256, 36);
        return true;
    }
    switch (entry) {
    case 0x0A: *t = texture("ne_glyph_up", pad_glyph(0), 32, 32); return true;
    case 0x0B: *t = texture("ne_arrow_left", arrow_glyph(false), 32, 32); return true;
    case 0x0C: *t = texture("ne_arrow_right", arrow_glyph(true), 32, 32); return true;
    case 0x0D: *t = texture("ne_glyph_down", pad_glyph(1), 32, 32); return true;
    case 0x0E: *t = texture("ne_glyph_left", pad_glyph(2), 32, 32); return true;
    case 0x0F: *t = texture("ne_glyph_right", pad_glyph(3), 32, 32); return true;
    case 0x10: *t = texture("ne_glyph_l", button("L", {90, 90, 110, 255}), 32, 32); return true;
    case 0x11: *t = texture("ne_glyph_r", button("R", {90, 90, 110, 255}), 32, 32); return true;
    case 0x12: *t = texture("ne_glyph_z", button("Z", {110, 60, 170, 255}), 32, 32); return true;
    case 0x13: *t = texture("ne_glyph_b", button("B", {200, 50, 50, 255}), 32, 32); return true;
    case 0x14: *t = texture("ne_glyph_a", button("A", {40, 160, 70, 255}), 32, 32); return true;
    case 0x15: *t = texture("ne_slot_lit", code_gem(32, true), 32, 32); return true;
    case 0x16: *t = texture("ne_slot_empty", code_gem(32, false), 32, 32); return true;
    case 0x09: *t = texture("ne_accept_done", button("A", {40, 160, 70, 255}), 32, 32); return true;
    case 0x1B:
    case 0x1C: {
        canvas whole = panel(384, 80, {34, 20, 44, 235});
        // Covers the outer texel of the two-texel gold frame, leaving a thin gold line inside a
        // dark one. It is drawn before the cut, so no border appears along the seam.
        whole.frame(1, {120, 40, 30, 255});
        *t = entry == 0x1B ? texture("ne_plate_left", cut(whole, 0, 256), 256, 80)
                           : texture("ne_plate_right", cut(whole, 256, 128), 128, 80);
        return true;
    }
    case 0x31:
    case 0x32: {
        const bool right = entry == 0x32;
        canvas cv(right ? 128 : 512, 12, {40, 10, 8, 230});
        cv.gradient({90, 24, 12, 230}, {20, 6, 6, 230});
        cv.rect(0, 0, s32(cv.w), 2, kGold);
        cv.rect(0, 10, s32(cv.w), 12, kGold);
        *t = texture(right ? "ne_band_right" : "ne_band_left", cv, right ? 128 : 512, 12);
        return true;
    }
    default: return false;
    }
}

// ---- the profile screens ----
//
// Every profile screen is a dark panel over the lower half of the screen (below the band at
// y 238) with the fire burning above it; the panel pictures are drawn on one 320 x 240 canvas
// for the whole 640 x 480 screen and cut into the 512- and 128-pixel halves.

constexpr rgba kEmber{255, 150, 60, 255};
constexpr rgba kAsh{150, 140, 130, 255};

// Screen point (pixels, y upward) to a texel of the half-resolution whole canvas.
s32 tx(s32 x) { return x / 2; }
// Screen y counts up from the bottom and rows count down from the top, at half the resolution: 480
// becomes row 0, 238 becomes row 121 and 0 becomes row 240, just past the canvas.
s32 ty(s32 y) { return (480 - y) / 2; }

// Text centred on screen point (x, y) (y the baseline's height), with a shadow.
void text_at(canvas& cv, const font_sheet& f, const std::string& text, s32 x, s32 y, rgba c) {
    // The line is centred on the point both ways, starting half its width to the left and half its
    // height above.
    const s32 px = tx(x) - text_width(f, text) / 2, py = ty(y) - s32(f.line_height) / 2;
    draw_text(cv, f, text, px + 1, py + 1, {0, 0, 0, 200});
    draw_text(cv, f, text, px, py, c);
}

// The lower panel: lacquered dark red fading to black, a gold rule under the band, smouldering
// specks; the upper half clear but for a soft darkening at the very top.
canvas profile_panel(rgba tint) {
    canvas cv(320, 240, kClear);
    const s32 top = ty(238);
    for (s32 y = top; y < 240; ++y) {
        const f32 t = f32(y - top) / f32(240 - top);
        const rgba c{u8(tint.r * (1.0f - t) + 8 * t), u8(tint.g * (1.0f - t) + 6 * t),
                     u8(tint.b * (1.0f - t) + 10 * t), 250};
        for (s32 x = 0; x < 320; ++x) cv.blend(x, y, c, 1.0f);
    }
    // The alpha drops by 8 a row, from 150 to 14 in the last, so the dark band has nearly faded
    // out where it stops.
    for (s32 y = 0; y < 18; ++y)
        for (s32 x = 0; x < 320; ++x) cv.blend(x, y, {0, 0, 0, u8(150 - y * 8)}, 1.0f);
    cv.rect(0, top, 320, top + 1, kGold);
    // The scatter comes from fixed multipliers, not random numbers: the two halves are painted in
    // separate calls and must agree on the specks at the seam.
    for (s32 i = 0; i < 50; ++i)
        cv.disc(f32((i * 131 + 7) % 320), f32(top + 6 + (i * 71) % (236 - top)), 0.6f,
                {255, 120, 50, u8(60 + (i * 37) % 80)});
    return cv;
}

// The 320 columns are split into 256 and 64 and listed as 512 and 128 pixels, so both halves keep
// two pixels to a texel.
void put_half(texture_desc* t, const canvas& whole, bool right, const std::string& name) {
    *t = right ? texture(name + "_right", cut(whole, 256, 64), 128, 480)
               : texture(name + "_left", cut(whole, 0, 256), 512, 480);
}

// A rounded socket where a grid key or an icon sits.
void socket(canvas& cv, s32 x, s32 y, s32 w, s32 h) { // screen box, lower-left corner
    // The box's upper edge, y + h, gives the smaller row because ty turns the direction round. The
    // key at 46, 181 of size 40 x 40 becomes columns 23 to 43 and rows 129 to 149.
    const s32 x0 = tx(x), x1 = tx(x + w), y0 = ty(y + h), y1 = ty(y);
    cv.rect(x0, y0, x1, y1, {20, 8, 10, 230});
    cv.rect(x0, y0, x1, y0 + 1, {120, 60, 30, 255});
    cv.rect(x0, y1 - 1, x1, y1, {60, 20, 14, 255});
}

struct five {
    const char* text[5];
};
const five kMenuItems[3] = {
    {{"CREATE PROFILE", "CREAR PERFIL", "PROFIL ERSTELLEN", "CRÉER UN PROFIL", "CREA PROFILO"}},
    {{"VIEW PROFILES", "VER PERFILES", "PROFILE ANSEHEN", "VOIR LES PROFILS", "VEDI PROFILI"}},
    {{"ERASE PROFILE", "BORRAR PERFIL", "PROFIL LÖSCHEN", "EFFACER UN PROFIL", "CANCELLA PROFILO"}},
};
const s32 kMenuItemY[3] = {165, 88, 13};
const five kMenuTitle = {{"PLAYER PROFILE", "PERFIL DE JUGADOR", "SPIELERPROFIL", "PROFIL DU JOUEUR",
                          "PROFILO GIOCATORE"}};
// The grid's keys: space, delete, done.
const five kKeyWords[3] = {
    {{"SPACE", "ESPACIO", "LEER", "ESPACE", "SPAZIO"}},
    {{"DEL", "BORRAR", "LÖSCH", "EFF.", "CANC"}},
    {{"DONE", "FIN", "OK", "FIN", "FINE"}},
};
const five kYes = {{"YES", "SÍ", "JA", "OUI", "SÌ"}};
const five kNo = {{"NO", "NO", "NEIN", "NON", "NO"}};
const five kBackWord = {{"BACK", "VOLVER", "ZURÜCK", "RETOUR", "INDIETRO"}};
const five kEraseWord = {{"ERASE", "BORRAR", "LÖSCHEN", "EFFACER", "CANCELLA"}};
const five kNameCaption = {{"ENTER YOUR NAME", "ESCRIBE TU NOMBRE", "GIB DEINEN NAMEN EIN",
                            "ENTREZ VOTRE NOM", "INSERISCI IL NOME"}};
const five kIconCaption = {{"CHOOSE YOUR ICON", "ELIGE TU ICONO", "WÄHLE DEIN SYMBOL",
                            "CHOISISSEZ VOTRE ICÔNE", "SCEGLI LA TUA ICONA"}};
const five kViewTitle = {{"VIEW PROFILES", "VER PERFILES", "PROFILE ANSEHEN", "VOIR LES PROFILS",
                          "VEDI PROFILI"}};
const five kEraseTitle = {{"ERASE PROFILE", "BORRAR PERFIL", "PROFIL LÖSCHEN", "EFFACER UN PROFIL",
                           "CANCELLA PROFILO"}};
const five kCoinsWord = {{"COINS", "MONEDAS", "MÜNZEN", "PIÈCES", "MONETE"}};

// The grid cells' boxes, as the name screen places its cursor: 40 x 40 at the cell, the keys
// scaled.
struct grid_box {
    s32 x, y, w, h;
    char c;
};
// Ten keys fill a row, so the last six of the 36 share the bottom row with the three wide keys.
// Key 23 is column 3 of row 2: x 208, y 79, letter N. The space, underscore and zero at the end
// are marks, not letters; profile_screen_entry draws a symbol for each of them.
std::vector<grid_box> grid_boxes() {
    std::vector<grid_box> b;
    static const s32 rows_y[4] = {181, 130, 79, 29};
    for (s32 i = 0; i < 36; ++i)
        b.push_back({46 + 54 * (i % 10), rows_y[i / 10], 40, 40, char(i < 10 ? '0' + i : 'A' + i - 10)});
    b.push_back({373, 35, 58, 32, ' '});
    b.push_back({452, 29, 54, 42, '_'});
    b.push_back({526, 22, 48, 50, 0});
    return b;
}

// A hint: a round button with its letter and a word right of it.
canvas hint_picture(const char* letter, rgba button_colour, const char* word) {
    canvas cv(128, 32, kClear);
    cv.disc(16, 16, 14, button_colour);
    // A thin white wash that takes the button about a sixth of the way to white.
    cv.disc(16, 16, 14, {255, 255, 255, 40});
    if (const font_sheet* f = sheet(0)) {
        draw_text(cv, *f, letter, 16 - text_width(*f, letter) / 2, 6, kWhite);
        const std::string w = latin1(word);
        draw_text(cv, *f, w, 37, 7, {0, 0, 0, 200});
        draw_text(cv, *f, w, 36, 6, kGold);
    }
    return cv;
}

// A coin of its kind: platinum, onyx, sapphire, jade, ruby, gold.
void coin(canvas& cv, f32 x, f32 y, f32 r, s32 kind) {
    static const rgba face[6] = {{226, 230, 236, 255}, {46, 42, 52, 255}, {40, 80, 200, 255},
                                 {40, 160, 90, 255},   {200, 30, 50, 255}, {236, 190, 60, 255}};
    // A darker disc under a slightly smaller one leaves a rim 1.5 texels wide at half the face's
    // brightness. kind indexes the table directly and must be 0 to 5.
    cv.disc(x, y, r, {u8(face[kind].r / 2), u8(face[kind].g / 2), u8(face[kind].b / 2), 255});
    cv.disc(x, y, r - 1.5f, face[kind]);
    cv.disc(x - r * 0.3f, y - r * 0.3f, r * 0.25f, {255, 255, 255, 150});
}

// Works like code_screen_entry: true with t filled, or false with t untouched. Paired entries
// repaint the whole screen on each call and keep one half, so no state has to last between calls.
// Without the small font the panels and sockets still come out, only without their words.
bool profile_screen_entry(u32 entry, s32 lang, texture_desc* t) {
    const font_sheet* small = sheet(0);
    switch (entry) {
    case 0x19: case 0x1A: { // the profile menu
        canvas cv = profile_panel({70, 16, 20, 250});
        for (s32 i = 0; i < 3; ++i) {
            // The socket spans y + 4 to y + 44, so its middle is the y + 24 on which the words are
            // centred.
            socket(cv, 140, kMenuItemY[i] + 4, 360, 40);
            if (small) text_at(cv, *small, latin1(kMenuItems[i].text[lang]), 320, kMenuItemY[i] + 24, kWhite);
        }
        if (small) text_at(cv, *small, latin1(kMenuTitle.text[lang]), 320, 458, kGold);
        put_half(t, cv, entry == 0x1A, "ne_menu");
        return true;
    }
    case 0x1E: case 0x1F: { // the name grid
        canvas cv = profile_panel({60, 14, 26, 250});
        for (const grid_box& b : grid_boxes()) {
            socket(cv, b.x, b.y, b.w, b.h);
            if (!small) continue;
            const s32 cx = b.x + b.w / 2, cy = b.y + b.h / 2;
            if (b.c == ' ') {
                cv.rect(tx(cx - 16), ty(cy - 4), tx(cx + 16), ty(cy - 8), kGold);
            } else if (b.c == '_') {
                for (s32 k = 0; k < 8; ++k) cv.rect(tx(cx - 14 + k * 2), ty(cy + 8 - k), tx(cx - 12 + k * 2), ty(cy - 8 + k), kCrimson);
                cv.rect(tx(cx - 2), ty(cy + 3), tx(cx + 16), ty(cy - 3), kCrimson);
            } else if (b.c == 0) {
                cv.disc(f32(tx(cx)), f32(ty(cy)), 9.0f, {40, 140, 60, 255});
                cv.disc(f32(tx(cx)), f32(ty(cy)), 6.0f, {70, 200, 90, 255});
            } else {
                text_at(cv, *small, std::string(1, b.c), cx, cy, kWhite);
            }
        }
        put_half(t, cv, entry == 0x1F, "ne_grid");
        return true;
    }
    case 0x1D: { // the keys' words in the other languages, just above the three keys
        canvas cv(256, 48, kClear);
        if (const font_sheet* tiny = sheet(13)) {
            // The middles of the last three boxes of grid_boxes in screen pixels: 373 + 58 / 2 is
            // 402. Moving one of those keys means changing this table too.
            static const s32 centre[3] = {402, 479, 550};
            for (s32 k = 0; k < 3; ++k) {
                const std::string w = latin1(kKeyWords[k].text[lang]);
                // Subtracting 384 turns the screen column into a column of this picture. A word 40
                // wide at 402 would start at -2 and is held at 0; the upper limit keeps one column
                // for the shadow. std::clamp needs its limits in order, so a word must not be
                // wider than 255.
                const s32 x = std::clamp(centre[k] - 384 - text_width(*tiny, w) / 2, 0, 255 - text_width(*tiny, w));
                draw_text(cv, *tiny, w, x + 1, 1, {0, 0, 0, 200});
                draw_text(cv, *tiny, w, x, 0, kGold);
            }
        }
        *t = texture("ne_keywords", cv, 256, 48);
        return true;
    }
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: {
        // The confirmation, the view and the code screens: each its own lacquer.
        const rgba tint = entry < 0x22 ? rgba{70, 18, 18, 250} : entry < 0x24 ? rgba{46, 20, 70, 250} : rgba{16, 56, 34, 250};
        // The odd entry of each pair is the right half, and clearing the last bit gives both the
        // same base name: 0x22 and 0x23 are ne_panel_34_left and ne_panel_34_right.
        put_half(t, profile_panel(tint), entry & 1, "ne_panel_" + std::to_string(entry & ~1u));
        return true;
    }
    case 0x2A: case 0x2B: { // the icon grid
        canvas cv = profile_panel({24, 26, 60, 250});
        // Eight columns by three rows, one place for each of the 24 icons nameentry_entry makes.
        // Cells are 66 pixels apart while a socket is 72 wide, so neighbours overlap by 6.
        for (s32 i = 0; i < 24; ++i) socket(cv, 58 + 66 * (i % 8) - 4, 169 - 66 * (i / 8) - 4, 72, 72);
        put_half(t, cv, entry == 0x2B, "ne_icons");
        return true;
    }
    case 0x2C: case 0x2D: { // the icon screen's plate with its caption
        canvas whole = panel(384, 80, {34, 20, 44, 235});
        whole.frame(1, {120, 40, 30, 255});
        if (const font_sheet* f = sheet(2)) {
            // The caption is centred in the 384-wide whole and may cross the cut at 256, so it is
            // drawn before cutting.
            const std::string w = latin1(kIconCaption.text[lang]);
            draw_text(whole, *f, w, (384 - text_width(*f, w)) / 2 + 1, 28, {0, 0, 0, 200});
            draw_text(whole, *f, w, (384 - text_width(*f, w)) / 2, 27, kGold);
        }
        *t = entry == 0x2C ? texture("ne_iconplate_left", cut(whole, 0, 256), 256, 80)
                           : texture("ne_iconplate_right", cut(whole, 256, 128), 128, 80);
        return true;
    }
    case 0x2F:
        *t = texture("ne_name_caption", worded_line(kNameCaption.text[lang], 256, 36, kGold), 256, 36);
        return true;
    case 0x04: case 0x05: { // yes and no
        const bool yes = entry == 0x04;
        *t = texture(yes ? "ne_yes" : "ne_no",
                     hint_picture(yes ? "A" : "B", yes ? rgba{40, 160, 70, 255} : rgba{200, 50, 50, 255},
                                  yes ? kYes.text[lang] : kNo.text[lang]),
                     128, 32);
        return true;
    }
    case 0x06:
        *t = texture("ne_back_hint", hint_picture("B", {200, 50, 50, 255}, kBackWord.text[lang]), 128, 32);
        return true;
    case 0x73:
        *t = texture("ne_erase_hint", hint_picture("A", {40, 160, 70, 255}, kEraseWord.text[lang]), 128, 32);
        return true;
    case 0x17: case 0x18: { // the menu cursor's halves: one glowing bar across the item
        canvas whole(380, 48, kClear);
        whole.rect(0, 0, 380, 48, {255, 190, 80, 50});
        whole.frame(3, kGold);
        whole.rect(3, 3, 377, 5, {255, 240, 200, 160});
        *t = entry == 0x17 ? texture("ne_bar_left", cut(whole, 0, 256), 256, 48)
                           : texture("ne_bar_right", cut(whole, 256, 124), 124, 48);
        return true;
    }
    case 0x26: case 0x29: { // the grid's cursor (40 x 40) and the icon cursor (84 x 84)
        const u32 n = entry == 0x26 ? 40 : 84;
        canvas cv(n, n, kClear);
        cv.rect(0, 0, s32(n), s32(n), {255, 190, 80, 45});
        cv.frame(3, kGold);
        // Drawn after the gold frame, so it takes the outermost texel and leaves two gold ones
        // inside.
        cv.frame(1, {255, 240, 200, 255});
        *t = texture(entry == 0x26 ? "ne_grid_cursor" : "ne_icon_cursor", cv, n, n);
        return true;
    }
    case 0x62: case 0x63: { // the view's band
        const bool right = entry == 0x63;
        canvas cv(right ? 128 : 512, 12, kClear);
        cv.gradient({30, 40, 90, 235}, {8, 10, 30, 235});
        cv.rect(0, 0, s32(cv.w), 2, kGold);
        cv.rect(0, 10, s32(cv.w), 12, kGold);
        // Studs stand every 32 texels from column 8. The left half is 512 wide, a multiple of 32,
        // so the spacing carries over the seam: 488, then 520.
        for (s32 x = 8; x < s32(cv.w); x += 32) cv.disc(f32(x), 6.0f, 2.0f, kEmber);
        *t = texture(right ? "ne_viewband_right" : "ne_viewband_left", cv, right ? 128 : 512, 12);
        return true;
    }
    case 0x64:
    case 0x65:
        *t = texture(entry == 0x64 ? "ne_view_title" : "ne_erase_title",
                     worded_line((entry == 0x64 ? kViewTitle : kEraseTitle).text[lang], 244, 36, kGold), 242, 36);
        return true;
    case 0x66: { // the frame around the shown profile's icon
        canvas cv(72, 72, kClear);
        cv.frame(4, kGold);
        cv.frame(1, {255, 240, 200, 255});
        *t = texture("ne_icon_frame", cv, 72, 72);
        return true;
    }
    case 0x67: { // the coins' heading with a coin either side
        canvas cv(216, 24, kClear);
        if (small) {
            const std::string w = latin1(kCoinsWord.text[lang]);
            draw_text(cv, *small, w, (216 - text_width(*small, w)) / 2, 2, kGold);
        }
        cv.rect(8, 22, 208, 23, kGold);
        coin(cv, 10, 11, 7, 5);
        coin(cv, 206, 11, 7, 0);
        *t = texture("ne_coins_heading", cv, 216, 24);
        return true;
    }
    case 0x6F: case 0x70: { // the coin strip along the bottom: each kind above its balance
        // 96 pixels tall from the bottom edge: the coins stand above the balances at y 36.
        canvas whole(620, 96, kClear);
        whole.rect(0, 8, 620, 96, {12, 8, 14, 200});
        whole.rect(0, 8, 620, 10, kGold);
        // Indexed by kind, which is not the order from left to right: kind 2 is leftmost at 85 and
        // kind 0 rightmost at 550. No coin lies across the cut at column 512.
        static const s32 kind_x[6] = {550, 178, 85, 271, 364, 457};
        for (s32 kind = 0; kind < 6; ++kind) coin(whole, f32(kind_x[kind] - 10), 30.0f, 11.0f, kind);
        *t = entry == 0x6F ? texture("ne_coinstrip_left", cut(whole, 0, 512), 512, 96)
                           : texture("ne_coinstrip_right", cut(whole, 512, 108), 108, 96);
        return true;
    }
    default: return false;
    }
}

// ---- the fire behind the profile screens ----

constexpr u32 kFireModelEntry = 0x02;
constexpr u32 kFireBlockFirst = 0x74; // one flip-book per flame, A..G then the big A..C
constexpr u32 kFireFrames = 16;
// Must be one less than kFireBlockFirst: nameentry_art_section pushes pictures up to this entry
// and the flip-books straight after it.
constexpr u32 kLastPicture = 0x73;
// These names tie the fire together: fire_model puts them in its materials and
// nameentry_art_section gives them to the first frame of each flame.
const char* const kFlameNames[10] = {"fr_fire_ph_A", "fr_fire_ph_B", "fr_fire_ph_C",
                                     "fr_fire_ph_D", "fr_fire_ph_E", "fr_fire_ph_F",
                                     "fr_fire_ph_G", "fr_bigfire_ph_A", "fr_bigfire_ph_B",
                                     "fr_bigfire_ph_C"};

// A flame frame: tongues of fire licking upward, their tips turning to smoke; the big flames
// wider, whiter at the heart.
texture_desc flame_frame(const std::string& name, u32 flame, u32 i) {
    const bool big = flame >= 7;
    const u32 w = big ? 64 : 32, h = big ? 128 : 64;
    canvas cv(w, h, kClear);
    // Time within the loop, from 0 to 15/16. The moving terms below run a whole number of cycles
    // as phase goes from 0 to 1, so the first frame follows the last without a jump; a fractional
    // multiplier on phase would break that.
    const f32 phase = f32(i) / f32(kFireFrames);
    const f32 two_pi = 6.2831853f;
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            const f32 u = (f32(x) + 0.5f) / f32(w), v = 1.0f - (f32(y) + 0.5f) / f32(h); // v up
            f32 heat = 0.0f;
            for (u32 k = 0; k < 3; ++k) { // three tongues, each swaying on its own beat
                // A number for each flame and tongue shifts the sines, so the tongues do not move
                // in step.
                const f32 seed = f32(flame * 3 + k);
                const f32 sway = 0.08f * std::sin(two_pi * (phase * (1 + k % 2) + v * 1.3f) + seed);
                const f32 cx = 0.5f + (f32(k) - 1.0f) * 0.16f + sway;
                // The tip moves between 0.4 and 0.9 of the frame's height, so the divisions by top
                // never meet zero.
                const f32 top = 0.65f + 0.25f * std::sin(two_pi * phase * 2 + seed * 1.7f);
                const f32 width = 0.22f * (1.0f - v / top);
                // At the tip the width reaches zero; leaving here avoids dividing by it.
                if (v > top || width <= 0) continue;
                const f32 across = std::fabs(u - cx) / width;
                // Hottest on the tongue's centre line and cooler towards the tip. Outside the
                // tongue across is above 1 and the product negative, which max discards; where
                // tongues overlap the hotter one wins.
                heat = std::max(heat, (1.0f - across) * (1.0f - 0.6f * v / top));
            }
            // Flicker: a moving ripple through the body.
            heat *= 0.8f + 0.2f * std::sin(two_pi * (v * 3.0f - phase * 2.0f) + u * 9.0f);
            heat = std::clamp(heat, 0.0f, 1.0f);
            // Smoke curling off the tips: soft, fading out to every edge of the frame.
            const f32 rise = std::clamp((v - 0.5f) * 2.0f, 0.0f, 1.0f);
            // The sines are zero at the sides, at half height and at the top, and squaring them
            // thins the smoke out gently towards those limits.
            const f32 bump_u = std::sin(3.1415927f * u), bump_v = std::sin(3.1415927f * rise);
            const f32 smoke = 0.22f * bump_u * bump_u * bump_v * bump_v *
                              (0.5f + 0.5f * std::sin(two_pi * (u * 2 + v * 2 - phase)));
            u8* p = &cv.px[(size_t(y) * w + x) * 4];
            // A higher power keeps the pale core smaller: heat 0.5 gives 0.25 in a big flame and
            // 0.125 in a small one.
            const f32 core = big ? heat * heat : heat * heat * heat;
            const f32 r = std::min(1.0f, 0.5f + heat), g = std::min(1.0f, heat * 1.1f * heat + core * 0.4f),
                      b = core * 0.7f;
            // Clear edges: the frames wrap, and a coloured edge would show as a seam.
            const bool edge = x == 0 || y == 0 || x + 1 == w || y + 1 == h;
            // Heat of about 0.45 already gives full alpha, so only the outer part of a tongue is
            // see-through.
            const f32 a = edge ? 0.0f : std::max(std::min(1.0f, heat * 2.2f), smoke);
            const f32 mix = heat > 0.05f ? 1.0f : 0.0f; // smoke where there is no flame
            p[0] = u8(255 * (mix * r + (1 - mix) * 0.25f));
            p[1] = u8(255 * (mix * g + (1 - mix) * 0.22f));
            p[2] = u8(255 * (mix * b + (1 - mix) * 0.22f));
            p[3] = u8(255 * a);
        }
    return texture(name, cv, w, h);
}

void quad(model_geometry& g, f32 w, f32 h) { // a flame standing on its base, two-sided
    // Counting from the vertices already there would let one geometry hold several quads, as long
    // as the indices fit in 16 bits.
    const u16 base = u16(g.positions.size());
    const f32 hw = w * 0.5f;
    const std::array<std::array<f32, 3>, 4> at = {{{-hw, 0, 0}, {hw, 0, 0}, {hw, h, 0}, {-hw, h, 0}}};
    // Row 0 of a texture is the top of the picture, so the corners at the base take v 1.
    const std::array<std::array<f32, 2>, 4> uv = {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    for (s32 k = 0; k < 4; ++k) {
        g.positions.push_back(at[k]);
        g.normals.push_back({0, 0, 1});
        g.uvs.push_back(uv[k]);
        g.colours.push_back({255, 255, 255, 255});
    }
    g.triangles.push_back({base, u16(base + 1), u16(base + 2), 0});
    g.triangles.push_back({base, u16(base + 2), u16(base + 3), 0});
    // The same two triangles wound the other way, so the flame also has a face towards the back.
    g.triangles.push_back({base, u16(base + 2), u16(base + 1), 0});
    g.triangles.push_back({base, u16(base + 3), u16(base + 2), 0});
}

// Seven flames in a row along a bed of coals, three big ones rising behind them, all facing the
// camera once the model is turned about.
model_desc fire_model() {
    struct placed {
        f32 x, z, w, h;
    };
    // The camera stands at z 2 looking down +z at the turned model: the row of flames 2.5 ahead,
    // the big ones a metre behind it.
    static const placed flames[10] = {
        {-1.8f, -4.5f, 0.8f, 1.6f}, {-1.2f, -4.35f, 0.7f, 1.9f}, {-0.6f, -4.6f, 0.8f, 1.7f},
        {0.0f, -4.4f, 0.8f, 2.0f},  {0.6f, -4.55f, 0.8f, 1.8f},  {1.2f, -4.35f, 0.7f, 1.7f},
        {1.8f, -4.5f, 0.8f, 1.5f},  {-1.3f, -5.5f, 2.0f, 3.6f},  {0.2f, -5.7f, 2.4f, 4.2f},
        {1.5f, -5.5f, 2.0f, 3.4f},
    };
    model_desc m;
    // Frame 0 is the root. Each flame adds frame i + 1 under it, so the atomic of flame 3 pairs
    // frame 4 with geometry 3.
    m.frames.resize(1);
    for (s32 i = 0; i < 10; ++i) {
        model_frame f;
        f.parent = 0;
        // Nine numbers of identity rotation, then the position. quad starts at y 0, so the flames'
        // bases stand at 0.5.
        f.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, flames[i].x, 0.5f, flames[i].z};
        m.frames.push_back(f);
        model_geometry g;
        model_material mat;
        mat.texture = kFlameNames[i];
        mat.word = 1;
        g.materials.push_back(mat);
        quad(g, flames[i].w, flames[i].h);
        m.geometries.push_back(std::move(g));
        m.atomics.push_back({s32(i + 1), i, 0x05, 0x80000000u | u32(i + 1)});
    }
    return m;
}

// Returns a picture for any entry number: the two screen functions come first, then the cases
// here, the 24 icons, the box wording and last a plain placeholder. A number claimed by an earlier
// step never reaches a later one, which matters when adding entries.
texture_desc nameentry_entry(u32 entry, s32 language) {
    // A language outside the five is pulled to the nearest, 7 to 4 and -1 to 0, because lang
    // indexes the text arrays.
    const s32 lang = std::clamp(language, 0, 4);
    if (texture_desc t; profile_screen_entry(entry, lang, &t)) return t;
    if (texture_desc t; code_screen_entry(entry, lang, &t)) return t;
    switch (entry) {
    case 0x07: return texture("ne_back", button("B", {200, 50, 50, 255}), 32, 32);
    case 0x08: return texture("ne_accept", button("A", {40, 160, 70, 255}), 32, 32);
    case 0x52: return texture("ne_box_title", panel(64, 16, {40, 30, 70, 240}), 240, 40);
    case 0x53: return texture("ne_box_frame", panel(64, 64, {20, 28, 64, 230}), 240, 256);
    case 0x54: return texture("ne_box_list", panel(64, 64, {16, 36, 56, 230}), 240, 256);
    case 0x55: return texture("ne_slot_a", button("Y", {200, 170, 40, 255}), 32, 32);
    case 0x56: return texture("ne_slot_b", button("X", {50, 90, 200, 255}), 32, 32);
    case 0x57: {
        canvas cv(32, 16, kClear);
        cv.frame(2, kGold);
        return texture("ne_cursor", cv, 280, 44);
    }
    case 0x58: return texture("ne_choice", panel(64, 16, {30, 40, 90, 230}), 260, 36);
    case 0x5A: return texture("ne_bg_left", screen_half(false, nullptr, nullptr), 512, 480);
    case 0x5B: return texture("ne_bg_right", screen_half(true, nullptr, nullptr), 128, 480);
    case 0x4B:
    case 0x4C:
    case 0x4D: return texture("ne_heading_" + std::to_string(entry), heading(entry), 64, 64);
    default: break;
    }
    // The icons fill 0x33 to 0x4A, right up to the first heading at 0x4B, and the headings were
    // already handled by the switch above.
    if (entry >= 0x33 && entry < 0x33 + 24)
        return texture("ne_icon_" + std::to_string(entry - 0x33), profile_icon(entry - 0x33), 64, 64);
    for (const worded& w : kBoxWording) {
        if (w.entry != entry) continue;
        canvas cv(240, 48, kClear);
        if (const font_sheet* f = sheet(0)) draw_wrapped(cv, *f, latin1(w.text[lang]), kWhite);
        return texture("ne_box_" + std::to_string(entry), cv, 240, 48);
    }
    texture_desc t;
    t.name = "ne_" + std::to_string(entry);
    // No pixels are painted here; only a name and a colour are set.
    t.r = 30, t.g = 40, t.b = 80;
    return t;
}

} // namespace

// Chooses a picture by row number and returns false, with t untouched, for a row it does not know,
// so the result has to be checked before t is used.
bool profile_bar_art(u32 row, s32 language, texture_desc* t) {
    const s32 lang = std::clamp(language, 0, 4);
    if (row == 145 || row == 146) {
        // The whole bar: a dark lacquered plank with gold edges and a rounded end cap.
        canvas whole(288, 48, kClear);
        whole.rect(0, 6, 272, 42, {30, 14, 22, 235});
        // Centred at 270 with radius 18, the cap ends at the canvas's edge, 288, and spans the
        // same rows as the plank, 6 to 42.
        whole.disc(270.0f, 24.0f, 18.0f, {30, 14, 22, 235});
        whole.rect(0, 6, 272, 8, kGold);
        whole.rect(0, 40, 272, 42, kGold);
        for (s32 i = 0; i < 40; ++i) whole.disc(f32((i * 37) % 270), f32(12 + (i * 11) % 24), 0.7f, {255, 140, 60, 120});
        *t = row == 145 ? texture("bar_left", cut(whole, 0, 256), 256, 48)
                        : texture("bar_right", cut(whole, 256, 32), 32, 48);
        return true;
    }
    if (row == 147 || row == 148) {
        *t = texture(row == 147 ? "bar_code_lit" : "bar_code_empty", code_gem(24, row == 147), 24, 24);
        return true;
    }
    for (const worded_entry& w : kBarWording) {
        if (w.entry != row) continue;
        const u32 width = row == 152 ? 256 : 288;
        const rgba c = row == 153 || row == 154 ? rgba{255, 120, 90, 255} : kWhite;
        *t = texture("bar_words_" + std::to_string(row), worded_line(w.text[lang], width, 24, c), width, 24);
        return true;
    }
    if (row == 0x56) {
        canvas cv = panel(224, 88, {26, 22, 52, 240});
        if (const font_sheet* f = sheet(0)) {
            const std::string hint = "< >";
            draw_text(cv, *f, hint, 224 - 12 - text_width(*f, hint), 62, kGold);
        }
        *t = texture("choice_panel", cv, 224, 88);
        return true;
    }
    return false;
}

namespace {

// The title page's line under the title, per language.
constexpr const char* kTitleTagline[5] = {"THE EMBER MOON RISES", "SALE LA LUNA ASCUA",
                                          "DER GLUTMOND STEIGT", "LA LUNE DE BRAISE",
                                          "SORGE LA LUNA DI BRACE"};

// Just under the title, clear of the "PRESS START" the page blinks at the bottom.
constexpr s32 kTaglineY = 176;

// Turns an underscore into a space and raises only a to z, so iron_fox becomes IRON FOX; other
// bytes are kept.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (c == '_') c = ' ';
    return s;
}

// A fighter's portrait (one half of it): a figure in the fighter's own colours at the left,
// lit from behind by the ember moon, with his name and a rule at the top right; the lower right
// stays dark for the caption.
canvas portrait_half(bool right, const std::string& name, u32 seed) {
    canvas whole(320, 240, kDeep);
    whole.gradient({14, 12, 30, 255}, {60, 18, 20, 255});
    for (s32 i = 0; i < 70; ++i) // embers
        whole.disc(f32((i * 97 + 13) % 320), f32(150 + (i * 53) % 90), 0.8f + (i % 3) * 0.4f,
                   {255, 150, 60, 160});
    whole.disc(92.0f, 92.0f, 64.0f, {120, 40, 30, 120}); // the moon's glow behind the figure
    whole.disc(92.0f, 92.0f, 48.0f, {226, 150, 90, 200});
    // The remainders keep each channel within a byte whatever the seed: red 70 to 219, green 40 to
    // 149, blue 50 to 199.
    const rgba body{u8(70 + seed * 37 % 150), u8(40 + seed * 59 % 110), u8(50 + seed * 83 % 150), 255};
    // The figure is painted twice, first in the body colour with discs 1.5 larger, then in this
    // darker shade on top, which leaves a bright rim. With the passes swapped the larger discs
    // would cover the shade.
    const rgba shade{u8(body.r / 3), u8(body.g / 3), u8(body.b / 3), 255};
    const f32 cx = 92.0f;
    // Rim, then body: head, neck, shoulders, chest tapering to the waist, arms raised in guard,
    // legs apart.
    for (const auto& [c, grow] : {std::pair{body, 1.5f}, std::pair{shade, 0.0f}}) {
        whole.disc(cx, 54.0f, 14.0f + grow, c);
        whole.disc(cx, 70.0f, 6.0f + grow, c);
        for (s32 i = 0; i <= 10; ++i) whole.disc(cx - 24.0f + 4.8f * f32(i), 82.0f, 8.0f + grow, c);
        for (s32 i = 0; i < 9; ++i) whole.disc(cx, 92.0f + 7.0f * f32(i), 18.0f - 0.9f * f32(i) + grow, c);
        for (s32 i = 0; i < 7; ++i) {
            whole.disc(cx - 28.0f - 2.0f * f32(i), 86.0f - 5.0f * f32(i), 5.5f + grow, c);
            whole.disc(cx + 28.0f + 2.0f * f32(i), 86.0f - 5.0f * f32(i), 5.5f + grow, c);
        }
        for (s32 i = 0; i < 10; ++i) {
            whole.disc(cx - 8.0f - 2.4f * f32(i), 158.0f + 8.0f * f32(i), 7.5f - 0.2f * f32(i) + grow, c);
            whole.disc(cx + 8.0f + 2.4f * f32(i), 158.0f + 8.0f * f32(i), 7.5f - 0.2f * f32(i) + grow, c);
        }
    }
    if (const font_sheet* f = sheet(2)) {
        const std::string title = upper(name);
        // Column 236 is the middle of the rule at 176 to 296 and of the caption under it. The
        // title may run over the cut at 256, which is why the half is copied out of the whole only
        // at the end.
        draw_text(whole, *f, title, 236 - text_width(*f, title) / 2, 30, kGold);
    }
    whole.rect(176, 66, 296, 67, kGold);
    if (const font_sheet* f = sheet(0)) draw_text(whole, *f, "FIGHTER PROFILE", 236 - text_width(*f, "FIGHTER PROFILE") / 2, 74, kWhite);
    const u32 w = right ? 64 : 256, x0 = right ? 256 : 0;
    canvas cv(w, 240, kDeep);
    for (u32 y = 0; y < 240; ++y)
        for (u32 x = 0; x < w; ++x) std::memcpy(&cv.px[(size_t(y) * w + x) * 4], &whole.px[(size_t(y) * 320 + x + x0) * 4], 4);
    return cv;
}

} // namespace

// The attract mode's sections: the title page (0x146, per language), the solo forms' badge
// (0x147), the gallery's art with its caption fonts (0x385) and the fighters' portraits.
bytes attract_art_section(const manifest_member& m) {
    // Drops the extension. A name with no dot is kept whole, because the npos from rfind then
    // serves as the length.
    const std::string base = m.name.substr(0, m.name.rfind('.'));
    std::vector<section_entry> e;
    if (base.rfind("bio_", 0) == 0) {
        u32 seed = 0;
        // Hashes the name, wrapping at 32 bits, so a fighter's colours depend on the name alone.
        // Both halves are given the same name and seed, since each one paints the whole portrait
        // and keeps its share.
        for (char c : base) seed = seed * 31 + u8(c);
        e.push_back(texture_entry(texture(base + "_left", portrait_half(false, base.substr(4), seed), 512, 480)));
        e.push_back(texture_entry(texture(base + "_right", portrait_half(true, base.substr(4), seed), 128, 480)));
    } else if (base == "kata_art") {
        canvas cv(64, 32, kClear);
        cv.gradient({90, 20, 24, 230}, {40, 8, 12, 230});
        cv.frame(2, kGold);
        if (const font_sheet* f = sheet(0)) draw_wrapped(cv, *f, "SOLO FORM", kWhite);
        e.push_back(texture_entry(texture("kata_badge", cv, 112, 40)));
    } else if (base == "galleryart") {
        for (u32 entry = 0; entry <= 12; ++entry) {
            texture_desc t;
            place_font(m.recipe.section_id, entry, &t);
            // Entries whose pixel buffer is still empty after place_font get a plain panel, so the
            // section has all 13 entries.
            if (t.rgba.empty()) t = texture("gallery_frame_" + std::to_string(entry), panel(32, 32, kNavy), 64, 64);
            e.push_back(texture_entry(t));
        }
    } else {
        // Any other base name is taken as the title page. A language outside 0 to 4 falls back to
        // 0, English, where nameentry_entry would take the nearest one.
        const s32 lang = m.recipe.language >= 0 && m.recipe.language < 5 ? m.recipe.language : 0;
        e.push_back(texture_entry(texture("title_left", screen_half(false, "DRAVENTH VELLMIRE", kTitleTagline[lang], kTaglineY), 512, 480)));
        e.push_back(texture_entry(texture("title_right", screen_half(true, "DRAVENTH VELLMIRE", kTitleTagline[lang], kTaglineY), 128, 480)));
        e.push_back(texture_entry(texture("boot_left", screen_half(false, "QX INTERACTIVE", "presents"), 512, 480)));
        e.push_back(texture_entry(texture("boot_right", screen_half(true, "QX INTERACTIVE", "presents"), 128, 480)));
    }
    return write_section(m.recipe.section_id, e);
}

// Entry 0 is 32 zero bytes, the pictures follow at their own numbers, then come ten flip-book
// blocks from 0x74 and 160 flame frames from 0x7E, 286 entries in all. Pushing anything between
// these stretches would shift the later numbers away from kFireBlockFirst and what is worked out
// from it.
bytes nameentry_art_section(const manifest_member& m) {
    std::vector<section_entry> e;
    e.push_back(raw_entry(bytes(32, 0)));
    for (u32 entry = 1; entry <= kLastPicture; ++entry) {
        if (entry == kFireModelEntry) {
            e.push_back(empty_model_entry()); // written below, once its textures' place is known
            continue;
        }
        texture_desc t;
        place_font(m.recipe.section_id, entry, &t);
        if (t.rgba.empty()) t = nameentry_entry(entry, m.recipe.language);
        e.push_back(texture_entry(t));
    }
    // The flip-books: their frames follow the blocks; a block counts its first frame from the
    // section's first texture entry (entry 1), the model its textures among the textures.
    const u32 first_frame_entry = kFireBlockFirst + 10;
    // Entries are numbered from 0 but the blocks count from entry 1, hence the - 1: the first
    // block names 125 for entry 126, and the next one 141.
    for (u32 f = 0; f < 10; ++f)
        e.push_back(anim_texture_entry(kFireFrames, first_frame_entry + f * kFireFrames - 1, false));
    // Taken before the frames are pushed, so the count is also the place of the first frame among
    // the textures; counting later would point the model past its own.
    const s32 textures_before = s32(std::count_if(e.begin(), e.end(), [](const section_entry& s) { return s.is_texture; }));
    for (u32 f = 0; f < 10; ++f)
        for (u32 i = 0; i < kFireFrames; ++i) {
            // The first frame keeps the plain name that the materials of fire_model use; the
            // others add _1 to _15.
            const std::string name = i == 0 ? kFlameNames[f] : std::string(kFlameNames[f]) + "_" + std::to_string(i);
            e.push_back(texture_entry(flame_frame(name, f, i)));
        }
    // Overwrites the placeholder where it stands, which leaves the later entry numbers as they
    // were. The last two arguments are the places of the first and last of the 160 frames among
    // the textures.
    e[kFireModelEntry] = stream_model_entry(fire_model(), textures_before, textures_before + 10 * s32(kFireFrames) - 1);
    return write_section(m.recipe.section_id, e);
}

} // namespace content
