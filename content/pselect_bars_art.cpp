// Bronze and gold slabs in the hall's palette for the bars and the wager screen; the arena
// halves are small painted views of each arena: its sky over its far hills, its wall with its
// landmarks standing before it, lit braziers, water and its floor running towards the viewer,
// all in the colours of the arena's own description.
#include "content/pselect_bars_art.h"

#include "content/coin_art.h"
#include "content/menu_picture.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace content {

namespace {

// Colour channels here run from 0 to 1, as the cap in scaled() and the division by 255 in
// read_arena() require.
constexpr colour kBlack{0.03f, 0.02f, 0.02f};
constexpr colour kRimGold{0.95f, 0.72f, 0.30f};

// Linear blend, a at t 0 and b at t 1; t is not clamped here.
colour mix(colour a, colour b, f32 t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Factors above 1 brighten, and the cap keeps each channel at 1 or below.
colour scaled(colour c, f32 k) {
    return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k)};
}
// Scrambles an integer into a repeatable value from 0 to 1 inclusive. The scenery depends on it
// giving the same answer each time, because the two halves of an arena are painted by separate
// calls.
f32 hash01(u32 n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return f32(n & 0xFFFFu) / 65535.0f;
}

// A convex quad given top-first corners, filled with coverage by 4x4 sampling.
void fill_quad(picture& p, const std::array<std::array<f32, 2>, 4>& c, colour a, colour b, f32 alpha) {
    // Bounding box of the corners, used both to limit the scan and to run the gradient from top to
    // bottom.
    f32 minx = 1e9f, maxx = -1e9f, miny = 1e9f, maxy = -1e9f;
    for (const auto& v : c) {
        minx = std::min(minx, v[0]), maxx = std::max(maxx, v[0]);
        miny = std::min(miny, v[1]), maxy = std::max(maxy, v[1]);
    }
    // A point is inside when it lies on the same side of all four edges. Either winding works, but
    // the quad must be convex.
    auto inside = [&](f32 x, f32 y) {
        s32 sign = 0;
        for (s32 i = 0; i < 4; ++i) {
            const auto& p0 = c[i];
            const auto& p1 = c[(i + 1) % 4];
            const f32 cross = (p1[0] - p0[0]) * (y - p0[1]) - (p1[1] - p0[1]) * (x - p0[0]);
            const s32 s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
            // A zero cross product means the point is on the edge's line; it counts for neither
            // side, so points on the border are inside.
            if (s && sign && s != sign) return false;
            if (s) sign = s;
        }
        return true;
    };
    for (s32 y = s32(miny); y <= s32(maxy); ++y)
        for (s32 x = s32(minx); x <= s32(maxx); ++x) {
            s32 hits = 0;
            for (s32 sy = 0; sy < 4; ++sy)
                for (s32 sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4);
            // Colour goes from a at the top to b at the bottom, and opacity follows the share of
            // hits: 8 of 16 gives half of alpha. The lower bound of 1 guards a flat quad.
            if (hits) p.put(x, y, mix(a, b, std::clamp((y - miny) / std::max(1.0f, maxy - miny), 0.0f, 1.0f)),
                            alpha * f32(hits) / 16.0f);
        }
}

// Coverage comes from the distance between the texel's centre and the rim, so a texel centred on
// the rim gets half of alpha.
void disc(picture& p, f32 cx, f32 cy, f32 r, colour c, f32 alpha) {
    for (s32 y = s32(cy - r - 1); y <= s32(cy + r + 1); ++y)
        for (s32 x = s32(cx - r - 1); x <= s32(cx + r + 1); ++x) {
            const f32 d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            p.put(x, y, c, alpha * std::clamp(r - d + 0.5f, 0.0f, 1.0f));
        }
}

// May return null, in which case centred_text() leaves the picture without its wording.
const font_sheet* bold_font() {
    return font("font_morviksilver20_data");
}

void centred_text(picture& p, const std::string& s, f32 cx, s32 y, f32 height, colour c) {
    const font_sheet* f = bold_font();
    if (!f) return;
    // The width is measured at the requested height, since the text is scaled to it, and half of
    // it is taken off to centre the line on cx.
    p.text(*f, s, s32(cx) - picture::text_width(*f, s, height) / 2, y, height, c, 1.0f, true);
}

