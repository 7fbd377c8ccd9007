// The options screens' art, in the hall's bronze and ember gold over dark stone, so that they
// read as rooms of the same hall as mode select.
#include "content/options_art.h"

#include "content/disc_builder.h"
#include "content/menu_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace content {

namespace {

constexpr colour kStone{0.07f, 0.05f, 0.05f};
constexpr colour kDeepStone{0.02f, 0.015f, 0.02f};
constexpr colour kCarved{0.80f, 0.66f, 0.46f};
constexpr colour kWhite{1.0f, 1.0f, 1.0f};


// A null sheet means no lettering. The text helpers below return early on it, and code that calls
// picture::text itself tests the pointer first, so a picture without its font is still stored and
// the entries after it keep their numbers.
const font_sheet* serif() {
    return font("font_morviksilver20_data");
}
const font_sheet* sans() {
    return font("font_wexlingray14_data");
}

// Text drawn with its bottom at screen row y of a picture standing at screen y0 (y up).
void text_at(picture& p, const font_sheet* f, const std::string& s, s32 x, s32 screen_y, s32 y0,
             f32 height, colour c, bool shadow = true) {
    if (!f) return;
    // Rows count down from the top and screen heights count up, so the flip takes off the text
    // height as well. A title at 428, 30 tall, in a 480-row picture starts at row 480 - 428 - 30 =
    // 22. With y0 = 0 on a panel picture, screen_y simply counts from that picture's own bottom
    // edge.
    const s32 top = s32(p.h) - (screen_y - y0) - s32(height);
    p.text(*f, s, x, top, height, c, 1.0f, shadow);
}
void text_centred(picture& p, const font_sheet* f, const std::string& s, s32 cx, s32 screen_y, s32 y0,
                  f32 height, colour c) {
    // The test in text_at would come too late here, because the sheet is dereferenced for
    // text_width while the arguments are still being worked out.
    if (!f) return;
    text_at(p, f, s, cx - picture::text_width(*f, s, height) / 2, screen_y, y0, height, c);
}
void text_right(picture& p, const font_sheet* f, const std::string& s, s32 right, s32 screen_y, s32 y0,
                f32 height, colour c) {
    if (!f) return;
    text_at(p, f, s, right - picture::text_width(*f, s, height), screen_y, y0, height, c);
}

// A gilded frame line around a box (picture coordinates, rows top first).
void rim(picture& p, f32 x0, f32 y0, f32 x1, f32 y1, colour c, f32 a) {
    // Both ends are inclusive, so x1 and y1 name the last column and row drawn, not one past them.
    // Both loops reach the corners, which are therefore put twice.
    for (s32 x = s32(x0); x <= s32(x1); ++x) {
        p.put(x, s32(y0), c, a);
        p.put(x, s32(y1), c, a);
    }
    for (s32 y = s32(y0); y <= s32(y1); ++y) {
        p.put(s32(x0), y, c, a);
        p.put(s32(x1), y, c, a);
    }
}

// The hall's dark stone with embers glowing low at both sides and a faint gilded border.
picture stone_room(u32 w, u32 h, f32 scale) {
    // The fixed positions are for a room 640 wide and shrink with scale, so w must be 640 * scale
    // or the right-hand glow and border miss the edge. At scale 0.5 the block joints stand 28 rows
    // apart and the last one, at 224, still falls inside 240 rows.
    picture p(w, h);
    p.slab(0, 0, f32(w), f32(h), 0, kStone, kDeepStone, 1.0f);
    for (s32 i = 0; i < 9; ++i) { // worn blocks of the wall
        const f32 y = f32(i) * 56.0f * scale;
        for (s32 x = 0; x < s32(w); ++x) p.put(x, s32(y), {0.0f, 0.0f, 0.0f}, 0.35f);
    }
    p.glow(0, f32(h) * 0.9f, 140 * scale, kEmber, 0.30f);
    p.glow(640 * scale, f32(h) * 0.9f, 140 * scale, kEmber, 0.30f);
    p.glow(320 * scale, -40 * scale, 220 * scale, kEmber, 0.18f);
    rim(p, 8 * scale, 8 * scale, 632 * scale - 1, f32(h) - 8 * scale, kGold, 0.35f);
    return p;
}

// Cuts the picture at column left_w and stores left before right, taking two entry numbers. The
// texture sizes are given multiplied by nominal_scale while the pixels stay as they are: a 320 x
// 240 picture cut at 256 with scale 2 becomes 512 x 480 and 128 x 480. Both widths must keep to
// the multiple of 4 described below.
void add_halves(const picture& full, u32 left_w, const std::string& name, u32 nominal_scale,
                std::vector<section_entry>* e) {
    const u32 right_w = full.w - left_w;
    e->push_back(texture_entry(full.crop(0, left_w).texture(name + "_l", left_w * nominal_scale, full.h * nominal_scale)));
    e->push_back(texture_entry(full.crop(left_w, right_w).texture(name + "_r", right_w * nominal_scale, full.h * nominal_scale)));
}

// Texels are encoded in 4 x 4 tiles: every picture's sides are multiples of 4.
texture_desc tex(const picture& p, const std::string& name) {
    // The size given equals the pixel size, so unlike the halves of a background nothing is
    // scaled.
    return p.texture(name, p.w, p.h);
}

// A button disc or trigger with its letter, as the controller shows it.
texture_desc button_picture(const std::string& letter, colour face, bool trigger, f32 size,
                            const std::string& name) {
    picture p(32, 32);
    // The radius is 15 at size 1, which leaves a pixel free around the middle at (16, 16) of the
    // 32 x 32 picture. A size above 1 would run into the edge.
    const f32 r = 15.0f * size;
    if (trigger) {
        p.slab(16 - r, 16 - r * 0.7f, 16 + r, 16 + r * 0.7f, 6, face, {face.r * 0.55f, face.g * 0.55f, face.b * 0.55f}, 1.0f);
        rim(p, 16 - r + 2, 16 - r * 0.7f + 1, 16 + r - 3, 16 + r * 0.7f - 2, kWhite, 0.25f);
    } else {
        for (s32 y = 0; y < 32; ++y)
            for (s32 x = 0; x < 32; ++x) {
                const f32 d = std::hypot(f32(x) + 0.5f - 16, f32(y) + 0.5f - 16);
                // Softens the disc's edge over one pixel. With r = 15 a pixel centre 14.5 away is
                // fully covered, one 15 away half covered, and one 15.5 away not at all.
                const f32 cover = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
                // The face darkens from 1.0 at the top row to about 0.66 at the bottom one, and a
                // highlight of up to 0.2 is added that fades out at 0.6 of the radius.
                const f32 shade = 1.0f - 0.35f * (f32(y) / 32.0f) + 0.2f * std::max(0.0f, 1.0f - d / (r * 0.6f));
                p.put(x, y, {face.r * shade, face.g * shade, face.b * shade}, cover);
            }
        p.glow(12, 11, r * 0.5f, kWhite, 0.30f);
    }
    if (const font_sheet* f = sans()) {
        // Two characters such as "L2" get the smaller height so that they fit on the face.
        const f32 height = letter.size() > 1 ? 12.0f : 16.0f;
        const s32 w = picture::text_width(*f, letter, height);
        p.text(*f, letter, 16 - w / 2, s32(16 - height / 2), height, kWhite, 1.0f, true);
    }
    return tex(p, name);
}

// ---- the controller set-up (0x253) ----

const names5 kSetupTitle = {"CONTROLLER SETUP", "CONFIGURAR MANDO", "CONTROLLER-SETUP",
                            "CONFIGURATION MANETTE", "CONFIGURA CONTROLLER"};
// The function rows 0, 1, 2, 4, 5, 6, 7 and the rows 8 and 9.
const names5 kRowNames[9] = {
    {"ATTACK 1", "ATAQUE 1", "ANGRIFF 1", "ATTAQUE 1", "ATTACCO 1"},
    {"ATTACK 2", "ATAQUE 2", "ANGRIFF 2", "ATTAQUE 2", "ATTACCO 2"},
    {"ATTACK 3", "ATAQUE 3", "ANGRIFF 3", "ATTAQUE 3", "ATTACCO 3"},
    {"ATTACK 4", "ATAQUE 4", "ANGRIFF 4", "ATTAQUE 4", "ATTACCO 4"},
    {"STYLE", "ESTILO", "STIL", "STYLE", "STILE"},
    {"ATTACK 5", "ATAQUE 5", "ANGRIFF 5", "ATTAQUE 5", "ATTACCO 5"},
    {"BLOCK", "BLOQUEO", "BLOCKEN", "PARADE", "PARATA"},
    {"DEFAULT SETTINGS", "VALORES INICIALES", "STANDARDWERTE", "PAR D\xC9" "FAUT", "PREDEFINITI"},
    {"EXIT", "SALIR", "BEENDEN", "QUITTER", "ESCI"}};
const names5 kQuestion1 = {"SAVE SETTINGS", "\xBFGUARDAR AJUSTES", "EINSTELLUNGEN", "SAUVEGARDER",
                           "SALVARE LE"};
const names5 kQuestion2 = {"TO YOUR PROFILE?", "EN TU PERFIL?", "IM PROFIL SPEICHERN?",
                           "DANS LE PROFIL ?", "IMPOSTAZIONI?"};
const names5 kYes = {"YES", "S\xCD", "JA", "OUI", "S\xCC"};
const names5 kNo = {"NO", "NO", "NEIN", "NON", "NO"};
const names5 kSaved = {"SETTINGS SAVED", "AJUSTES GUARDADOS", "GESPEICHERT", "SAUVEGARD\xC9",
                       "SALVATO"};
// The German literal is split after \xDC because a hex escape swallows every hex digit that
// follows, and the C of "CK" is one. Keep such splits when editing accented text; letters past F,
// as in "ATR\xC1S", need none.
const names5 kBack = {"BACK", "ATR\xC1S", "ZUR\xDC" "CK", "RETOUR", "INDIETRO"};

// The position in this list picks the label in kRowNames, and the value picks the height in
// kIconY: position 3 is STYLE and belongs to row 4. Row 3 is left out because it is the rumble
// row, which gets a symbol in place of a label.
constexpr s32 kFunctionRows[7] = {0, 1, 2, 4, 5, 6, 7};
// Indexed by row number, with heights counted up from the screen's bottom. The function rows step
// down by 42 (351, 309, 267, 225 and so on), while row 3 breaks the sequence at 216 because it
// stands at the column's left side, beside row 4.
constexpr s32 kIconY[10] = {351, 309, 267, 216, 225, 183, 141, 99, 48, 29};

// The rumble symbol: a pad shape with waves, its cursor frame standing 2 pixels to the right.
void rumble_symbol(picture& p, s32 x, s32 screen_y, s32 y0) {
    const f32 top = f32(s32(p.h) - (screen_y - y0) - 32);
    p.slab(f32(x) + 8, top + 10, f32(x) + 26, top + 24, 5, {0.55f, 0.55f, 0.6f}, {0.3f, 0.3f, 0.34f}, 1.0f);
    for (s32 k = 0; k < 2; ++k)
        for (s32 a = -6; a <= 6; ++a) {
            // Runs from -1 to 1 along a wave, so 2 * (1 - t * t) bows it outwards by 2 pixels at
            // its middle and by none at its ends. The outer wave (k = 1) stands 3 pixels further
            // out and is taller, 1.1 rows a step against 0.8. Both centre on row top + 17, the
            // middle of the pad.
            const f32 t = f32(a) / 6.0f;
            p.put(x + 5 - 3 * k - s32(2 * (1 - t * t)), s32(top + 17 + a * (0.8f + 0.3f * k)), kGold, 0.8f);
            p.put(x + 29 + 3 * k + s32(2 * (1 - t * t)), s32(top + 17 + a * (0.8f + 0.3f * k)), kGold, 0.8f);
        }
}

// Paints the fixed parts of the screen for both players into one picture, and stores it as entries
// 0 and 1. The second column is the first one moved right by 283, so a change to a position here
// applies to both players.
void setup_background(s32 language, std::vector<section_entry>* e) {
    picture p = stone_room(640, 480, 1.0f);
    text_centred(p, serif(), kSetupTitle[language], 320, 428, 0, 30, kGold);
    for (s32 k = 200; k < 440; ++k) p.put(k, 480 - 424, kGold, 0.7f * std::sin(f32(k - 200) / 240 * 3.14159f));
    for (s32 player = 0; player < 2; ++player) {
        // The column lies under the player's panels (212 wide from x 54 or 337, y 0 to 384).
        const s32 dx = player * 283;
        // The lower edge is at row 492, 12 rows below the picture, so the column seems to run off
        // the screen instead of ending in a visible bottom edge.
        p.slab(f32(54 + dx), f32(480 - 384), f32(266 + dx), 480 + 12, 12, kBronze, kDarkBronze, 0.85f);
        rim(p, f32(58 + dx), f32(480 - 380), f32(262 + dx), 476, kGold, 0.45f);
        for (s32 i = 0; i < 7; ++i) {
            const s32 row = kFunctionRows[i];
            const s32 y = kIconY[row];
            // A well for a 32 x 32 button picture standing at y, with 2 rows to spare above and
            // below. For row 0, y = 351 gives rows 95 to 131. The 14-high label at y + 9 has its
            // middle at y + 16, level with the middle of the icon.
            p.slab(f32(186 + dx), f32(480 - (y + 34)), f32(224 + dx), f32(480 - (y - 2)), 8, kDarkBronze, kStone, 0.9f);
            text_right(p, sans(), kRowNames[i][language], 178 + dx, y + 9, 0, 14, kCarved);
        }
        rumble_symbol(p, 50 + dx, kIconY[3], 0);
        text_at(p, sans(), kRowNames[7][language], 80 + dx, 51, 0, 14, kCarved);
        text_at(p, sans(), kRowNames[8][language], 80 + dx, 32, 0, 14, kCarved);
    }
    add_halves(p, 512, "cnt_bg", 1, e);
}

// Draws one part of a plate 212 wide that is split over two textures, 256 and 128 rows high, 384
// together. Each part's slab runs 14 rows past the edge where they meet, so that edge is cut
// straight and no rounded corners show in the middle of the panel. The columns from 212 on are
// left undrawn; they only fill the width up to 256.
picture panel(u32 w, u32 h, bool top_part) {
    picture p(w, h);
    p.slab(0, top_part ? 4.0f : -14.0f, 212, top_part ? f32(h) + 14 : f32(h) - 4, 12, kBronze, kDarkBronze, 1.0f);
    rim(p, 4, top_part ? 8.0f : 0.0f, 207, top_part ? f32(h) - 1 : f32(h) - 8, kGold, 0.5f);
    return p;
}

// An entry's number is its place in e, so the order of the push_back calls is part of the format.
// The background must come first to take 0 and 1, and a new picture put in the middle would shift
// those after it.
void setup_art(s32 language, std::vector<section_entry>* e) {
    setup_background(language, e);
    // 2 to 9: the buttons of L1, L2, R1, R2, X-like RRT, B-like RLT, Y-like RUP, A-like RDN.
    const colour grey{0.62f, 0.62f, 0.66f}, violet{0.45f, 0.25f, 0.75f}, red{0.80f, 0.12f, 0.10f},
        green{0.10f, 0.62f, 0.35f};
    e->push_back(texture_entry(button_picture("L", grey, true, 1.0f, "cnt_btn_l")));
    e->push_back(texture_entry(button_picture("L2", {0.4f, 0.4f, 0.44f}, true, 1.0f, "cnt_btn_l2")));
    e->push_back(texture_entry(button_picture("Z", violet, true, 0.85f, "cnt_btn_z")));
    e->push_back(texture_entry(button_picture("R", grey, true, 1.0f, "cnt_btn_r")));
    e->push_back(texture_entry(button_picture("X", {0.78f, 0.78f, 0.80f}, false, 0.8f, "cnt_btn_x")));
    e->push_back(texture_entry(button_picture("B", red, false, 0.8f, "cnt_btn_b")));
    e->push_back(texture_entry(button_picture("Y", {0.78f, 0.78f, 0.80f}, false, 0.8f, "cnt_btn_y")));
    e->push_back(texture_entry(button_picture("A", green, false, 1.0f, "cnt_btn_a")));
    // 10: the row cursor around an icon (standing 7 left of and 16 below it); 11: the bar of
    // rows 8 and 9; 12: the rumble row's frame.
    {
        picture c(48, 56);
        // Three nested outlines fade inwards with strengths 0.9, 0.65 and 0.4. An icon 7 columns
        // in and 16 rows above the bottom covers columns 7 to 38 and rows 8 to 39, so its middle
        // is about (23, 24), where the glow sits.
        for (s32 k = 0; k < 3; ++k) rim(c, f32(2 + k), f32(4 + k), f32(43 - k), f32(44 - k), kGold, 0.9f - 0.25f * f32(k));
        c.glow(23, 24, 26, kEmber, 0.25f);
        // A small arrow pointing up at the icon: 1 pixel wide in row 48, growing to 11 pixels in
        // row 53.
        for (s32 y = 0; y < 6; ++y)
            for (s32 x = -y; x <= y; ++x) c.put(23 + x, 48 + y, kGold, 1.0f);
        e->push_back(texture_entry(tex(c, "cnt_cursor")));
    }
    {
        picture c(192, 20);
        c.slab(0, 0, 190, 19, 6, {0.5f, 0.3f, 0.08f}, {0.25f, 0.12f, 0.03f}, 0.55f);
        rim(c, 1, 0, 188, 18, kGold, 0.9f);
        e->push_back(texture_entry(tex(c, "cnt_bar_cursor")));
    }
    {
        picture c(40, 60);
        for (s32 k = 0; k < 2; ++k) rim(c, f32(1 + k), f32(19 + k), f32(36 - k), f32(58 - k), kGold, 0.9f);
        c.glow(18, 38, 22, kEmber, 0.25f);
        e->push_back(texture_entry(tex(c, "cnt_rumble_cursor")));
    }
    // 13: rumble off, a red ring struck through.
    {
        picture c(32, 32);
        for (s32 y = 0; y < 32; ++y)
            for (s32 x = 0; x < 32; ++x) {
                // The ring is centred on column 17 because that is the middle of the pad drawn by
                // rumble_symbol (8 to 26).
                const f32 dx = f32(x) + 0.5f - 17, dy = f32(y) + 0.5f - 16;
                const f32 d = std::hypot(dx, dy);
                // Full strength within 1 pixel of radius 13, fading to nothing at radii 11 and 15.
                const f32 ring = std::clamp(2.0f - std::fabs(d - 13.0f), 0.0f, 1.0f);
                // |dx - dy| * 0.7071 is the distance from the diagonal running from top left to
                // bottom right. The bar stops at radius 13, and the larger of ring and bar is
                // taken below so that their overlap gets no extra strength.
                const f32 bar = std::clamp(2.0f - std::fabs(dx - dy) * 0.7071f, 0.0f, 1.0f) * (d < 13 ? 1.0f : 0.0f);
                c.put(x, y, {0.9f, 0.1f, 0.08f}, std::max(ring, bar));
            }
        e->push_back(texture_entry(tex(c, "cnt_rumble_off")));
    }
    // 14: a player's panel; 15: its leave question; 16: stored; 17: idle.
    e->push_back(texture_entry(tex(panel(256, 256, true), "cnt_panel")));
    {
        picture q = panel(256, 128, false);
        // Column 106 is the middle of the plate's 212 columns, not of the 256-wide texture. The
        // two lines start at rows 18 and 36, leaving the rows from 79 on for the two answers.
        text_centred(q, sans(), kQuestion1[language], 106, 96, 0, 14, kGold);
        text_centred(q, sans(), kQuestion2[language], 106, 78, 0, 14, kGold);
        q.slab(43, 79, 63, 99, 10, {0.15f, 0.75f, 0.42f}, {0.05f, 0.40f, 0.20f}, 1.0f);
        text_at(q, sans(), "A", 49, 34, 0, 12, kWhite);
        text_at(q, sans(), kYes[language], 68, 33, 0, 14, kCarved);
        q.slab(123, 79, 143, 99, 10, {0.90f, 0.20f, 0.15f}, {0.50f, 0.06f, 0.05f}, 1.0f);
        text_at(q, sans(), "B", 129, 34, 0, 12, kWhite);
        text_at(q, sans(), kNo[language], 146, 33, 0, 14, kCarved);
        e->push_back(texture_entry(tex(q, "cnt_panel_question")));
    }
    {
        picture q = panel(256, 128, false);
        q.glow(106, 50, 40, kEmber, 0.35f);
        text_centred(q, serif(), kSaved[language], 106, 70, 0, 18, kGold);
        e->push_back(texture_entry(tex(q, "cnt_panel_stored")));
    }
    {
        picture q = panel(256, 128, false);
        // A dim controller carved into the bronze.
        q.slab(66, 44, 146, 84, 18, kDarkBronze, kDarkBronze, 0.9f);
        // The grips mirror each other about column 106: 58 to 84 on the left, 128 to 154 on the
        // right. Moving one means moving the other by the same amount the opposite way.
        q.slab(58, 60, 84, 102, 12, kDarkBronze, kDarkBronze, 0.9f);
        q.slab(128, 60, 154, 102, 12, kDarkBronze, kDarkBronze, 0.9f);
        for (const auto& [x, y] : {std::pair{128.0f, 58.0f}, std::pair{120.0f, 66.0f}, std::pair{136.0f, 66.0f}})
            q.glow(x, y, 4, kCarved, 0.8f);
        q.glow(86, 62, 6, kCarved, 0.5f);
        e->push_back(texture_entry(tex(q, "cnt_panel_idle")));
    }
    // 18: the rows' divider; 19: the leave hint.
    {
        picture d(200, 4);
        // The half sine wave lets the line fade in from the left end, peak at column 100 and fade
        // out again, so it needs no end caps.
        for (s32 x = 0; x < 200; ++x) d.put(x, 1, kGold, 0.7f * std::sin(f32(x) / 200 * 3.14159f));
        e->push_back(texture_entry(tex(d, "cnt_divider")));
    }
    {
        picture h(140, 24);
        h.glow(11, 12, 10, {0.80f, 0.12f, 0.10f}, 1.0f);
        h.glow(11, 12, 6, kWhite, 0.3f);
        if (const font_sheet* f = sans()) {
            // Written straight with picture::text, so 5 is the top row of the lettering and not a
            // height from the bottom as in text_at.
            h.text(*f, "B", 11 - picture::text_width(*f, "B", 14.0f) / 2, 5, 14.0f, kWhite, 1.0f, false);
            h.text(*f, kBack[language], 26, 5, 14.0f, kGold, 1.0f, true);
        }
        e->push_back(texture_entry(tex(h, "cnt_back_hint")));
    }
}

// ---- the game options (0x254) ----

const names5 kReset = {"RESET TO DEFAULTS", "VALORES INICIALES", "STANDARDWERTE",
                       "PAR D\xC9" "FAUT", "PREDEFINITI"};
// Split after \xDC because the B that follows is a hex digit too.
const names5 kAccept = {"ACCEPT", "ACEPTAR", "\xDC" "BERNEHMEN", "VALIDER", "CONFERMA"};

// Stores ten entries, numbered by the order in which they are pushed. The pictures must fill 0 to
// 7 exactly, because the loop at the end asks for the fonts by the fixed numbers 8 and 9.
void options_art(s32 language, std::vector<section_entry>* e) {
    // 0, 1: the room at half size.
    {
        picture p = stone_room(320, 240, 0.5f);
        p.slab(40, 30, 280, 200, 12, kBronze, kDarkBronze, 0.55f);
        rim(p, 44, 34, 276, 196, kGold, 0.35f);
        add_halves(p, 256, "gopt_bg", 2, e);
    }
    // 2, 3: a row's label plate and value plate around the text band 23 to 41 above the row's y.
    {
        picture l(256, 52);
        // The plate reaches the right edge at 256 and the value plate starts at its own column 0,
        // so the two join without a gap when placed side by side. Rows 2 to 36 of 52 lie 16 to 50
        // above the picture's bottom, which leaves room around the text band.
        l.slab(4, 2, 256, 36, 10, kBronze, kDarkBronze, 1.0f);
        for (s32 x = 12; x < 256; ++x) l.put(x, 3, kGold, 0.7f);
        l.glow(22, 19, 10, kEmber, 0.7f);
        l.glow(22, 19, 4, kGold, 1.0f);
        e->push_back(texture_entry(tex(l, "gopt_row_label")));
        picture v(96, 52);
        v.slab(0, 2, 92, 36, 10, kDarkBronze, kStone, 1.0f);
        rim(v, 2, 4, 89, 34, kGold, 0.5f);
        e->push_back(texture_entry(tex(v, "gopt_row_value")));
    }
    // 4: the buttons' panel, the defaults above the confirmation (its cursor at 46 and 26).
    {
        picture b(232, 44);
        b.slab(0, 0, 232, 44, 8, kBronze, kDarkBronze, 1.0f);
        rim(b, 2, 2, 229, 41, kGold, 0.5f);
        if (const font_sheet* f = sans()) {
            // Both labels are centred on column 116, half of 232. They start at rows 3 and 24,
            // which keeps the two 14-high lines inside the rim.
            b.text(*f, kReset[language], 116 - picture::text_width(*f, kReset[language], 14) / 2, 3, 14, kCarved, 1.0f, true);
            b.text(*f, kAccept[language], 116 - picture::text_width(*f, kAccept[language], 14) / 2, 24, 14, kGold, 1.0f, true);
        }
        e->push_back(texture_entry(tex(b, "gopt_buttons")));
    }
    // 5: the rows' cursor around the value with its arrows; 6: the buttons' cursor bar.
    {
        picture c(128, 32);
        rim(c, 20, 1, 107, 30, kGold, 1.0f);
        rim(c, 21, 2, 106, 29, kGold, 0.5f);
        // Two arrowheads 13 rows high, flat on the outside and pointing inwards at the value. The
        // left one covers columns 4 to 10 in its middle row, the right one mirrors it from 123
        // down to 117.
        for (s32 y = -6; y <= 6; ++y)
            for (s32 x = 0; x <= 6 - std::abs(y); ++x) {
                c.put(4 + x, 16 + y, kEmber, 1.0f);
                c.put(123 - x, 16 + y, kEmber, 1.0f);
            }
        e->push_back(texture_entry(tex(c, "gopt_row_cursor")));
        picture d(240, 20);
        d.slab(0, 0, 240, 20, 6, {0.6f, 0.35f, 0.1f}, {0.3f, 0.15f, 0.04f}, 0.45f);
        rim(d, 1, 0, 238, 19, kGold, 0.9f);
        e->push_back(texture_entry(tex(d, "gopt_button_cursor")));
    }
    // 7: the title's rim, drawn above the title.
    {
        picture t(580, 48);
        for (s32 x = 0; x < 580; ++x) {
            // Zero at both ends and 1 in the middle, so the double lines at the top and bottom
            // fade out towards the sides. Rows 42 and 43 mirror rows 5 and 4.
            const f32 a = std::sin(f32(x) / 580 * 3.14159f);
            t.put(x, 4, kGold, a);
            t.put(x, 5, kGold, a * 0.5f);
            t.put(x, 43, kGold, a);
            t.put(x, 42, kGold, a * 0.5f);
        }
        for (const f32 x : {40.0f, 540.0f}) {
            t.glow(x, 24, 14, kEmber, 0.9f);
            t.glow(x, 24, 5, kGold, 1.0f);
        }
        e->push_back(texture_entry(tex(t, "gopt_title_rim")));
    }
    // place_font fills the description for the given section and entry, so the number passed must
    // match the place where the result is pushed.
    for (u32 entry : {8u, 9u}) {
        texture_desc f;
        place_font(0x254, entry, &f);
        e->push_back(texture_entry(f));
    }
}

// ---- the screen adjust (0x255) ----

const names5 kAdjustTitle = {"SCREEN ADJUST", "AJUSTE DE PANTALLA", "BILDSCHIRM EINSTELLEN",
                             "R\xC9" "GLAGE DE L'\xC9" "CRAN", "REGOLAZIONE SCHERMO"};
const names5 kAdjust1 = {"MOVE THE PICTURE WITH", "MUEVE LA IMAGEN CON", "VERSCHIEBE DAS BILD",
                         "D\xC9" "PLACEZ L'IMAGE AVEC", "SPOSTA L'IMMAGINE CON"};
const names5 kAdjust2 = {"THE CONTROL PAD", "EL PAD DE CONTROL", "MIT DEM STEUERKREUZ",
                         "LA CROIX DIRECTIONNELLE", "LA CROCE DIREZIONALE"};
const names5 kAdjust3 = {"B  CENTRE     A  DONE", "B  CENTRAR     A  ACEPTAR",
                         "B  ZENTRIEREN     A  FERTIG", "B  CENTRER     A  VALIDER",
                         "B  CENTRA     A  FATTO"};

// The instructions, centred on a plate 256 wide standing at (192, 82).
void instructions(picture& p, s32 x0, s32 y0, s32 language) {
    // The offsets hold for both callers because only the corner differs. On the 480-row background
    // with y0 = 82 the first line starts at row 344, 6 below the slab's top at 338; on the 60-row
    // plate with y0 = 0 it starts at row 6.
    text_centred(p, sans(), kAdjust1[language], x0 + 128, y0 + 40, 0, 14, kCarved);
    text_centred(p, sans(), kAdjust2[language], x0 + 128, y0 + 22, 0, 14, kCarved);
    text_centred(p, sans(), kAdjust3[language], x0 + 128, y0 + 3, 0, 14, kGold);
}

// Stores the background as entries 0 and 1 and the instructions' plate as entry 2. The title is
// painted into the background in the chosen language, the instructions only in English.
void adjust_art(s32 language, std::vector<section_entry>* e) {
    picture p = stone_room(640, 480, 1.0f);
    // The alignment pattern: corner arrows at the picture's edges, a grid and the centre cross.
    for (s32 x = 40; x < 600; x += 40)
        for (s32 y = 40; y < 440; ++y) p.put(x, y, kBronze, 0.5f);
    // The grid's step of 40 divides both 320 and 240, so the centre cross lies exactly on two grid
    // lines. Another step would have to keep that.
    for (s32 y = 40; y < 440; y += 40)
        for (s32 x = 40; x < 600; ++x) p.put(x, y, kBronze, 0.5f);
    for (s32 k = -30; k <= 30; ++k) {
        p.put(320 + k, 240, kGold, 1.0f);
        p.put(320, 240 + k, kGold, 1.0f);
    }
    p.glow(320, 240, 24, kEmber, 0.5f);
    // Each corner is given as its position and the direction pointing into the picture, so one
    // loop draws all four. They stand 2 pixels in from the edges: 637 = 639 - 2 and 477 = 479 - 2.
    for (const auto& [cx, cy, sx, sy] : {std::array{2, 2, 1, 1}, std::array{637, 2, -1, 1},
                                         std::array{2, 477, 1, -1}, std::array{637, 477, -1, -1}})
        for (s32 k = 0; k < 28; ++k)
            for (s32 t = 0; t < 3; ++t) {
                p.put(cx + sx * k, cy + sy * t, kGold, 1.0f);
                p.put(cx + sx * t, cy + sy * k, kGold, 1.0f);
                // The diagonal shaft advances one pixel for every two steps of k and so ends 15
                // pixels from the corner, about half the length of the 28-pixel arms.
                p.put(cx + sx * (k / 2 + t), cy + sy * (k / 2 + t), kEmber, 0.8f);
            }
    text_centred(p, serif(), kAdjustTitle[language], 320, 410, 0, 30, kGold);
    p.slab(192, f32(480 - 142), 448, f32(480 - 82), 8, kBronze, kDarkBronze, 0.95f);
    rim(p, 194, f32(480 - 140), 446, f32(480 - 84), kGold, 0.5f);
    // In other languages the slab stays blank here. It has the same 256 x 60 size as the plate
    // picture below, which carries the wording for them.
    if (language == 0) instructions(p, 192, 82, 0);
    add_halves(p, 512, "sadj_bg", 1, e);
    picture plate(256, 60);
    plate.slab(0, 0, 256, 60, 8, kBronze, kDarkBronze, 0.95f);
    rim(plate, 2, 2, 254, 58, kGold, 0.5f);
    instructions(plate, 0, 0, language);
    e->push_back(texture_entry(tex(plate, "sadj_plate")));
}

} // namespace

bytes options_art_section(const manifest_member& m) {
    const u32 id = m.recipe.section_id;
    // Each names5 is indexed with this value unchecked, so it must stay within the five languages.
    // A value outside the range takes the nearest end: -1 gives the English texts and 7 the
    // Italian ones.
    const s32 language = std::clamp(m.recipe.language, 0, 4);
    std::vector<section_entry> e;
    if (id == 0x253)
        setup_art(language, &e);
    else if (id == 0x254)
        options_art(language, &e);
    else
        adjust_art(language, &e);
    return write_section(id, e);
}

} // namespace content
