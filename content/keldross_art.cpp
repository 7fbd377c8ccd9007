/*
 * Paints the vault's interface art and its prize pictures. Small helpers draw plates, centred
 * words and frames on a picture, which is then turned into a texture. place_keldross_art swaps the
 * interface textures into entries the section already has, so it must run after those entries are
 * laid out. Prize pictures take another path: a picture number leads to the first cell that shows
 * it, and that cell's kind and subject choose the painter. Their colours and shapes are computed
 * from those numbers, so the same prize is painted alike each time.
 */
#include "content/keldross_art.h"

#include "content/arena_textures.h"
#include "content/coin_art.h"
#include "content/fighter_looks.h"
#include "content/keldross_data.h"
#include "content/menu_picture.h"
#include "content/pselect_art.h"

#include <cstdio>

namespace content {

namespace {

constexpr colour kStone{0.16f, 0.14f, 0.13f};
constexpr colour kDarkStone{0.05f, 0.045f, 0.045f};
constexpr colour kBone{0.93f, 0.88f, 0.76f};
constexpr colour kOpened{1.0f, 0.62f, 0.22f};

// This and the two lookups below may give null; centred and caption then draw nothing, so a
// missing font costs the words and not the plate.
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
    // The measured width at this height is halved and taken from cx, and the result is cut to a
    // whole texel.
    p->text(*f, s, s32(cx - f32(picture::text_width(*f, s, height)) / 2.0f), y, height, c, 1.0f, true);
}

// A carved stone plate with a bronze rim.
void plate(picture* p, f32 x0, f32 y0, f32 x1, f32 y1, f32 alpha) {
    p->slab(x0, y0, x1, y1, 10.0f, kBronze, kDarkBronze, alpha);
    // The stone lies three texels inside the bronze on each side, and what stays uncovered is the
    // rim.
    p->slab(x0 + 3, y0 + 3, x1 - 3, y1 - 3, 8.0f, kStone, kDarkStone, alpha);
}

texture_desc button(const char* key, colour key_colour, const char* label, const std::string& name) {
    picture p(128, 32);
    plate(&p, 0, 2, 128, 30, 0.95f);
    p.glow(18, 16, 12, key_colour, 0.9f);
    p.slab(8, 6, 28, 26, 10.0f, key_colour, {key_colour.r * 0.5f, key_colour.g * 0.5f, key_colour.b * 0.5f}, 1.0f);
    centred(&p, small_font(), key, 18, 7, 17, kBone);
    // 78 is the middle of the space right of the key's disc, which ends at 28 on a plate that ends
    // at 128.
    centred(&p, small_font(), label, 78, 8, 16, kGold);
    return p.texture(name, 128, 32);
}

texture_desc bar(u32 w, u32 h, bool left_end, bool right_end, const std::string& name) {
    picture p(w, h);
    // An open end runs 20 texels past the picture, so its rim falls outside and two pieces set
    // side by side read as one bar. A closed end stops two texels short of the edge and shows its
    // rim.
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
        // Both halves of the grid use the same letter order: k = 35 is letter 3, a glowing D in
        // column 3 of row 4, centred on x = 112 with its cell's top at 128. Cells 26 to 31 and 58
        // to 63 stay empty.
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
    // Digit 7 lands in column 3 of row 1, centred on x = 112 with its top at 35.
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
        // Coins fill the first row and then half of the second: coin 5 has its corner at (64, 64).
        const u32 ox = u32(k % 4) * 64, oy = u32(k / 4) * 64;
        // Bounded by the coin's own size as well as by the cell, so a smaller coin leaves the rest
        // of its cell clear and is not read past its end.
        for (u32 y = 0; y < 64 && y < coin.height; ++y)
            for (u32 x = 0; x < 64 && x < coin.width; ++x)
                for (u32 c = 0; c < 4; ++c)
                    sheet.rgba[((oy + y) * 256 + ox + x) * 4 + c] = coin.rgba[(y * coin.width + x) * 4 + c];
    }
    return sheet;
}

// ---- the prizes' pictures ----

constexpr u32 kPrizeSize = 128;

// Copies a texture's pixels over the picture at (x0, y0), alpha blended.
void stamp(picture* p, const texture_desc& t, s32 x0, s32 y0, u32 rows) {
    // rows cuts the texture off at the bottom, so that a tall one can be kept within the picture.
    for (u32 y = 0; y < t.height && y < rows; ++y)
        for (u32 x = 0; x < t.width; ++x) {
            const u8* c = &t.rgba[(size_t(y) * t.width + x) * 4];
            p->put(x0 + s32(x), y0 + s32(y), {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f}, c[3] / 255.0f);
        }
}

void frame(picture* p, colour c) {
    // The width serves for both directions, so the picture has to be square.
    const f32 s = f32(p->w);
    p->slab(0, 0, s, 4, 0, c, c, 1.0f);
    p->slab(0, s - 4, s, s, 0, c, c, 1.0f);
    p->slab(0, 0, 4, s, 0, c, c, 1.0f);
    p->slab(s - 4, 0, s, s, 0, c, c, 1.0f);
}