// A bronze plate with a gold rim.
void plate(picture& p, f32 x0, f32 y0, f32 x1, f32 y1, f32 round) {
    p.slab(x0, y0, x1, y1, round, kRimGold, scaled(kRimGold, 0.55f), 1.0f);
    // The inner slab is inset by 3 on each side and its corner radius shrinks by the same 3, which
    // keeps the gold rim even around the corners. The bound stops the radius going negative.
    p.slab(x0 + 3, y0 + 3, x1 - 3, y1 - 3, std::max(0.0f, round - 3), kBronze, kDarkBronze, 1.0f);
}

// The side bar (wager and arena): a plate with a grip at its right end that stays in view while
// the bar is parked.
picture side_bar() {
    picture p(256, 48);
    plate(p, 0, 4, 252, 44, 8);
    // The grip's glowing patch, inside the plate's right end at 252.
    p.slab(200, 9, 247, 39, 5, scaled(kEmber, 0.9f), scaled(kEmber, 0.4f), 0.85f);
    // Three arrowheads pointing right, at x 212, 222 and 232.
    for (s32 i = 0; i < 3; ++i) {
        const f32 x = 212 + 10.0f * i;
        fill_quad(p, {{{x, 15}, {x + 7, 24}, {x, 33}, {x - 2, 33}}}, kGold, scaled(kGold, 0.7f), 0.9f);
    }
    return p;
}

// Rows top first: the picture's y of a bar-space height above its bottom.
f32 up(const picture& p, f32 y) {
    // Lets layouts measured from the bottom be used as they are: in a 64-row picture a height of
    // 46 becomes row 18.
    return f32(p.h) - y;
}

picture handicap_back() {
    picture p(256, 64);
    plate(p, 0, 4, 252, 60, 8);
    // The groove the strip fills: bottom edge 25..194 at 14, top edge 42..211 at 45.
    fill_quad(p, {{{42, up(p, 46)}, {212, up(p, 46)}, {195, up(p, 13)}, {24, up(p, 13)}}}, kBlack,
              scaled(kDarkBronze, 0.8f), 1.0f);
    // The same grip patch as on the side bar, here without arrows.
    p.slab(222, 12, 248, 52, 5, scaled(kEmber, 0.9f), scaled(kEmber, 0.4f), 0.85f);
    return p;
}

picture handicap_strip() {
    picture p(64, 16);
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            // Dividing by size minus one makes the first texel exactly 0 and the last exactly 1,
            // so the strip runs from full red on the left to full yellow on the right.
            const f32 t = f32(x) / f32(p.w - 1), v = f32(y) / f32(p.h - 1);
            const colour c = mix({0.85f, 0.12f, 0.05f}, {1.0f, 0.85f, 0.25f}, t);
            // Brightest about a third of the way down, at factor 1.25, falling to 1.075 at the top
            // row and 0.925 at the bottom, which makes the strip look rounded.
            p.put(s32(x), s32(y), scaled(c, 1.25f - 0.5f * std::fabs(v - 0.35f)), 1.0f);
        }
    return p;
}

// Coin kind by entry: the panel's coins (21..26) and the wallets' (29..34) follow one order.
s32 coin_kind_of(u32 entry) {
    // Indexed by position within either run of six: entry 22 and entry 30 are both second in
    // theirs and give kind 3. The entry must be 21 or more, because the subtraction is unsigned.
    static const s32 kinds[6] = {5, 3, 1, 0, 4, 2};
    return kinds[(entry >= 29 ? entry - 29 : entry - 21) % 6];
}

// One wallet: a leather case with a slot for each coin kind; player 2's is its mirror image.
// The slots stand at x 80..112, bottoms 63, 111, ... 303 above the case's foot.
picture wallet() {
    picture p(256, 352);
    const colour leather{0.30f, 0.14f, 0.07f}, dark{0.12f, 0.05f, 0.03f};
    // The gold slab shows as a rim 4 texels wide around the leather.
    p.slab(24, 20, 196, 340, 18, kRimGold, scaled(kRimGold, 0.5f), 1.0f);
    p.slab(28, 24, 192, 336, 15, leather, dark, 1.0f);
    for (s32 i = 0; i < 40; ++i) {
        // Different multipliers for x and y keep the 40 soft flecks from lining up along a
        // diagonal.
        const f32 x = 36 + 148 * hash01(u32(i) * 7 + 1), y = 32 + 296 * hash01(u32(i) * 13 + 5);
        p.glow(x, y, 6, scaled(leather, 1.5f), 0.25f);
    }
    for (s32 k = 0; k < 6; ++k) {
        const f32 bottom = 63.0f + 48.0f * f32(k);
        // For the first slot, bottom 63, the recess runs from row 352 - 97 = 255 to row 352 - 39 =
        // 313.
        const f32 top_row = up(p, bottom + 34);
        p.slab(58, top_row, 162, up(p, bottom - 24), 8, scaled(dark, 0.6f), kBlack, 0.85f);
        // Centred behind a 32-texel coin standing at x 80 and at this bottom; radius 18 leaves a
        // ring of 2 texels around it.
        disc(p, 96, up(p, bottom + 16), 18, scaled(kGold, 0.35f), 0.9f);
    }
    return p;
}

