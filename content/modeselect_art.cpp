// The mode select's pictures, drawn in the hall's colours (dark bronze and ember gold): a name
// plate per row, split into a 256-pixel left half and a 64-pixel right half, lit when its row is
// under the cursor; a panel per list carrying the rows' names carved dim, whose border embers
// glow through four frames; the bottom bar with its select and back hints; the fire of the
// hall's braziers; and the gallery's notice background. Row names are in the section's
// language.
#include "content/modeselect_art.h"

#include "content/disc_builder.h"
#include "content/ending_art.h"
#include "content/font_sheets.h"
#include "content/menu_picture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

namespace {

constexpr colour kCarved{0.55f, 0.40f, 0.26f};

// Row names per list, five languages each (Latin-1).
const names5 kModeNames[8] = {
    {"ARCADE", "ARCADE", "ARCADE", "ARCADE", "ARCADE"},
    {"VERSUS", "VERSUS", "VERSUS", "VERSUS", "VERSUS"},
    {"PRACTICE", "PR\xC1" "CTICA", "TRAINING", "ENTRA\xCE" "NEMENT", "ALLENAMENTO"},
    {"OSTVARIN", "OSTVARIN", "OSTVARIN", "OSTVARIN", "OSTVARIN"},
    {"THE KELDROSS", "EL KELDROSS", "KELDROSS", "LE KELDROSS", "IL KELDROSS"},
    {"PLAYER PROFILE", "PERFIL", "SPIELERPROFIL", "PROFIL JOUEUR", "PROFILO"},
    {"OPTIONS", "OPCIONES", "OPTIONEN", "OPTIONS", "OPZIONI"},
    {"MEDRALT", "MEDRALT", "MEDRALT", "MEDRALT", "MEDRALT"}};
const names5 kOptionNames[4] = {
    {"GAME OPTIONS", "OPCIONES DE JUEGO", "SPIELOPTIONEN", "OPTIONS DE JEU", "OPZIONI DI GIOCO"},
    {"SOUND OPTIONS", "OPCIONES DE SONIDO", "TONOPTIONEN", "OPTIONS SON", "OPZIONI AUDIO"},
    {"CONTROLLER SETUP", "CONFIGURAR MANDO", "CONTROLLER-SETUP", "CONFIG. MANETTE",
     "CONFIG. CONTROLLER"},
    {"DISPLAY", "PANTALLA", "BILDSCHIRM", "AFFICHAGE", "SCHERMO"}};
const names5 kContentNames[8] = {
    {"UNLOCKED", "DESBLOQUEADO", "FREIGESCHALTET", "D\xC9" "BLOQU\xC9", "SBLOCCATI"},
    {"ENDINGS", "FINALES", "ABSPANNE", "FINS", "FINALI"},
    {"DEVELOPMENT", "DESARROLLO", "ENTWICKLUNG", "D\xC9" "VELOPPEMENT", "SVILUPPO"},
    {"PRIZES", "PREMIOS", "PREISE", "PRIX", "PREMI"},
    {"PRODUCTS", "PRODUCTOS", "PRODUKTE", "PRODUITS", "PRODOTTI"},
    {"MAKING OF QX", "C\xD3" "MO SE HIZO QX", "MAKING OF QX", "MAKING OF QX", "MAKING OF QX"},
    {"QX HISTORY", "HISTORIA DE QX", "QX-GESCHICHTE", "HISTOIRE DE QX", "STORIA DI QX"},
    {"VORLO", "VORLO", "VORLO", "VORLO", "VORLO"}};
const names5 kSelect = {"SELECT", "ELEGIR", "W\xC4HLEN", "CHOISIR", "SCEGLI"};
const names5 kBack = {"BACK", "ATR\xC1S", "ZUR\xDC" "CK", "RETOUR", "INDIETRO"};

// A row's lit name plate, 320 x 32: left half 256, right half 64.
constexpr u32 kPlateW = 320, kPlateH = 32;
// Where the names start on the plate, and on the panel (which stands 45 pixels further right).
constexpr s32 kNameX = 54;
constexpr s32 kNameHeight = 22;

void add_plate(const std::string& name, const char* text, std::vector<section_entry>* e) {
    picture p(kPlateW, kPlateH);
    p.slab(2, 2, kPlateW - 2.0f, kPlateH - 2.0f, 6, kBronze, kDarkBronze, 1.0f);
    p.glow(kNameX - 22.0f, 16, 18, kEmber, 0.9f);
    p.glow(kNameX - 22.0f, 16, 7, kGold, 1.0f);
    for (s32 x = 8; x < s32(kPlateW) - 8; ++x) { // gilded edges
        p.put(x, 2, kGold, 0.8f);
        p.put(x, kPlateH - 3, kGold, 0.6f);
    }
    if (const font_sheet* f = font("font_morviksilver20_data"))
        p.text(*f, text, kNameX, (s32(kPlateH) - kNameHeight) / 2, kNameHeight, kGold, 1.0f, true);
    e->push_back(texture_entry(p.crop(0, 256).texture(name + "_l", 256, kPlateH)));
    e->push_back(texture_entry(p.crop(256, 64).texture(name + "_r", 64, kPlateH)));
}

// The list panel's piece: 256 wide, height h, covering screen y from top - h to top, the rows'
// names carved at their rows (row r's plate stands at screen y first_y - spacing r).
picture panel_piece(u32 h, s32 top, const names5* names, s32 rows, s32 first_y, s32 plate_x,
                    s32 language, s32 frame) {
    picture p(256, h);
    const bool upper = top == 440;
    // Opaque: the texels keep five bits a channel (translucent ones keep four).
    p.slab(0, upper ? 6.0f : -12.0f, 252, upper ? f32(h) + 12 : f32(h) - 6, 14, kDarkBronze,
           kBronze, 1.0f);
    // Embers along the panel's right edge, their glow moving with the frame.
    for (s32 i = 0; i < s32(h) / 24; ++i) {
        const f32 y = 12.0f + 24.0f * f32(i) + 6.0f * std::sin(f32(frame + i) * 1.7f);
        const f32 k = 0.45f + 0.35f * std::sin(f32(frame * 2 + i * 3) * 0.9f);
        p.glow(246, y, 10, kEmber, k);
    }
    const font_sheet* f = font("font_morviksilver20_data");
    for (s32 r = 0; f && r < rows; ++r) {
        const s32 plate_y = first_y - 37 * r; // bottom of the plate, y up
        const s32 text_top = top - (plate_y + s32(kPlateH)) + (s32(kPlateH) - kNameHeight) / 2;
        p.text(*f, names[r][language], plate_x + kNameX - 65, text_top, kNameHeight, kCarved, 0.9f,
               false);
    }
    return p;
}

// An animated panel: its block, its frames after the row pictures (first_frame_row counted from
// the section's first texture).
void add_panel(u32 h, s32 top, const names5* names, s32 rows, s32 first_y, s32 plate_x,
               s32 language, const std::string& name, std::vector<section_entry>* blocks,
               std::vector<section_entry>* frames, u32 first_frame_row) {
    constexpr u32 kFrames = 4;
    (*blocks).push_back(anim_texture_entry(kFrames, first_frame_row + u32(frames->size()), false));
    for (u32 i = 0; i < kFrames; ++i)
        frames->push_back(texture_entry(
            panel_piece(h, top, names, rows, first_y, plate_x, language, s32(i))
                .texture(name + "_" + std::to_string(i), 256, h)));
}

texture_desc bar_piece(u32 w, const std::string& name) {
    picture p(w, 32);
    p.slab(-12, 4, f32(w) + 12, 30, 8, kBronze, kDarkBronze, 1.0f);
    for (u32 x = 0; x < w; ++x) p.put(s32(x), 4, kGold, 0.7f);
    return p.texture(name, w, 32);
}

texture_desc hint(const char* button, const char* word, colour c, const std::string& name) {
    picture p(100, 20);
    p.glow(10, 10, 9, c, 1.0f);
    p.glow(10, 10, 6, {1, 1, 1}, 0.35f);
    if (const font_sheet* f = font("font_wexlingray14_data")) {
        p.text(*f, button, 10 - picture::text_width(*f, button, 14.0f) / 2, 3, 14.0f, {1, 1, 1},
               1.0f, false);
        p.text(*f, word, 24, 3, 14.0f, kGold, 1.0f, true);
    }
    return p.texture(name, 100, 20);
}

// A frame of the braziers' fire.
texture_desc fire_frame(u32 i) {
    picture p(32, 32);
    for (s32 k = 0; k < 5; ++k) {
        const f32 x = 16.0f + 5.0f * std::sin(f32(i * 3 + k) * 1.3f);
        const f32 y = 26.0f - 4.0f * f32(k) - 2.0f * std::sin(f32(i + k));
        p.glow(x, y, 9.0f - f32(k), k < 2 ? kEmber : kGold, 0.9f);
    }
    return p.texture("hol_potfire_" + std::to_string(i), 32, 32);
}

void mode_art(s32 language, std::vector<section_entry>* e) {
    // Entry 0: the braziers' fire, frames at the end.
    e->push_back(anim_texture_entry(4, 21, false)); // rows counted from the first texture, row 1
    // Entries 1 to 16: the rows' plates, by the rows' order in mode_sel_art_tbl.
    static constexpr s32 kRowOfPair[8] = {0, 3, 7, 4, 6, 2, 5, 1}; // pairs 1-2, 3-4, ...
    for (s32 pair = 0; pair < 8; ++pair) {
        const s32 row = kRowOfPair[pair];
        add_plate("msel_row" + std::to_string(row), kModeNames[row][language], e);
    }
    e->push_back(texture_entry(bar_piece(256, "msel_bar_l")));
    e->push_back(texture_entry(bar_piece(64, "msel_bar_r")));
    e->push_back(texture_entry(hint("B", kBack[language], {0.75f, 0.15f, 0.1f}, "msel_back")));
    e->push_back(texture_entry(hint("A", kSelect[language], {0.2f, 0.6f, 0.25f}, "msel_select")));
    texture_desc sheet;
    place_font(0x24F, 21, &sheet);
    e->push_back(texture_entry(sheet));
    for (u32 i = 0; i < 4; ++i) e->push_back(texture_entry(fire_frame(i)));
}

// A list's own section: its panel blocks first, then the row plates, then the panel frames.
void list_art(u32 id, s32 language, std::vector<section_entry>* e) {
    std::vector<section_entry> blocks, plates, frames;
    const names5* names = id == 0x251 ? kOptionNames : kContentNames;
    const s32 rows = id == 0x251 ? 4 : 8;
    const s32 first_y = id == 0x251 ? 335 : 375;
    const s32 plate_x = id == 0x251 ? 22 : 20;
    if (id == 0x250) names = kModeNames;
    const u32 pieces = id == 0x251 ? 1 : 2;
    if (id == 0x251) {
        for (s32 r = 0; r < 4; ++r)
            add_plate("opt_row" + std::to_string(r), kOptionNames[r][language], &plates);
    } else if (id == 0x252) {
        // Entries 2 to 17 in pairs; medralt_menu_art_tbl names the pair of each row.
        static constexpr s32 kRowOfPair[8] = {7, 1, 5, 6, 0, 2, 4, 3};
        for (s32 pair = 0; pair < 8; ++pair) {
            const s32 row = kRowOfPair[pair];
            add_plate("medralt_row" + std::to_string(row), kContentNames[row][language], &plates);
        }
    }
    // Frames are counted from the section's first texture (the first plate, or the first frame).
    const u32 first_frame_row = u32(plates.size());
    const std::string base = id == 0x250 ? "msel_panel" : id == 0x251 ? "opt_panel" : "medralt_panel";
    add_panel(256, 440, names, rows, first_y, plate_x, language, base + "_top", &blocks, &frames,
              first_frame_row);
    if (pieces == 2)
        add_panel(64, 184, names, rows, first_y, plate_x, language, base + "_low", &blocks, &frames,
                  first_frame_row);
    for (auto* part : {&blocks, &plates, &frames})
        for (section_entry& s : *part) e->push_back(std::move(s));
}

// The notice's background halves: a dark stone field under a gilded frame.
void notice_art(std::vector<section_entry>* e) {
    picture full(320, 240);
    full.slab(0, 0, 320, 240, 0, {0.10f, 0.06f, 0.04f}, {0.03f, 0.02f, 0.01f}, 1.0f);
    full.slab(40, 70, 280, 170, 10, kBronze, kDarkBronze, 0.9f);
    for (s32 x = 48; x < 272; ++x) {
        full.put(x, 74, kGold, 0.8f);
        full.put(x, 165, kGold, 0.8f);
    }
    full.glow(160, 60, 40, kEmber, 0.35f);
    e->push_back(texture_entry(full.crop(0, 256).texture("notice_l", 512, 480)));
    e->push_back(texture_entry(full.crop(256, 64).texture("notice_r", 128, 480)));
}

} // namespace

bytes modeselect_art_section(const manifest_member& m) {
    const u32 id = m.recipe.section_id;
    const s32 language = std::clamp(m.recipe.language, 0, 4);
    std::vector<section_entry> e;
    if (id == 0x24F) {
        mode_art(language, &e);
    } else if (id >= 0x250 && id <= 0x252) {
        list_art(id, language, &e);
    } else {
        // The gallery art: the gallery screen's pieces, the notice, its fonts after it.
        gallery_screen_art(language, &e);
        notice_art(&e);
        for (u32 entry : {11u, 12u}) {
            texture_desc t;
            place_font(id, entry, &t);
            e.push_back(texture_entry(t));
        }
    }
    return write_section(id, e);
}

} // namespace content
