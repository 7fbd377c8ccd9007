#include "content/pause_art.h"

#include "content/font_sheets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

namespace {

struct colour {
    f32 r, g, b;
};

const colour kLacquer = {0.10f, 0.05f, 0.06f};
const colour kGold = {0.93f, 0.74f, 0.32f};
const colour kDeepGold = {0.42f, 0.27f, 0.08f};
const colour kIvory = {0.98f, 0.94f, 0.84f};
const colour kEmber = {0.95f, 0.42f, 0.16f};

// A picture drawn top row first, with straight alpha; "over" lays colour on what is there.
class picture {
  public:
    picture(u32 w, u32 h) : w_(w), h_(h), px_(size_t(w) * h * 4, 0) {}

    void over(s32 x, s32 y, colour c, f32 a) {
        if (x < 0 || y < 0 || x >= s32(w_) || y >= s32(h_) || a <= 0.0f) return;
        a = std::min(a, 1.0f);
        u8* p = &px_[(size_t(y) * w_ + size_t(x)) * 4];
        const f32 below = p[3] / 255.0f;
        const f32 out = a + below * (1.0f - a);
        const f32 src[3] = {c.r, c.g, c.b};
        for (s32 k = 0; k < 3; ++k) {
            const f32 v = (src[k] * a + p[k] / 255.0f * below * (1.0f - a)) / out;
            p[k] = u8(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
        p[3] = u8(std::clamp(out, 0.0f, 1.0f) * 255.0f + 0.5f);
    }

    // A rounded box from (x0, y0) to (x1, y1), its colour shaded from top to bottom.
    void box(f32 x0, f32 y0, f32 x1, f32 y1, f32 radius, colour top, colour bottom, f32 a) {
        for (s32 y = s32(y0); y < s32(std::ceil(y1)); ++y)
            for (s32 x = s32(x0); x < s32(std::ceil(x1)); ++x) {
                const f32 px = f32(x) + 0.5f, py = f32(y) + 0.5f;
                const f32 dx = std::max({x0 + radius - px, 0.0f, px - (x1 - radius)});
                const f32 dy = std::max({y0 + radius - py, 0.0f, py - (y1 - radius)});
                const f32 cover = std::clamp(radius - std::hypot(dx, dy) + 0.5f, 0.0f, 1.0f);
                const f32 t = (py - y0) / std::max(y1 - y0, 1.0f);
                over(x, y, {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                            top.b + (bottom.b - top.b) * t},
                     a * cover);
            }
    }

    // A lacquered panel inside a double gold rim.
    void panel(f32 x0, f32 y0, f32 x1, f32 y1, f32 a = 1.0f) {
        box(x0, y0, x1, y1, 10, kGold, kDeepGold, a);
        box(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 8, kDeepGold, {0.2f, 0.12f, 0.03f}, a);
        box(x0 + 5, y0 + 5, x1 - 5, y1 - 5, 6, {0.22f, 0.08f, 0.08f}, kLacquer, a);
    }

    void line(f32 x0, f32 x1, f32 y, colour c, f32 a) {
        for (s32 x = s32(x0); x < s32(x1); ++x) {
            const f32 t = (f32(x) - x0) / std::max(x1 - x0, 1.0f);
            over(x, s32(y), c, a * std::sin(t * 3.14159f)); // fades out at both ends
        }
    }

    // Text in a font sheet scaled by k, its cell's top-left at (x, y); in the sheet's own colours
    // (the button glyphs) when c is 0.
    void text(const font_sheet& f, const std::string& s, f32 x, f32 y, f32 k, const colour* c,
              f32 a = 1.0f) {
        for (unsigned char ch : s) {
            if (ch < 32) continue;
            const font_glyph& g = f.glyphs[ch - 32];
            if (!g.width) continue;
            const u32 cell = g.row * (f.line_height + 1) + 1;
            for (s32 yy = 0; yy < s32(std::ceil(f32(f.line_height) * k)); ++yy)
                for (s32 xx = 0; xx < s32(std::ceil(f32(g.width) * k)); ++xx) {
                    const u32 sx = std::min<u32>(g.x + u32(f32(xx) / k), g.x + g.width - 1);
                    const u32 sy = std::min<u32>(cell + u32(f32(yy) / k), f.height - 1);
                    const u8* t = &f.rgba[(size_t(sy) * f.width + sx) * 4];
                    over(s32(x) + xx, s32(y) + yy, c ? *c : colour{t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f},
                         a * t[3] / 255.0f);
                }
            x += f32(g.width) * k;
        }
    }
    static f32 width_of(const font_sheet& f, const std::string& s, f32 k) {
        f32 w = 0;
        for (unsigned char ch : s)
            if (ch >= 32) w += f32(f.glyphs[ch - 32].width) * k;
        return w;
    }
    // Shadowed lettering, centred on cx (align 0) or starting at cx (align 1).
    void lettering(const font_sheet& f, const std::string& s, f32 cx, f32 y, f32 k, colour c,
                   s32 align = 0) {
        const f32 x = align ? cx : cx - width_of(f, s, k) / 2.0f;
        const colour shadow = {0, 0, 0};
        text(f, s, x + 2, y + 2, k, &shadow, 0.7f);
        text(f, s, x, y, k, &c);
    }

    texture_desc texture(const std::string& name) const {
        texture_desc t;
        t.name = name;
        t.width = t.original_width = w_;
        t.height = t.original_height = h_;
        t.rgba = px_;
        return t;
    }
    // The w x h part from (x0, y0) as a texture of its own.
    texture_desc part(const std::string& name, u32 x0, u32 y0, u32 w, u32 h) const {
        picture p(w, h);
        for (u32 y = 0; y < h; ++y)
            std::copy_n(&px_[(size_t(y0 + y) * w_ + x0) * 4], size_t(w) * 4, &p.px_[size_t(y) * w * 4]);
        return p.texture(name);
    }

  private:
    u32 w_, h_;
    std::vector<u8> px_;
};

const font_sheet* sheet(const char* record) {
    for (const font_sheet& s : font_sheets())
        if (s.record == record) return &s;
    return nullptr;
}

// The menus' words by language (English, Spanish, German, French, Italian), Latin-1.
enum word {
    W_PAUSE,
    W_CONTINUE,
    W_MOVELIST,
    W_PLAYER_SELECT,
    W_MAIN_MENU,
    W_RESUME,
    W_QUIT_MATCH,
    W_QUIT_GAME,
    W_YES_NO,
    W_COMMON_MOVES,
    W_HINT_STYLE,
    W_HINT_MOVE,
    W_HINT_PAGE,
    W_HINT_BACK,
    W_COUNT
};
const char* const kWords[W_COUNT][5] = {
    {"PAUSE", "PAUSA", "PAUSE", "PAUSE", "PAUSA"},
    {"CONTINUE", "CONTINUAR", "WEITER", "CONTINUER", "CONTINUA"},
    {"MOVE LIST", "GOLPES", "TECHNIKEN", "COUPS", "MOSSE"},
    {"PLAYER SELECT", "ELEGIR LUCHADOR", "K\xC4MPFERWAHL", "CHOIX DU JOUEUR", "SCELTA LOTTATORE"},
    {"MAIN MENU", "MEN\xDA PRINCIPAL", "HAUPTMEN\xDC", "MENU PRINCIPAL", "MEN\xD9 PRINCIPALE"},
    {"RESUME", "REANUDAR", "FORTSETZEN", "REPRENDRE", "RIPRENDI"},
    {"QUIT THE MATCH?", "\xBF" "ABANDONAR?", "KAMPF BEENDEN?", "QUITTER LE COMBAT ?", "ABBANDONARE?"},
    {"QUIT THE GAME?", "\xBFSALIR DEL JUEGO?", "SPIEL BEENDEN?", "QUITTER LE JEU ?", "USCIRE DAL GIOCO?"},
    {"A  YES      B  NO", "A  S\xCD      B  NO", "A  JA      B  NEIN", "A  OUI      B  NON", "A  S\xCC      B  NO"},
    {"COMMON MOVES", "GOLPES COMUNES", "GRUNDTECHNIKEN", "COUPS COMMUNS", "MOSSE COMUNI"},
    {"STYLE", "ESTILO", "STIL", "STYLE", "STILE"},
    {"MOVE", "GOLPE", "TECHNIK", "COUP", "MOSSA"},
    {"PAGE", "P\xC1GINA", "SEITE", "PAGE", "PAGINA"},
    {"BACK", "VOLVER", "ZUR\xDC" "CK", "RETOUR", "INDIETRO"},
};

const char* word_of(word w, s32 language) {
    return kWords[w][language >= 0 && language < 5 ? language : 0];
}

// Scaled to fit max_w.
f32 fit(const font_sheet& f, const std::string& s, f32 k, f32 max_w) {
    return std::min(k, max_w / std::max(picture::width_of(f, s, 1.0f), 1.0f));
}

// A 256 x 160 panel (standing at (192, 197)) with a gold heading and a rule under it.
picture titled_panel(const char* font, const std::string& heading, f32 y, f32 rule_y, f32 alpha) {
    picture p(256, 160);
    p.panel(4, 2, 252, 158, alpha);
    if (const font_sheet* f = sheet(font)) {
        p.lettering(*f, heading, 128, y, fit(*f, heading, 0.9f, 224), kGold);
        p.line(30, 226, rule_y, kGold, 0.8f);
    }
    return p;
}

// The menu panel: its rows at the heights the menu places its cursor.
texture_desc menu_panel(const std::string& name, const word* rows, s32 count, s32 first_row,
                        s32 language) {
    picture p = titled_panel("font_morviksilver30_data", word_of(W_PAUSE, language), 10, 44, 0.94f);
    const font_sheet* body = sheet("font_wexlingray20");
    if (body)
        for (s32 i = 0; i < count; ++i) {
            // A row's text stands on the cursor's bottom edge (menu y - 25 per row).
            const f32 bottom = 72.0f + 25.0f * f32(first_row + i);
            const std::string s = word_of(rows[i], language);
            const f32 k = fit(*body, s, 0.8f, 180);
            p.lettering(*body, s, 56, bottom - f32(body->line_height) * k + 2, k, kIvory, 1);
        }
    return p.texture(name);
}

// The row cursor: an ember glow behind the row, a gold flame mark at its left.
texture_desc cursor() {
    picture p(200, 24);
    p.box(0, 1, 200, 23, 10, {0.95f, 0.55f, 0.2f}, {0.6f, 0.2f, 0.05f}, 0.45f);
    p.box(1, 2, 199, 4, 1, kIvory, kGold, 0.35f);
    for (s32 y = 0; y < 24; ++y)
        for (s32 x = 0; x < 14; ++x) {
            const f32 dx = f32(x) - 2.0f, dy = std::fabs(f32(y) + 0.5f - 12.0f);
            if (dy < 9.0f - dx * 0.8f && dx >= 0) p.over(x + 2, y, kGold, 1.0f);
        }
    return p.texture("pause_cursor");
}

// The question over the menu, room left under it for the wager warning.
texture_desc quit_question(const std::string& name, word question, s32 language) {
    picture p = titled_panel("font_morviksilver24_data", word_of(question, language), 18, 56, 0.97f);
    if (const font_sheet* body = sheet("font_wexlingray20")) {
        const std::string a = word_of(W_YES_NO, language);
        p.lettering(*body, a, 128, 124, fit(*body, a, 0.8f, 220), kIvory);
    }
    return p.texture(name);
}

} // namespace

bool pause_menu_art(u32 row, s32 language, texture_desc* t) {
    static const word kFightRows[4] = {W_CONTINUE, W_MOVELIST, W_PLAYER_SELECT, W_MAIN_MENU};
    static const word kMiniGameRows[2] = {W_RESUME, W_MAIN_MENU};
    switch (row) {
    case 0x8C: *t = menu_panel("pause_menu", kFightRows, 4, 0, language); return true;
    case 0x8D: *t = cursor(); return true;
    case 0x8E: *t = quit_question("pause_quit", W_QUIT_MATCH, language); return true;
    // The mini-games' two rows stand where the fight menu's last two do.
    case 0x8F: *t = menu_panel("minigame_pause", kMiniGameRows, 2, 2, language); return true;
    case 0x90: *t = quit_question("minigame_quit", W_QUIT_GAME, language); return true;
    default: return false;
    }
}

bytes movelist_art_section(const manifest_member& m) {
    const s32 language = m.recipe.language;
    // The panel covers x 64..576 and y 67..579 of the screen in four 256 x 256 quarters; its
    // picture's row r is screen y 579 - r. The frame stops at y 430, under the screen's top.
    picture panel(512, 512);
    const f32 top = 579.0f - 430.0f, bottom = 512.0f - 4.0f;
    panel.panel(0, top, 512, bottom, 0.96f);
    // The header (icon, fighter, list title) set off by a gold line over the moves; a frame for
    // the profile icon at (89, 373).
    panel.line(20, 492, 579.0f - 371.0f, kGold, 0.9f);
    panel.box(21, 579.0f - 411.0f, 63, 579.0f - 369.0f, 6, {0.3f, 0.16f, 0.1f}, kLacquer, 0.9f);
    std::vector<section_entry> e;
    const char* const kQuarters[4] = {"movelist_tl", "movelist_tr", "movelist_bl", "movelist_br"};
    for (u32 i = 0; i < 4; ++i)
        e.push_back(texture_entry(panel.part(kQuarters[i], (i % 2) * 256, (i / 2) * 256, 256, 256)));
    // The highlight bar: stretched 119.5 by 11.75 over a line, one warm translucent tone.
    picture bar(4, 4);
    bar.box(0, 0, 4, 4, 0, kEmber, kEmber, 0.38f);
    e.push_back(texture_entry(bar.texture("movelist_bar")));
    // The common moves' title, 223 wide like a style's.
    picture title(224, 40);
    if (const font_sheet* f = sheet("font_morviksilver24_data")) {
        const std::string s = word_of(W_COMMON_MOVES, language);
        title.lettering(*f, s, 112, 4, fit(*f, s, 1.0f, 216), kGold);
    }
    e.push_back(texture_entry(title.texture("movelist_common")));
    // The hints along the bottom: the glyphs of font 9 for the arrows and buttons.
    picture hint(548, 32);
    const font_sheet* glyphs = sheet("font_movelist");
    const font_sheet* words = sheet("font_wexlingray20");
    if (glyphs && words) {
        const struct {
            const char* keys;
            word label;
        } kHints[4] = {{"we", W_HINT_STYLE}, {"ns", W_HINT_MOVE}, {"lR", W_HINT_PAGE},
                       {"B", W_HINT_BACK}};
        f32 x = 4;
        for (const auto& h : kHints) {
            hint.text(*glyphs, h.keys, x, 1, 1.0f, nullptr);
            x += picture::width_of(*glyphs, h.keys, 1.0f) + 4;
            const std::string s = word_of(h.label, language);
            hint.lettering(*words, s, x, 6, 0.7f, kIvory, 1);
            x += picture::width_of(*words, s, 0.7f) + 22;
        }
    }
    e.push_back(texture_entry(hint.texture("movelist_hints")));
    return write_section(m.recipe.section_id, e);
}

} // namespace content