// The centre panel, 192 x 336: the stake window, the coin's recess and each player's button
// wells (refuse below, accept above; player 1 at x 24, player 2 at x 104).
picture bet_panel(s32 language) {
    static const char* const kTitle[5] = {"WAGER", "APUESTA", "WETTE", "PARI", "SCOMMESSA"};
    picture p(192, 336);
    plate(p, 0, 0, 192, 336, 14);
    // A language outside 0 to 4 takes the nearest entry of the title table.
    centred_text(p, kTitle[std::clamp(language, 0, 4)], 95, 10, 22, kGold);
    // The sums give a height of 275, hence row 61. The black disc of radius 34 leaves a gold ring
    // 4 wide and room for a coin shown at 64.
    disc(p, 95, up(p, 311 - 68 + 32), 38, kRimGold, 1.0f);
    disc(p, 95, up(p, 311 - 68 + 32), 34, kBlack, 1.0f);
    // The stake window spans rows 131 to 169, and the black slab 3 texels further in leaves its
    // rim.
    p.slab(30, up(p, 243 - 68 + 30), 160, up(p, 243 - 68 - 8), 8, kRimGold, scaled(kRimGold, 0.5f), 1.0f);
    p.slab(33, up(p, 243 - 68 + 27), 157, up(p, 243 - 68 - 5), 6, kBlack, scaled(kDarkBronze, 0.6f), 1.0f);
    // Two columns by two rows of wells, each reaching 4 texels above and below a button 32 high.
    for (f32 x : {24.0f, 104.0f})
        for (f32 y : {21.0f, 57.0f})
            p.slab(x - 4, up(p, y + 36), x + 64, up(p, y - 4), 8, scaled(kDarkBronze, 0.5f), kBlack, 0.9f);
    // 52 and 132 are the middles of 56-wide buttons standing at x 24 and 104.
    centred_text(p, "1P", 52, s32(up(p, 118)), 16, {1.0f, 0.45f, 0.40f});
    centred_text(p, "2P", 132, s32(up(p, 118)), 16, {0.45f, 0.65f, 1.0f});
    return p;
}

// The notice that the two profiles hold no coin kind in common, 192 x 384.
picture no_coins_notice(s32 language) {
    // Single-byte text. The French word is split after \xC8 because the C that follows would
    // otherwise join the hex escape.
    static const char* const kLines[5][2] = {{"NOT ENOUGH", "COINS"},
                                             {"MONEDAS", "INSUFICIENTES"},
                                             {"NICHT GENUG", "M\xDCNZEN"},
                                             {"PAS ASSEZ", "DE PI\xC8" "CES"},
                                             {"MONETE", "INSUFFICIENTI"}};
    picture p(192, 384);
    plate(p, 0, 60, 192, 330, 14);
    const auto& l = kLines[std::clamp(language, 0, 4)];
    disc(p, 95, 130, 30, {0.55f, 0.06f, 0.06f}, 1.0f);
    // With the dot below it, this bar forms an exclamation mark on the red disc.
    p.slab(91, 110, 99, 140, 3, {1, 1, 1}, {0.9f, 0.9f, 0.9f}, 1.0f);
    disc(p, 95, 150, 4.5f, {1, 1, 1}, 1.0f);
    centred_text(p, l[0], 95, 200, 20, kGold);
    centred_text(p, l[1], 95, 228, 20, kGold);
    return p;
}

