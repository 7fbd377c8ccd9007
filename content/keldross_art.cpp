#include "content/keldross_art.h"

#include "content/coin_art.h"
#include "content/menu_picture.h"

namespace content {

namespace {

constexpr colour kStone{0.16f, 0.14f, 0.13f};
constexpr colour kDarkStone{0.05f, 0.045f, 0.045f};
constexpr colour kBone{0.93f, 0.88f, 0.76f};
constexpr colour kOpened{1.0f, 0.62f, 0.22f};

const font_sheet* title_font() {
    return font("font_morviksilver44_data");
}
const font_sheet* label_font() {
    return font("font_morviksilver30_data");
}
const font_sheet* small_font() {
    return font("font_morviksilver20_data");
}

// Text centred on cx with its top at y.
void centred(picture* p, const font_sheet* f, const std::string& s, f32 cx, s32 y, f32 height,
             colour c) {
    if (!f) return;
    p->text(*f, s, s32(cx - f32(picture::text_width(*f, s, height)) / 2.0f), y, height, c, 1.0f, true);
}

// A carved stone plate with a bronze rim.
void plate(picture* p, f32 x0, f32 y0, f32 x1, f32 y1, f32 alpha) {
    p->slab(x0, y0, x1, y1, 10.0f, kBronze, kDarkBronze, alpha);
    p->slab(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 8.0f, kStone, kDarkStone, alpha);
}

texture_desc button(const char* key, colour key_colour, const char* label, const std::string& name) {
    picture p(128, 32);
    plate(&p, 0, 2, 128, 30, 0.95f);
    p.glow(18, 16, 12, key_colour, 0.9f);
    p.slab(8, 6, 28, 26, 10.0f, key_colour, {key_colour.r * 0.5f, key_colour.g * 0.5f, key_colour.b * 0.5f}, 1.0f);
    centred(&p, small_font(), key, 18, 7, 17, kBone);
    centred(&p, small_font(), label, 78, 8, 16, kGold);
    return p.texture(name, 128, 32);
}

texture_desc bar(u32 w, u32 h, bool left_end, bool right_end, const std::string& name) {
    picture p(w, h);
    const f32 x0 = left_end ? 2.0f : -20.0f, x1 = right_end ? f32(w) - 2.0f : f32(w) + 20.0f;
    plate(&p, x0, 2, x1, f32(h) - 2, 0.9f);
    return p.texture(name, w, h);
}

texture_desc title() {
    picture p(512, 128);
    p.glow(256, 64, 200, kEmber, 0.35f);
    centred(&p, title_font(), "THE KELDROSS", 256, 30, 64, kGold);
    centred(&p, small_font(), "VAULT OF THE DEAD", 256, 96, 18, kBone);
    return p.texture("keldross_title", 512, 128);
}

texture_desc question(const char* text, const std::string& name) {
    picture p(256, 64);
    centred(&p, label_font(), text, 128, 10, 22, kBone);
    centred(&p, small_font(), "A: YES    B: NO", 128, 40, 15, kGold);
    return p.texture(name, 256, 64);
}

texture_desc black() {
    picture p(16, 16);
    p.slab(0, 0, 16, 16, 0.0f, {0, 0, 0}, {0, 0, 0}, 1.0f);
    return p.texture("keldross_black", 16, 16);
}

// 64 letters on an 8 x 8 grid: A to Z in bone, from 32 on the same letters glowing (opened).
texture_desc letter_glyphs() {
    picture p(256, 256);
    for (s32 k = 0; k < 64; ++k) {
        const s32 letter = k % 32;
        if (letter >= 26) continue;
        const f32 cx = f32(k % 8) * 32.0f + 16.0f, top = f32(k / 8) * 32.0f;
        if (k >= 32) p.glow(cx, top + 16.0f, 15.0f, kEmber, 0.8f);
        centred(&p, label_font(), std::string(1, char('A' + letter)), cx, s32(top) + 3, 26,
                k >= 32 ? kOpened : kBone);
    }
    return p.texture("keldross_letters", 256, 256);
}

// Ten digits on a 4 x 4 grid.
texture_desc digit_glyphs() {
    picture p(128, 128);
    for (s32 k = 0; k < 10; ++k)
        centred(&p, label_font(), std::string(1, char('0' + k)), f32(k % 4) * 32.0f + 16.0f,
                (k / 4) * 32 + 3, 26, kGold);
    return p.texture("keldross_digits", 128, 128);
}

// The six coins on a 4 x 4 grid.
texture_desc coin_glyphs() {
    texture_desc sheet;
    sheet.name = "keldross_coins";
    sheet.width = sheet.height = sheet.original_width = sheet.original_height = 256;
    sheet.rgba.assign(256 * 256 * 4, 0);
    for (s32 k = 0; k < 6; ++k) {
        const texture_desc coin = coin_texture(k, 64, "coin");
        const u32 ox = u32(k % 4) * 64, oy = u32(k / 4) * 64;
        for (u32 y = 0; y < 64 && y < coin.height; ++y)
            for (u32 x = 0; x < 64 && x < coin.width; ++x)
                for (u32 c = 0; c < 4; ++c)
                    sheet.rgba[((oy + y) * 256 + ox + x) * 4 + c] = coin.rgba[(y * coin.width + x) * 4 + c];
    }
    return sheet;
}

} // namespace

u32 keldross_art_rows_end(u32 section_id) {
    return section_id == kKeldrossArtSection ? 0x1B : 0;
}

void place_keldross_art(u32 section_id, std::vector<section_entry>* e) {
    if (section_id != kKeldrossArtSection) return;
    const colour green{0.25f, 0.75f, 0.3f}, red{0.85f, 0.2f, 0.18f};
    const std::pair<u32, texture_desc> art[] = {
        {0x03, title()},
        {0x06, coin_glyphs()},
        {0x07, digit_glyphs()},
        {0x08, letter_glyphs()},
        {0x0C, button("B", red, "EXIT", "keldross_exit")},
        {0x0D, button("A", green, "CONTINUE", "keldross_continue")},
        {0x0E, button("A", green, "PURCHASE", "keldross_purchase")},
        {0x0F, bar(256, 64, true, false, "keldross_name_l")},
        {0x10, bar(128, 64, false, true, "keldross_name_r")},
        {0x11, bar(512, 64, true, false, "keldross_wallet_l")},
        {0x12, bar(128, 64, false, true, "keldross_wallet_r")},
        {0x13, bar(256, 128, true, false, "keldross_dialog_l")},
        {0x14, bar(128, 128, false, true, "keldross_dialog_r")},
        {0x15, question("LEAVE THE KELDROSS?", "keldross_ask_leave")},
        {0x16, question("PURCHASE THIS UMBRASK?", "keldross_ask_buy")},
        {0x17, black()},
        {0x18, bar(512, 128, true, false, "keldross_warning_l")},
        {0x19, bar(32, 128, false, true, "keldross_warning_r")},
        {0x1A, bar(128, 64, true, true, "keldross_warning_top")},
    };
    for (const auto& [entry, t] : art) {
        if (entry >= e->size() || !(*e)[entry].is_texture) continue;
        (*e)[entry] = texture_entry(t);
    }
}

} // namespace content