void caption(picture* p, const std::string& text, colour c) {
    const font_sheet* f = small_font();
    if (!f) return;
    // The text shrinks one texel at a time until it leaves ten texels of the width free: 118 on a
    // 128-texel picture. It stops at 7, and a text still too wide there is drawn at that height.
    f32 height = 13.0f;
    while (height > 7.0f && picture::text_width(*f, text, height) > s32(p->w) - 10) height -= 1.0f;
    p->slab(4, f32(p->h) - 22, f32(p->w) - 4, f32(p->h) - 4, 0, {0, 0, 0}, {0, 0, 0}, 0.6f);
    centred(p, f, text, f32(p->w) / 2.0f, s32(p->h) - 20, height, c);
}

picture bust_picture(const fighter_look& look, bool costume) {
    picture p(kPrizeSize, kPrizeSize);
    p.slab(0, 0, kPrizeSize, kPrizeSize, 0, costume ? colour{0.22f, 0.08f, 0.12f} : colour{0.1f, 0.08f, 0.16f},
           kDarkStone, 1.0f);
    p.glow(64, 56, 70, costume ? kEmber : kGold, 0.35f);
    const texture_desc bust = fighter_bust_texture(look, "bust");
    // Starts four rows down and takes at most 124 rows, so the bust ends at the bottom of the
    // picture. The frame comes after it and covers its edges.
    stamp(&p, bust, 0, 4, kPrizeSize - 4);
    frame(&p, costume ? kEmber : kGold);
    return p;
}

picture arena_picture(u32 arena, u32 variant) {
    static const char* const patterns[] = {"rock", "marble", "bricks", "sand", "lava", "ice", "grass", "tiles"};
    picture p(kPrizeSize, kPrizeSize);
    // One number that drives the pattern, the colours, the sky and the pillars. Arena 3 with
    // variant 2 gives 27: pattern 3 (sand), a ground colour of (129, 71, 123) and, as 27 is odd, a
    // night sky.
    const u32 k = arena * 7 + variant * 3;
    // The products are reduced before the base is added, so the largest values are 209, 179 and
    // 179 and each fits a byte.
    const rgb a = {u8(90 + k * 37 % 120), u8(70 + k * 53 % 110), u8(60 + k * 29 % 120)};
    const rgb b = {u8(a[0] / 3), u8(a[1] / 3), u8(a[2] / 3)};
    const texture_desc ground = arena_texture("ground", patterns[k % 8], a, b, 64);
    const texture_desc sky = arena_texture("sky", k % 2 ? "night" : "sky", {70, 80, 120}, {20, 20, 40}, 64);
    for (s32 y = 0; y < s32(kPrizeSize); ++y)
        for (s32 x = 0; x < s32(kPrizeSize); ++x) {
            const bool low = y > 70;
            const texture_desc& t = low ? ground : sky;
            // Both textures are asked for at 64 texels, and the remainders repeat them across the
            // 128-texel picture.
            const u8* c = &t.rgba[(size_t(y % 64) * 64 + size_t(x % 64)) * 4];
            // The ground brightens towards the viewer, from about 0.51 just under the horizon to
            // 0.99 in the last row; the sky keeps its full colour.
            const f32 shade = low ? 0.5f + 0.5f * f32(y - 70) / 58.0f : 1.0f;
            p.put(x, y, {c[0] / 255.0f * shade, c[1] / 255.0f * shade, c[2] / 255.0f * shade}, 1.0f);
        }
    for (s32 i = 0; i < 4; ++i) {
        // Steps of 29 spread the four pillars: k = 27 puts them at 41, 70, 99 and 28. The left
        // edge stays between 14 and 113, so a pillar ends at 125 at the furthest. Their feet at 74
        // reach just below the horizon at 70.
        const f32 x = 14.0f + f32((k + u32(i) * 29) % 100);
        p.slab(x, 30, x + 12, 74, 2, {0.3f, 0.27f, 0.25f}, {0.12f, 0.1f, 0.1f}, 1.0f);
    }
    p.glow(64, 60, 40, kEmber, 0.25f);
    frame(&p, kBronze);
    return p;
}

picture movie_picture(u32 movie) {
    picture p(kPrizeSize, kPrizeSize);
    p.slab(0, 0, kPrizeSize, kPrizeSize, 0, {0.04f, 0.04f, 0.05f}, {0.02f, 0.02f, 0.02f}, 1.0f);
    p.slab(8, 18, 120, 100, 3, {0.35f + 0.03f * f32(movie % 5), 0.2f, 0.12f}, {0.08f, 0.05f, 0.05f}, 1.0f);
    // The light moves with the movie's number, from x = 40 to 89, while the frame's red has five
    // steps.
    p.glow(40.0f + f32(movie * 11 % 50), 52, 30, kEmber, 0.7f);
    // Eight holes above and eight below, one every 16 texels, make the still look like a strip of
    // film.
    for (s32 i = 0; i < 8; ++i) {
        p.slab(f32(4 + i * 16), 4, f32(12 + i * 16), 12, 1, kBone, kBone, 0.8f);
        p.slab(f32(4 + i * 16), 108, f32(12 + i * 16), 116, 1, kBone, kBone, 0.8f);
    }
    return p;
}