picture answer_button(bool accept) {
    picture p(56, 32);
    // Green for accept and red for refuse; the mark on top differs as well, so colour is not the
    // only cue.
    const colour c = accept ? colour{0.20f, 0.75f, 0.25f} : colour{0.80f, 0.15f, 0.12f};
    p.slab(0, 0, 56, 32, 9, kRimGold, scaled(kRimGold, 0.5f), 1.0f);
    p.slab(3, 3, 53, 29, 7, scaled(c, 1.3f), scaled(c, 0.6f), 1.0f);
    const colour mark{1.0f, 0.97f, 0.88f};
    if (accept) {
        // The tick is two quads sharing the edge from (25, 21) to (25, 26), because fill_quad()
        // cannot take its bent outline as one shape.
        fill_quad(p, {{{18, 15}, {25, 21}, {25, 26}, {16, 18}}}, mark, mark, 1.0f);
        fill_quad(p, {{{25, 21}, {38, 7}, {41, 10}, {25, 26}}}, mark, mark, 1.0f);
    } else {
        // Two crossing bars form the refusal mark.
        fill_quad(p, {{{19, 8}, {22, 6}, {37, 23}, {34, 26}}}, mark, mark, 1.0f);
        fill_quad(p, {{{34, 6}, {37, 8}, {22, 26}, {19, 23}}}, mark, mark, 1.0f);
    }
    return p;
}

// The arena frame, 288 x 200, with its window over (15..271) x (19..179) from the bottom.
picture arena_frame() {
    picture p(288, 200);
    p.slab(0, 0, 288, 200, 12, kRimGold, scaled(kRimGold, 0.45f), 1.0f);
    p.slab(6, 6, 282, 194, 9, kBronze, kDarkBronze, 1.0f);
    p.slab(12, up(p, 182), 276, up(p, 16), 4, scaled(kRimGold, 0.8f), scaled(kRimGold, 0.4f), 1.0f);
    // The opening is 271 - 15 = 256 wide and 179 - 19 = 160 high, the size arena_view() paints.
    p.slab(15, up(p, 179), 271, up(p, 19), 2, kBlack, kBlack, 1.0f);
    // A soft ember glow at each of the four corners.
    for (f32 x : {6.0f, 282.0f})
        for (f32 y : {6.0f, 194.0f}) p.glow(x, y, 14, kEmber, 0.6f);
    return p;
}

// ---- arena views ----

struct arena_tex {
    // name is the part before any equals sign and drives the choice of wall and landmark; kind
    // drives surface patterns and the choice of hills, water and fire.
    std::string name, kind;
    // The lighter and darker tones that the painters blend between, each channel 0 to 1.
    colour hi, lo;
};

struct arena_look {
    // These three are copies and hold a usable value even for an empty description.
    arena_tex floor, wall, sky;
    // This pointer and the three after it refer to elements of all, and null means the arena has
    // no such feature.
    const arena_tex* hills = nullptr;
    const arena_tex* landmark = nullptr;
    const arena_tex* water = nullptr;
    const arena_tex* fire = nullptr;
    // Must be complete before the pointers are set, as growth would move the elements. Moving the
    // struct keeps them valid; a copy's pointers would still refer to the original's list.
    std::vector<arena_tex> all;
    u32 seed = 0;
};

