/*
 * Paints the ending pictures, their thumbnails and the gallery screen's furniture at run time, and
 * packs them as texture entries. The section id chooses what a section holds: the champion pair,
 * one of two thumbnail sets, or, for other ids, the two pictures of the fighter named in the
 * member's own name. A picture is layered from back to front, cut or shrunk, then appended to the
 * entry list, so the order of the calls fixes the entry numbers. A fighter's code also seeds his
 * scenery, which keeps his full picture and his thumbnail alike from build to build.
 */
#include "content/ending_art.h"

#include "content/fighter_looks.h"
#include "content/keldross_art.h"
#include "content/keldross_data.h"
#include "content/menu_picture.h"
#include "content/pselect_art.h"

#include <cmath>
#include <cstdio>

namespace content {

namespace {

// The fighters' codes in fighter id order.
const char* const kEndingFighterCodes[24] = {
    "vezhrak", "hexmor", "yrvankazdel", "zehnupavro", "weskagholan", "blind", "pelskor", "vostik",
    "uzgrath", "irbeth", "okthor", "volkrashette", "duskelvehra", "gozram", "ulvent", "seluvra",
    "zogmar", "vamp_f", "keshult", "volkrash", "drunkenfighter", "vrego", "torch", "wedrix"};

constexpr colour kIvory{0.95f, 0.9f, 0.78f};
constexpr colour kNight{0.03f, 0.03f, 0.08f};

// The result may be null. Text drawing in this code tests for that first, so without the font a
// picture still comes out, only without its words.
const font_sheet* big_font() {
    return font("font_morviksilver44_data");
}
const font_sheet* small_font() {
    return font("font_morviksilver20_data");
}

// Unpacks 0xRRGGBB and scales it by k: 0xFF8000 gives 1, 0.502, 0 at the default k.
colour rgb_of(u32 c, f32 k = 1.0f) {
    return {f32(c >> 16 & 0xFF) / 255.0f * k, f32(c >> 8 & 0xFF) / 255.0f * k, f32(c & 0xFF) / 255.0f * k};
}

// The 32-bit FNV-1a hash: xor in the byte, then multiply. The u8 cast keeps bytes above 127 from
// being sign-extended, so the seed is the same whether char is signed or not.
u32 seed_of(const std::string& s) {
    u32 seed = 2166136261u;
    for (char c : s) seed = (seed ^ u8(c)) * 16777619u;
    return seed;
}

void centred(picture* p, const font_sheet* f, const std::string& s, f32 cx, s32 y, f32 height, colour c) {
    // Half the measured width is taken off cx, so the height passed for measuring has to be the
    // one drawn with.
    if (f) p->text(*f, s, s32(cx - f32(picture::text_width(*f, s, height)) / 2.0f), y, height, c, 1.0f, true);
}

// Copies a texture over the picture, scaled by k, optionally mirrored and darkened.
void stamp(picture* p, const texture_desc& t, f32 x0, f32 y0, f32 k, bool mirror, f32 light) {
    const s32 w = s32(f32(t.width) * k), h = s32(f32(t.height) * k);
    for (s32 y = 0; y < h; ++y)
        for (s32 x = 0; x < w; ++x) {
            // Nearest-pixel sampling, going back from the target pixel to its source. The division
            // can round up to the texture's edge, hence the range test, which must come before the
            // mirroring: width - 1 - sx would wrap for a column past the end.
            u32 sx = u32(f32(x) / k), sy = u32(f32(y) / k);
            if (sx >= t.width || sy >= t.height) continue;
            if (mirror) sx = t.width - 1 - sx;
            const u8* c = &t.rgba[(size_t(sy) * t.width + sx) * 4];
            // light darkens the colour only; the texture's alpha still decides the blend. Nothing
            // is clipped here, so that is left to put.
            p->put(s32(x0) + x, s32(y0) + y, {c[0] / 255.0f * light, c[1] / 255.0f * light, c[2] / 255.0f * light},
                   c[3] / 255.0f);
        }
}

// A sky shading from `top` to `low`, a ridge of hills and a ground band.
void landscape(picture* p, colour top, colour low, colour hills, u32 seed) {
    p->slab(0, 0, f32(p->w), f32(p->h), 0, top, low, 1.0f);
    // Gives 0 to 6.27, about one full turn of the sine, so different seeds slide the hills along.
    const f32 phase = f32(seed % 628) / 100.0f;
    for (s32 x = 0; x < s32(p->w); ++x) {
        // The two waves add up to at most 34 pixels either way, so the ridge stays between rows
        // 116 and 184, above the ground band that starts at 196.
        const f32 ridge = 150.0f - 22.0f * std::sin(f32(x) * 0.021f + phase) - 12.0f * std::sin(f32(x) * 0.053f + 2.0f * phase);
        for (s32 y = s32(ridge); y < s32(p->h); ++y) p->put(x, y, hills, 1.0f);
    }
    p->slab(0, 196, f32(p->w), f32(p->h), 0, {hills.r * 0.6f, hills.g * 0.6f, hills.b * 0.6f}, {0, 0, 0}, 1.0f);
}

// The first picture: the fighter at dawn, the sun rising behind him over his homeland.
picture homecoming(const fighter_look& look, u32 seed) {
    picture p(320, 240);
    const colour cloth = rgb_of(look.top_rgb);
    landscape(&p, {0.18f, 0.2f, 0.42f}, {0.95f, 0.55f, 0.3f}, {0.12f + 0.1f * cloth.r, 0.08f, 0.1f}, seed);
    p.glow(200, 132, 70, {1.0f, 0.75f, 0.35f}, 0.9f);
    p.glow(200, 132, 26, {1.0f, 0.95f, 0.8f}, 1.0f);
    for (s32 i = 0; i < 5; ++i) // birds
        p.slab(f32(230 + i * 13), f32(60 + (i % 2) * 8), f32(236 + i * 13), f32(62 + (i % 2) * 8), 1, kNight, kNight, 0.8f);
    // Stamped after the sky and sun so that the fighter covers them; the dark strip that follows
    // then falls over his lower edge as well.
    stamp(&p, fighter_bust_texture(look, "ending_bust"), 30, 8, 1.0f, false, 0.95f);
    p.slab(0, 214, 320, 240, 0, {0, 0, 0}, {0, 0, 0}, 0.55f);
    return p;
}

// The second picture: by night under the ember moon, the fighter looking back, lanterns below.
picture nightfall(const fighter_look& look, u32 seed) {
    picture p(320, 240);
    // The changed seed gives the night a different ridge from the same fighter's dawn picture.
    landscape(&p, kNight, {0.22f, 0.08f, 0.14f}, {0.05f, 0.04f, 0.07f}, seed * 7 + 3);
    for (s32 i = 0; i < 60; ++i) {
        // Stepping by a large odd constant, with wraparound, scatters the stars without a random
        // generator. Column, row (0 to 119) and brightness (0.4 to 0.99) are taken from different
        // parts of the one number.
        const u32 s = seed + u32(i) * 2654435761u;
        p.put(s32(s % 320), s32((s >> 9) % 120), kIvory, 0.4f + f32((s >> 20) % 60) / 100.0f);
    }
    p.glow(86, 64, 54, {0.9f, 0.35f, 0.15f}, 0.6f);
    p.glow(86, 64, 30, {1.0f, 0.7f, 0.45f}, 1.0f);
    for (s32 i = 0; i < 9; ++i)
        p.glow(f32(20 + i * 34), f32(186 + (i % 3) * 7), 6, kEmber, 0.9f);
    stamp(&p, fighter_bust_texture(look, "ending_bust"), 170, 20, 0.92f, true, 0.7f);
    p.slab(0, 214, 320, 240, 0, {0, 0, 0}, {0, 0, 0}, 0.55f);
    return p;
}

// The champion's picture: the hero's in gold under a laurel of light, the villains' in blood red.
picture champion(bool villain) {
    picture p(320, 240);
    const colour top = villain ? colour{0.12f, 0.0f, 0.02f} : colour{0.08f, 0.06f, 0.16f};
    const colour low = villain ? colour{0.4f, 0.04f, 0.02f} : colour{0.5f, 0.34f, 0.1f};
    p.slab(0, 0, 320, 240, 0, top, low, 1.0f);
    const colour ray = villain ? colour{0.9f, 0.15f, 0.05f} : colour{1.0f, 0.85f, 0.45f};
    for (s32 r = 0; r < 16; ++r) { // rays from behind the emblem
        // 0.3927 is an eighth of pi, so sixteen rays make the full circle. The 0.8 below flattens
        // it into an ellipse, and the emblem painted later hides the rays' inner ends.
        const f32 a = f32(r) * 0.3927f;
        for (s32 t = 30; t < 200; ++t)
            p.put(s32(160 + std::cos(a) * f32(t)), s32(110 + std::sin(a) * f32(t) * 0.8f), ray, 0.25f);
    }
    p.glow(160, 110, 80, ray, 0.7f);
    p.slab(118, 70, 202, 150, 40, villain ? colour{0.3f, 0.02f, 0.02f} : kGold,
           villain ? colour{0.08f, 0.0f, 0.0f} : kBronze, 1.0f);
    p.glow(160, 104, 26, villain ? kEmber : kIvory, 0.9f);
    centred(&p, big_font(), "CHAMPION", 160, 164, 30.0f, villain ? colour{1.0f, 0.3f, 0.2f} : kGold);
    centred(&p, small_font(), villain ? "THE DARK ASCENDS" : "THE LADDER IS CONQUERED", 160, 200, 13.0f, kIvory);
    return p;
}

// Cuts a 320-wide picture into columns 0 to 255 and 256 to 319, each given a texture size of twice
// its own. Every call adds two entries, left before right, so the nth picture of a list, from 0,
// sits at 2n and 2n + 1.
void halves(const picture& whole, const std::string& name, std::vector<section_entry>* e) {
    e->push_back(texture_entry(whole.crop(0, 256).texture(name + "_l", 512, 480)));
    e->push_back(texture_entry(whole.crop(256, 64).texture(name + "_r", 128, 480)));
}

// A small copy of a picture, box-filtered to n by n.
picture shrink(const picture& src, u32 n) {
    picture out(n, n);
    const f32 kx = f32(src.w) / f32(n), ky = f32(src.h) / f32(n);
    for (u32 y = 0; y < n; ++y)
        for (u32 x = 0; x < n; ++x) {
            f32 sum[4] = {};
            s32 count = 0;
            // The bounds are truncated, so neighbouring boxes meet without overlap. From 320 x 240
            // to 64 a box is 5 columns wide and 3.75 rows high: row 0 averages source rows 0 to 2,
            // row 1 rows 3 to 6. The picture is squeezed to a square, not cropped.
            for (u32 sy = u32(f32(y) * ky); sy < u32(f32(y + 1) * ky) && sy < src.h; ++sy)
                for (u32 sx = u32(f32(x) * kx); sx < u32(f32(x + 1) * kx) && sx < src.w; ++sx, ++count)
                    for (u32 k = 0; k < 4; ++k) sum[k] += src.px[(size_t(sy) * src.w + sx) * 4 + k];
            // A source smaller than n leaves some boxes empty; those pixels become zero instead of
            // dividing by zero.
            for (u32 k = 0; k < 4; ++k) out.px[(size_t(y) * n + x) * 4 + k] = count ? sum[k] / f32(count) : 0.0f;
        }
    return out;
}

// Takes both sides from the width, so the picture must be square.
void rim(picture* p, colour c) {
    const f32 s = f32(p->w);
    p->slab(0, 0, s, 2, 0, c, c, 1.0f);
    p->slab(0, s - 2, s, s, 0, c, c, 1.0f);
    p->slab(0, 0, 2, s, 0, c, c, 1.0f);
    p->slab(s - 2, 0, s, s, 0, c, c, 1.0f);
}

// Redraws the full dawn picture and shrinks it, so the thumbnail matches the large one only while
// both get the same look and seed. The rim goes on afterwards to stay a crisp two pixels.
picture ending_thumb(const fighter_look& look, u32 seed) {
    picture small = shrink(homecoming(look, seed), 64);
    rim(&small, kGold);
    return small;
}

// A prompt plate: a button letter in its colour and a word.
picture prompt(const char* key, colour key_colour, const char* word) {
    picture p(128, 32);
    p.slab(0, 2, 128, 30, 8, kBronze, kDarkBronze, 0.9f);
    p.glow(16, 16, 12, key_colour, 1.0f);
    centred(&p, small_font(), key, 16, 6, 18.0f, {1, 1, 1});
    if (const font_sheet* f = small_font()) p.text(*f, word, 34, 7, 16.0f, kIvory, 1.0f, true);
    return p;
}

picture arrow(bool right) {
    picture p(32, 32);
    for (s32 y = 0; y < 32; ++y)
        for (s32 x = 0; x < 32; ++x) {
            const f32 fx = right ? f32(x) : f32(31 - x);
            // A triangle with its base at column 6, rows 1 to 30, narrowing to rows 15 and 16 at
            // column 25. The left arrow is the same shape read through 31 - x.
            if (fx >= 6 && fx <= 26 && std::fabs(f32(y) - 15.5f) <= (26.0f - fx) * 0.75f)
                p.put(x, y, fx > 18 ? kGold : colour{0.8f, 0.55f, 0.2f}, 1.0f);
        }
    return p;
}

} // namespace

// Appends nine entries: two background halves, cursor, left and right arrows, back and more
// prompts, two header halves. Their order is their numbering, so a new one in the middle would
// shift the rest.
void gallery_screen_art(s32 language, std::vector<section_entry>* e) {
    static const names5 kTitle = {"THE GALLERY", "LA GALERIA", "DIE GALERIE", "LA GALERIE", "LA GALLERIA"};
    static const names5 kBack = {"BACK", "VOLVER", "ZURUECK", "RETOUR", "INDIETRO"};
    static const names5 kMore = {"MORE", "MAS", "MEHR", "PLUS", "ALTRO"};
    static const names5 kPages = {"PAGES", "PAGINAS", "SEITEN", "PAGES", "PAGINE"};
    // Keeps the index inside the five-word tables: a negative language falls to the first, one
    // above 4 to the last.
    const s32 l = std::clamp(language, 0, 4);
    // The background: a dark hall with a panel behind the 7 by 4 thumbnail grid.
    picture bg(320, 240);
    bg.slab(0, 0, 320, 240, 0, {0.1f, 0.06f, 0.05f}, {0.02f, 0.015f, 0.02f}, 1.0f);
    bg.glow(160, 20, 140, kEmber, 0.18f);
    bg.slab(30, 44, 290, 200, 10, kBronze, kDarkBronze, 0.9f);
    bg.slab(34, 48, 286, 196, 8, {0.05f, 0.04f, 0.05f}, {0.02f, 0.02f, 0.03f}, 1.0f);
    for (s32 x = 40; x < 280; ++x) bg.put(x, 40, kGold, 0.6f);
    halves(bg, "gallery_bg", e);
    // The cursor: a gold frame around a thumbnail.
    picture cur(80, 80);
    // Only a four-pixel border is painted; the 72 x 72 inside has room for a 64-pixel thumbnail
    // with four to spare on each side.
    for (s32 y = 0; y < 80; ++y)
        for (s32 x = 0; x < 80; ++x)
            if (x < 4 || y < 4 || x >= 76 || y >= 76) cur.put(x, y, kGold, 1.0f);
    e->push_back(texture_entry(cur.texture("gallery_cursor", 80, 80)));
    e->push_back(texture_entry(arrow(false).texture("gallery_left", 32, 32)));
    e->push_back(texture_entry(arrow(true).texture("gallery_right", 32, 32)));
    e->push_back(texture_entry(prompt("B", {0.85f, 0.2f, 0.18f}, kBack[l]).texture("gallery_back", 128, 32)));
    e->push_back(texture_entry(prompt("A", {0.25f, 0.75f, 0.3f}, kMore[l]).texture("gallery_more", 128, 32)));
    picture head_l(256, 48), head_r(256, 48);
    head_l.slab(0, 4, 256, 44, 10, kBronze, kDarkBronze, 0.95f);
    if (const font_sheet* f = big_font()) head_l.text(*f, kTitle[l], 14, 10, 26.0f, kGold, 1.0f, true);
    head_r.slab(0, 4, 256, 44, 10, kBronze, kDarkBronze, 0.95f);
    std::string hint = std::string("L  ") + kPages[l] + "  R";
    centred(&head_r, small_font(), hint, 128, 14, 16.0f, kIvory);
    e->push_back(texture_entry(head_l.texture("gallery_head_l", 256, 48)));
    e->push_back(texture_entry(head_r.texture("gallery_head_r", 256, 48)));
}

bytes ending_art_section(const manifest_member& m) {
    const u32 id = m.recipe.section_id;
    std::vector<section_entry> e;
    if (id == kEndingChampionId) {
        halves(champion(false), "champion_hero", &e);
        halves(champion(true), "champion_villain", &e);
    } else if (id == kEndingThumbsId) {
        // The table's order is the entry order, so a thumbnail's entry number is the fighter's id.
        for (const char* code : kEndingFighterCodes) {
            const fighter_look look = fighter_look_of(code);
            e.push_back(texture_entry(ending_thumb(look, seed_of(code)).texture(std::string("ending_thumb_") + code, 64, 64)));
        }
    } else if (id == kKeldrossThumbsId) {
        // Several cells may name the same picture, so the highest number is sought and each
        // picture from 0 up to it is drawn once, keeping entry number and picture number equal.
        u32 last = 0;
        for (const keldross_cell& c : keldross_cells) last = std::max(last, c.picture);
        for (u32 p = 0; p <= last; ++p) {
            picture t = shrink(keldross_prize_picture(p), 64);
            char name[32];
            std::snprintf(name, sizeof name, "keldross_thumb_%03u", p);
            e.push_back(texture_entry(t.texture(name, 64, 64)));
        }
    } else {
        const std::string base = m.name.substr(0, m.name.rfind('.'));
        // Cuts at the first underscore because a code can hold one itself: x_vamp_f gives vamp_f,
        // where the last underscore would give f. Without an underscore, npos + 1 wraps to 0 and
        // the whole base is the code.
        const std::string code = base.substr(base.find('_') + 1);
        const fighter_look look = fighter_look_of(code);
        const u32 seed = seed_of(code);
        halves(homecoming(look, seed), base + "_a", &e);
        halves(nightfall(look, seed), base + "_b", &e);
    }
    return write_section(id, e);
}

} // namespace content