picture sketch_picture(u32 category, u32 n) {
    picture p(kPrizeSize, kPrizeSize);
    p.slab(0, 0, kPrizeSize, kPrizeSize, 0, {0.86f, 0.8f, 0.64f}, {0.72f, 0.64f, 0.48f}, 1.0f);
    const colour ink{0.25f, 0.18f, 0.12f};
    // Seeded from the category and the number alone, so a sketch comes out the same in the section
    // and in the gallery's thumbnail.
    u32 seed = category * 977 + n * 131 + 7;
    // A linear congruential generator on wrapping 32-bit arithmetic. The low eight bits are
    // dropped because they repeat after short periods; the result is 0 to 999.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (s32 stroke = 0; stroke < 14; ++stroke) {
        // The order of these draws is part of the picture: adding, removing or swapping a call to
        // next changes the strokes that follow.
        f32 x = 20.0f + f32(next() % 88), y = 16.0f + f32(next() % 80);
        const f32 dx = (f32(next() % 100) - 50.0f) / 50.0f, dy = (f32(next() % 100) - 50.0f) / 50.0f;
        for (s32 t = 0; t < 30; ++t, x += dx, y += dy) p.put(s32(x), s32(y), ink, 0.7f);
    }
    p.glow(64, 54, 28, ink, 0.25f);
    frame(&p, {0.45f, 0.35f, 0.22f});
    return p;
}

picture coin_bag_picture(u32 kind) {
    picture p(kPrizeSize, kPrizeSize);
    p.slab(0, 0, kPrizeSize, kPrizeSize, 0, kStone, kDarkStone, 1.0f);
    p.slab(28, 40, 100, 108, 24, {0.45f, 0.3f, 0.16f}, {0.2f, 0.12f, 0.06f}, 1.0f);
    p.slab(50, 28, 78, 44, 6, {0.4f, 0.26f, 0.14f}, {0.25f, 0.16f, 0.08f}, 1.0f);
    const texture_desc coin = coin_texture(s32(kind), 48, "coin");
    // A 48-texel coin at x = 40 sits centred on the 128-texel picture and overlaps the bag's lower
    // part.
    stamp(&p, coin, 40, 56, 48);
    frame(&p, kBronze);
    return p;
}

const keldross_cell* first_cell_showing(u32 picture_index) {
    for (const keldross_cell& c : keldross_cells)
        if (c.picture == picture_index) return &c;
    // Callers must expect null: not every picture number need have a cell.
    return nullptr;
}

picture prize_picture(const keldross_cell* c, u32 picture_index) {
    // A picture without a cell still gets an image, a sketch seeded by its own number.
    if (!c) return sketch_picture(4, picture_index);
    u32 looks_n = 0;
    const fighter_look* looks = fighter_looks(&looks_n);
    switch (c->text_kind) {
    case 'F': return bust_picture(looks[c->subject % looks_n], false);
    case 'C': return bust_picture(fighter_look_of(std::string("alt_") + looks[c->subject % looks_n].code), true);
    case 'A': return arena_picture(c->subject, 0);
    case 'M': return movie_picture(c->subject);
    case 'K': return coin_bag_picture(c->subject % 6);
    default:
        // Picture subjects count from 1, unlike the fighters' and arenas' above, hence the
        // subtraction.
        if (c->category == 2) return bust_picture(looks[(c->subject - 1) % looks_n], false);
        // The whole subject goes in as the variant, so that views of one arena differ: subjects 3
        // and 23 both show arena 2, but mix to 23 and 83.
        if (c->category == 3) return arena_picture((c->subject - 1) % 20, c->subject);
        return sketch_picture(c->category, c->subject);
    }
}

} // namespace

u32 keldross_art_rows_end(u32 section_id) {
    // One past 0x1A, the last entry in the table of place_keldross_art; the two have to change
    // together.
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
        // Only an entry that exists and already holds a texture is replaced; the section neither
        // grows nor has a model overwritten.
        if (entry >= e->size() || !(*e)[entry].is_texture) continue;
        (*e)[entry] = texture_entry(t);
    }
}

picture keldross_prize_picture(u32 p) {
    // Without the caption that keldross_prize_section adds.
    return prize_picture(first_cell_showing(p), p);
}

bytes keldross_prize_section(u32 section_id) {
    // Section 1010 holds picture 8. The subtraction is unsigned, so an identifier below the base
    // would wrap to a huge picture number.
    const u32 p = section_id - kKeldrossPictureSectionBase;
    const keldross_cell* c = first_cell_showing(p);
    picture pic = prize_picture(c, p);
    // The caption is in language 0, English, and is painted into the picture before both sizes are
    // made from it.
    if (c) caption(&pic, keldross_short_text(*c, 0), kBone);
    char name[32];
    std::snprintf(name, sizeof name, "keldross_pic_%03u", p);
    const std::vector<section_entry> e = {texture_entry(pic.texture(std::string(name) + "_a", 256, 256)),
                                          texture_entry(pic.texture(std::string(name) + "_b", 512, 512))};
    return write_section(section_id, e);
}

} // namespace content