// Exact, case-sensitive comparison against each listed word.
bool one_of(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

arena_look read_arena(const std::string& file) {
    arena_look a;
    // If the file cannot be opened the loop does not run, and the grey surfaces and default sky
    // set below still give a picture.
    std::ifstream in(std::string(CONTENT_ARENA_DIR) + "/" + file + ".arena");
    for (std::string line; std::getline(in, line);) {
        std::istringstream w(line);
        std::string kw, name, kind;
        // Starts at zero, so numbers missing from the end of a line count as 0, which is black.
        f32 v[6] = {};
        // Lines that do not begin with the word texture, or that lack a name or kind, are passed
        // over.
        if (!(w >> kw) || kw != "texture" || !(w >> name >> kind)) continue;
        for (f32& x : v) w >> x;
        // Keeps the text before the first equals sign, so "wall=x" becomes "wall"; a name without
        // one is kept whole.
        name = name.substr(0, name.find('='));
        a.all.push_back({name, kind, {v[0] / 255, v[1] / 255, v[2] / 255}, {v[3] / 255, v[4] / 255, v[5] / 255}});
    }
    // Derives a number from the file name, so each arena's random details differ from its
    // neighbours' but repeat on each run. Overflow simply wraps.
    for (char c : file) a.seed = a.seed * 31 + u32(c);
    const arena_tex grey{"", "rock", {0.5f, 0.5f, 0.5f}, {0.25f, 0.25f, 0.25f}};
    // By position the first texture is the floor and the second the wall, with grey standing in
    // for whichever is absent.
    a.floor = a.all.empty() ? grey : a.all[0];
    a.wall = a.all.size() > 1 ? a.all[1] : grey;
    a.sky = {"sky", "sky", {0.55f, 0.65f, 0.85f}, {0.2f, 0.25f, 0.45f}};
    for (const arena_tex& t : a.all) {
        // A listed name replaces the positional wall, and later ones replace earlier ones, until a
        // texture called exactly "wall" is held; that one stays.
        if (one_of(t.name, {"wall", "stand", "fence", "rim", "rail", "hedge", "hull", "cliff"}) &&
            a.wall.name != "wall")
            a.wall = t;
        // The last sky or vault wins, whereas for hills, landmark, water and fire the first match
        // is kept.
        if (t.name == "sky" || t.name == "vault") a.sky = t;
        if (!a.hills && one_of(t.kind, {"mountains"})) a.hills = &t;
        if (!a.landmark && one_of(t.name, {"column", "pillar", "statue", "tower", "spire", "mast", "colossus",
                                            "drum", "barn", "pylon", "gate", "peak", "berg", "shell", "pole"}))
            a.landmark = &t;
        if (!a.water && t.kind == "water") a.water = &t;
        if (!a.fire && t.kind == "lava") a.fire = &t;
    }
    return a;
}

// The floor's pattern at floor coordinates (u across, d depth from the viewer).
f32 floor_pattern(const std::string& kind, f32 u, f32 d) {
    // Gives 1 within w of a whole number and 0 elsewhere, which draws a line at each unit. The
    // function's result is how much to darken the floor, up to 0.4.
    const auto edge = [](f32 x, f32 w) { return std::fabs(x - std::floor(x + 0.5f)) < w ? 1.0f : 0.0f; };
    // A square grid, four lines to the unit in both directions.
    if (one_of(kind, {"tiles", "marble", "ice"})) return 0.35f * std::max(edge(u * 4, 0.04f), edge(d * 4, 0.04f));
    // Every other row of stones is shifted by half a stone, so the upright joints do not line up.
    if (kind == "flagstone") return 0.4f * std::max(edge(u * 3 + (s32(std::floor(d * 3)) % 2) * 0.5f, 0.04f), edge(d * 3, 0.05f));
    if (kind == "planks") return 0.35f * edge(u * 7, 0.05f);
    if (kind == "carpet") return 0.25f * edge(u * 2, 0.12f);
    return 0.2f * hash01(u32(u * 97) * 131 + u32(d * 61));
}

picture arena_view(const std::string& file) {
    const arena_look a = read_arena(file);
    picture p(256, 160);
    const bool night = a.sky.kind == "night";
    // Picture rows, counted from the top. The view is painted from far to near, and each layer
    // covers the foot of the one behind it.
    constexpr f32 horizon = 62, wall_top = 40, floor_top = 96;
    // Sky.
    for (u32 y = 0; y < u32(horizon); ++y)
        for (u32 x = 0; x < p.w; ++x)
            p.put(s32(x), s32(y), mix(a.sky.lo, a.sky.hi, f32(y) / horizon), 1.0f);
    // Night gets 50 small stars above the horizon; otherwise one wide glow near the top, at x
    // between 60 and 200, stands for the sun.
    if (night)
        for (s32 i = 0; i < 50; ++i)
            p.glow(256 * hash01(a.seed + u32(i) * 3), horizon * hash01(a.seed + u32(i) * 5 + 1), 1.6f, {1, 1, 0.9f}, 0.9f);
    else
        p.glow(60 + 140 * hash01(a.seed), 14, 26, mix(a.sky.hi, {1, 1, 0.9f}, 0.6f), 0.5f);
    // Far hills.
    if (a.hills) {
        // The arena's own phase shifts both waves, so ridges differ between arenas.
        const f32 ph = 6.28f * hash01(a.seed + 7);
        for (u32 x = 0; x < p.w; ++x) {
            // The ridge lies between rows 14 and 46. Hills are filled down to the floor line so
            // that they show above a low wall.
            const f32 top = 30 + 10 * std::sin(x * 0.031f + ph) + 6 * std::sin(x * 0.083f + 2 * ph);
            for (s32 y = s32(top); y < s32(floor_top); ++y)
                p.put(s32(x), y, mix(a.hills->hi, a.hills->lo, (y - top) / 40.0f), 1.0f);
        }
    }
    // The wall, its courses and its top edge.
    const bool low_wall = one_of(a.wall.name, {"rail", "fence", "hedge", "rim", "stand"});
    // Low barriers start at row 74 instead of 40, leaving the scenery behind them in view.
    const f32 wtop = low_wall ? 74 : wall_top;
    for (s32 y = s32(wtop); y < s32(floor_top); ++y)
        for (u32 x = 0; x < p.w; ++x) {
            const f32 t = (y - wtop) / (floor_top - wtop);
            colour c = mix(a.wall.hi, a.wall.lo, 0.25f + 0.6f * t);
            // Courses are 7 rows high. For bricks, odd courses move their upright joints by 9,
            // half of the 18-texel brick.
            const s32 course = (y - s32(wtop)) / 7;
            const bool joint = (y - s32(wtop)) % 7 == 0 ||
                               (a.wall.kind == "bricks" && (s32(x) + (course % 2) * 9) % 18 == 0) ||
                               (a.wall.kind == "planks" && s32(x) % 11 == 0);
            if (joint) c = scaled(c, 0.6f);
            p.put(s32(x), y, c, 1.0f);
        }
    // A lighter strip along the wall's upper edge, from 3 rows above it to 1 below.
    p.slab(0, wtop - 3, 256, wtop + 1, 0, scaled(a.wall.hi, 1.2f), a.wall.hi, 1.0f);
    // Water along the foot of the wall.
    if (a.water) {
        // Needs to come after the wall and before the floor: the floor starts at row 96, so rows
        // 90 to 95 of the band remain visible.
        for (s32 y = s32(floor_top) - 6; y < s32(floor_top) + 4; ++y)
            for (u32 x = 0; x < p.w; ++x) {
                const f32 s = 0.5f + 0.5f * std::sin(x * 0.3f + y * 1.7f);
                p.put(s32(x), y, mix(a.water->lo, a.water->hi, s), 0.95f);
            }
    }
    // The floor in perspective towards the vanishing point above the centre.
    for (s32 y = s32(floor_top); y < s32(p.h); ++y) {
        // The first floor row gives 1/64 and the last gives 1.
        const f32 depth = (y - floor_top + 1) / (f32(p.h) - floor_top); // 0 far .. 1 near
        // Distance grows as the row nears the horizon: about 6.0 at the top row and 0.87 at the
        // bottom. The added 0.15 keeps it finite.
        const f32 d = 1.0f / (depth + 0.15f);
        for (u32 x = 0; x < p.w; ++x) {
            // Scaling by distance makes the far row span about -6 to 6 and the near row about
            // -0.87 to 0.87, so pattern lines draw together towards the centre.
            const f32 u = (f32(x) - 128) / 128 * d;
            const colour base = mix(a.floor.lo, a.floor.hi, 0.35f + 0.55f * depth);
            const f32 line = floor_pattern(a.floor.kind, u, d);
            p.put(s32(x), y, scaled(base, 1.0f - line), 1.0f);
        }
    }
    // Landmarks before the wall, lit from the left, with braziers between them.
    if (a.landmark) {
        // Between 3 and 5 landmarks, since the product stays below 3 and is cut to 0, 1 or 2.
        const s32 n = 3 + s32(hash01(a.seed + 3) * 2.99f);
        for (s32 i = 0; i < n; ++i) {
            // Evenly spaced middles, for four of them 32, 96, 160 and 224, each nudged by up to 4
            // texels.
            const f32 cx = 256.0f * (i + 0.5f) / f32(n) + 8 * (hash01(a.seed + u32(i)) - 0.5f);
            // One width is shared by the whole row, but each landmark has its own top between rows
            // 26 and 36, above a full-height wall.
            const f32 w = 9 + 4 * hash01(a.seed + 11), top = wall_top - 14 + 10 * hash01(a.seed + u32(i) + 9);
            for (s32 y = s32(top); y < s32(floor_top) + 4; ++y)
                for (s32 x = s32(cx - w); x <= s32(cx + w); ++x) {
                    const f32 t = (x - (cx - w)) / (2 * w);
                    p.put(x, y, mix(scaled(a.landmark->hi, 1.1f), a.landmark->lo, t), 1.0f);
                }
            // A cap, and below it a base, each 3 texels wider than the shaft on either side.
            p.slab(cx - w - 3, top - 4, cx + w + 3, top, 1, a.landmark->hi, a.landmark->lo, 1.0f);
            p.slab(cx - w - 3, floor_top, cx + w + 3, floor_top + 5, 1, a.landmark->hi, a.landmark->lo, 1.0f);
        }
    }
    // Fire depends on a lava texture alone, so braziers can appear without landmarks. The bowl is
    // painted first and the two glows over it.
    if (a.fire) {
        for (f32 cx : {34.0f, 222.0f}) {
            p.slab(cx - 6, floor_top - 8, cx + 6, floor_top - 2, 2, {0.3f, 0.25f, 0.2f}, {0.1f, 0.08f, 0.06f}, 1.0f);
            p.glow(cx, floor_top - 14, 22, a.fire->hi, 0.55f);
            p.glow(cx, floor_top - 12, 8, {1, 0.95f, 0.7f}, 0.9f);
        }
    }
    // Light falls off towards the edges.
    for (u32 y = 0; y < p.h; ++y)
        for (u32 x = 0; x < p.w; ++x) {
            // Scaled distance from the centre. The darkening is 0 in the middle, 0.4 halfway along
            // an edge and capped at 0.6 in the corners; it runs last so that it covers all layers.
            const f32 dx = (f32(x) - 128) / 128, dy = (f32(y) - 80) / 80;
            p.put(s32(x), s32(y), kBlack, std::clamp(0.55f * (dx * dx + dy * dy) - 0.15f, 0.0f, 0.6f));
        }
    return p;
}

// The picture area-averaged down to w x h texels (alpha-weighted colour).
picture resampled(const picture& p, u32 w, u32 h) {
    picture out(w, h);
    // Source texels per output texel, which need not be whole: 160 rows into 52 gives about 3.08.
    const f32 kx = f32(p.w) / f32(w), ky = f32(p.h) / f32(h);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0; x < w; ++x) {
            f32 sum[3] = {}, alpha = 0, n = 0;
            // The end is rounded up, so a partly covered source row counts in full for both
            // neighbours: at 3.08 output row 0 reads rows 0 to 3 and row 1 reads 3 to 6.
            for (u32 sy = u32(y * ky); sy < std::min(p.h, u32((y + 1) * ky + 0.999f)); ++sy)
                for (u32 sx = u32(x * kx); sx < std::min(p.w, u32((x + 1) * kx + 0.999f)); ++sx) {
                    const f32* px = &p.px[(size_t(sy) * p.w + sx) * 4];
                    // Weighting by alpha keeps transparent texels from tinting the edges: one
                    // opaque red and one transparent texel average to pure red at alpha 0.5.
                    for (u32 c = 0; c < 3; ++c) sum[c] += px[c] * px[3];
                    alpha += px[3];
                    ++n;
                }
            f32* o = &out.px[(size_t(y) * w + x) * 4];
            // A fully transparent block has no weight to divide by, so its colour is set to 0.
            for (u32 c = 0; c < 3; ++c) o[c] = alpha > 0 ? sum[c] / alpha : 0;
            o[3] = n > 0 ? alpha / n : 0;
        }
    return out;
}

// Stored at a fraction of the texels it is shown at: the section loads while the screen opens,
// and the drawing's bilinear filter keeps the shapes smooth. Sizes stay multiples of 4.
texture_desc stored(const picture& p, const std::string& name, u32 nominal_w, u32 nominal_h, u32 w, u32 h) {
    // Only the stored texels shrink; the nominal size passed on is what the screen lays out with.
    return resampled(p, w, h).texture(name, nominal_w, nominal_h);
}
texture_desc stored_half(const picture& p, const std::string& name) {
    // Half of each side, rounded up to a multiple of 4: 200 becomes 100, and 50 would become 28.
    return stored(p, name, p.w, p.h, (p.w / 2 + 3) / 4 * 4, (p.h / 2 + 3) / 4 * 4);
}

// Entry pairs 48..81 by arena file: the left half first.
const char* arena_of_entry(u32 entry) {
    // Each row covers two entries, and first is even throughout, which the left or right choice by
    // parity in pselect_bar_art() relies on.
    static const struct {
        u32 first;
        const char* file;
    } kRows[] = {{48, "acidbath"},     {50, "canvastraining"}, {52, "cruins"},      {54, "dragonfly"},
                 {56, "drum_arena"},   {58, "icepalace"},      {60, "holmvarpalace"}, {62, "temple"},
                 {64, "sb_center"},    {66, "fortress"},       {68, "yrvanentrance"}, {70, "yrvan_palace"},
                 {72, "lavashrine"},   {74, "hagvorn"},        {76, "portal"},        {78, "Ship"},
                 {80, "uzgrathlair"}};
    for (const auto& r : kRows)
        if (entry == r.first || entry == r.first + 1) return r.file;
    return nullptr;
}

} // namespace

// Returns false, with *out untouched, for entries it has no art for; the callers then go on to
// their own choices.
bool pselect_bar_art(u32 section_id, u32 entry, s32 language, const std::string& name, texture_desc* out) {
    if (section_id == 0x14B) {
        // Entry 77 is the accept button and 78 the refuse button, stored at full size.
        if (entry != 77 && entry != 78) return false;
        *out = answer_button(entry == 77).texture(name, 56, 32);
        return true;
    }
    if (section_id != 0x161) return false;
    if (entry == 18) {
        *out = stored_half(side_bar(), name);
    } else if (entry == 19) {
        *out = stored_half(handicap_back(), name);
    } else if (entry == 20) {
        *out = handicap_strip().texture(name, 64, 16);
    } else if ((entry >= 21 && entry <= 26) || (entry >= 29 && entry <= 34)) {
        // Shown at 64 (the panel's) and 32 (the wallets').
        const u32 shown = entry <= 26 ? 64 : 32;
        *out = coin_texture(coin_kind_of(entry), shown / 2, name);
        // The coin is made at half the size it is shown at, so the nominal size is set afterwards:
        // 32 texels for 64 in the panel, 16 for 32 in the wallets.
        out->original_width = out->original_height = shown;
    } else if (entry == 27 || entry == 28) {
        // The foot (entry 27, 256 high) and the head (entry 28) of the case.
        const picture w = wallet();
        // The 352 rows of the case split into a head of rows 0 to 95 and a foot of rows 96 to 351.
        picture half(256, entry == 27 ? 256 : 96);
        const u32 from = entry == 27 ? 96 : 0;
        for (u32 y = 0; y < half.h; ++y)
            for (u32 k = 0; k < 256 * 4; ++k) half.px[size_t(y) * 256 * 4 + k] = w.px[size_t(y + from) * 256 * 4 + k];
        *out = stored_half(half, name);
    } else if (entry >= 35 && entry <= 42) {
        // Quarters: 37 and 41 lower left, 38 and 42 lower right, 35 and 39 upper left, 36 and
        // 40 upper right; the right quarters are 64 wide.
        const bool notice = entry >= 39;
        // 39 to 42 hold the notice and 35 to 38 the wager panel, cut up in the same pattern.
        const picture whole = notice ? no_coins_notice(language) : bet_panel(language);
        // Maps the notice's entries onto the panel's numbers, so one test serves both. Entry 42
        // becomes 38, lower right: 64 wide, from row 128 to the foot at 384.
        const u32 e = notice ? entry - 4 : entry;
        const bool right = e == 36 || e == 38, lower = e == 37 || e == 38;
        // The upper part takes 128 of the notice's 384 rows, or 176 of the panel's 336, which
        // leaves 256 or 160 below.
        const u32 upper_h = notice ? 128 : 176;
        const picture side = right ? whole.crop(128, 64) : whole.crop(0, 128);
        picture part(side.w, lower ? whole.h - upper_h : upper_h);
        const u32 from = lower ? upper_h : 0;
        // Copies the chosen rows of the side strip, four channels per texel.
        for (u32 y = 0; y < part.h; ++y)
            for (u32 k = 0; k < part.w * 4; ++k)
                part.px[size_t(y) * part.w * 4 + k] = side.px[size_t(y + from) * side.w * 4 + k];
        *out = stored_half(part, name);
    } else if (entry == 47) {
        *out = stored_half(arena_frame(), name);
    } else if (const char* file = arena_of_entry(entry)) {
        // The whole view is painted again for each half. Even entries take columns 0 to 127 and
        // odd ones 128 to 255, and they match at the seam because the painting is repeatable.
        const picture view = arena_view(file);
        *out = stored(view.crop(entry % 2 ? 128 : 0, 128), name, 128, 160, 44, 52);
    } else {
        // Reached for 0 to 17 and 43 to 46, among others, which the icons section fills itself.
        return false;
    }
    return true;
}

} // namespace content
