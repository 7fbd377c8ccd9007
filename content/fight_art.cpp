// Every picture is drawn at half its nominal size (the 2D layer stretches a raster to its
// nominal size), except the small HUD pieces, which are drawn texel for pixel.
#include "content/fight_art.h"
#include "content/art_canvas.h"

#include "content/font_sheets.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace content {

namespace {

using namespace art2d;

// ---- the loading pictures ----

struct palette {
    // The sky runs from sky_top to horizon. The ridges run from far, tinted with horizon, to near.
    // ground darkens the foreground and also fills both fighters, so they read as silhouettes.
    // accent colours the landmark's glow and, at 0.8 strength, the fighters' rims.
    rgb sky_top, horizon, sun, far, near, ground, accent;
};

// The row order matters: loading_scene takes row seed % 7, and journey_loading_picture_section
// builds its seeds so that a chosen row comes out. Moving or inserting a row recolours existing
// pictures, and a new row count also breaks the factor of 7 used there.
const palette kPalettes[] = {
    {{0.10f, 0.08f, 0.25f}, {0.95f, 0.45f, 0.25f}, {1.0f, 0.85f, 0.55f}, {0.45f, 0.25f, 0.35f}, {0.12f, 0.07f, 0.12f}, {0.06f, 0.03f, 0.05f}, {0.9f, 0.3f, 0.1f}},   // dusk
    {{0.02f, 0.04f, 0.12f}, {0.15f, 0.25f, 0.45f}, {0.9f, 0.95f, 1.0f}, {0.12f, 0.18f, 0.30f}, {0.04f, 0.06f, 0.10f}, {0.02f, 0.03f, 0.05f}, {0.5f, 0.7f, 1.0f}},   // moonlit
    {{0.20f, 0.02f, 0.02f}, {0.95f, 0.35f, 0.05f}, {1.0f, 0.7f, 0.2f}, {0.40f, 0.08f, 0.05f}, {0.12f, 0.02f, 0.02f}, {0.05f, 0.01f, 0.01f}, {1.0f, 0.5f, 0.1f}},     // fire
    {{0.35f, 0.55f, 0.80f}, {0.85f, 0.92f, 0.98f}, {1.0f, 1.0f, 0.95f}, {0.55f, 0.65f, 0.80f}, {0.25f, 0.32f, 0.45f}, {0.12f, 0.15f, 0.22f}, {0.7f, 0.9f, 1.0f}},   // ice
    {{0.05f, 0.15f, 0.12f}, {0.55f, 0.75f, 0.45f}, {1.0f, 0.95f, 0.7f}, {0.18f, 0.35f, 0.25f}, {0.05f, 0.14f, 0.09f}, {0.02f, 0.07f, 0.04f}, {0.6f, 1.0f, 0.5f}},   // jungle
    {{0.18f, 0.05f, 0.25f}, {0.85f, 0.40f, 0.60f}, {1.0f, 0.8f, 0.9f}, {0.40f, 0.18f, 0.40f}, {0.12f, 0.04f, 0.14f}, {0.05f, 0.02f, 0.06f}, {1.0f, 0.4f, 0.8f}},    // violet
    {{0.25f, 0.18f, 0.08f}, {0.95f, 0.80f, 0.45f}, {1.0f, 0.95f, 0.75f}, {0.60f, 0.45f, 0.25f}, {0.25f, 0.16f, 0.07f}, {0.12f, 0.07f, 0.03f}, {1.0f, 0.8f, 0.3f}},   // desert
};

// A fighter's silhouette standing on y = foot, facing right when dir is 1.
void fighter(canvas& c, f32 x, f32 foot, f32 h, f32 dir, u32 pose, rgb col, rgb rim) {
    // Body proportions are in tenths of h. The head's centre lies 8.4 + 0.9 units above the foot
    // and its radius is 0.75, so the figure stands 10.05 units tall: h = 46 gives u = 4.6 and a
    // top about 46 texels above the foot.
    const f32 u = h / 10.0f;
    const f32 hip_y = foot - 5.0f * u, neck_y = foot - 8.4f * u;
    // pose carries three choices: pose % 3 sets the lean, bit 0 the lead arm's reach and bit 1
    // whether the rear fist is raised. Pose 5 leans 0.7 units forward with the long reach and the
    // fist kept low.
    const f32 lean = (pose % 3) * 0.35f * u * dir;
    auto draw = [&](rgb k, f32 grow) {
        const f32 r = grow;
        // Legs in a wide stance.
        c.limb(x + lean * 0.2f, hip_y, x - 1.6f * u * dir, foot - 2.2f * u, 0.55f * u + r, k);
        c.limb(x - 1.6f * u * dir, foot - 2.2f * u, x - 2.4f * u * dir, foot - 0.3f * u, 0.5f * u + r, k);
        c.limb(x + lean * 0.2f, hip_y, x + 1.4f * u * dir, foot - 2.6f * u, 0.55f * u + r, k);
        c.limb(x + 1.4f * u * dir, foot - 2.6f * u, x + 1.9f * u * dir, foot - 0.3f * u, 0.5f * u + r, k);
        // Torso and head.
        c.limb(x + lean * 0.2f, hip_y, x + lean, neck_y, 0.95f * u + r, k);
        c.disc(x + lean + 0.25f * u * dir, neck_y - 0.9f * u, 0.75f * u + r, k);
        // Guard: the lead arm forward, the rear fist at the chin, or an arm raised.
        const f32 sx = x + lean, sy = neck_y + 0.5f * u;
        const f32 reach = pose & 1 ? 3.6f : 2.4f;
        c.limb(sx, sy, sx + 1.5f * u * dir, sy + 1.0f * u, 0.38f * u + r, k);
        c.limb(sx + 1.5f * u * dir, sy + 1.0f * u, sx + reach * u * dir, sy - 0.6f * u, 0.34f * u + r, k);
        c.limb(sx, sy, sx + 0.6f * u * dir, sy + 1.6f * u, 0.38f * u + r, k);
        c.limb(sx + 0.6f * u * dir, sy + 1.6f * u, sx + 1.2f * u * dir, sy - (pose & 2 ? 1.8f : 0.2f) * u, 0.34f * u + r, k);
    };
    // The body is drawn twice: first 0.9 texels thicker in the rim colour, then at its true size
    // on top. What stays visible of the first pass is a thin outline; in the other order the rim
    // colour would cover the body.
    draw(rim, 0.9f);
    draw(col, 0.0f);
}

// The arena's landmark: a pagoda, a gate, a ruined colonnade or a tower.
void landmark(canvas& c, u32 kind, f32 x, f32 base, f32 h, rgb col, rgb glow) {
    switch (kind % 4) {
    case 0: // pagoda
        // Storeys rise in steps of 0.22 h but are 0.18 h tall, and each roof, reaching from 0.07 h
        // above its storey's top to 0.02 h below it, hides the gap. Later storeys are narrower, so
        // the stack tapers before the spire is added.
        for (s32 i = 0; i < 4; ++i) {
            const f32 y = base - h * (0.22f * f32(i) + 0.18f);
            const f32 w = h * (0.34f - 0.06f * f32(i));
            c.rect(x - w * 0.55f, y, x + w * 0.55f, y + h * 0.18f, col);
            c.trapezoid(x, y - h * 0.07f, w * 0.25f, y + h * 0.02f, w, col);
            c.rect(x - w * 0.3f, y + h * 0.06f, x - w * 0.15f, y + h * 0.12f, glow, 0.8f);
            c.rect(x + w * 0.15f, y + h * 0.06f, x + w * 0.3f, y + h * 0.12f, glow, 0.8f);
        }
        c.limb(x, base - h * 1.05f, x, base - h * 0.85f, h * 0.015f, col);
        break;
    case 1: // gate
        c.rect(x - h * 0.42f, base - h * 0.8f, x - h * 0.34f, base, col);
        c.rect(x + h * 0.34f, base - h * 0.8f, x + h * 0.42f, base, col);
        c.trapezoid(x, base - h * 0.92f, h * 0.62f, base - h * 0.84f, h * 0.55f, col);
        c.rect(x - h * 0.5f, base - h * 0.7f, x + h * 0.5f, base - h * 0.65f, col);
        c.disc(x, base - h * 0.45f, h * 0.12f, glow, 0.35f);
        break;
    case 2: // colonnade
        for (s32 i = -3; i <= 3; ++i) {
            const f32 px = x + f32(i) * h * 0.16f;
            // i + 9 keeps the number given to unit positive, 6 to 12 for i from -3 to 3. kind goes
            // in whole, not reduced by 4, so two scenes with a colonnade can have differently
            // broken columns.
            const f32 top = base - h * (0.55f + 0.12f * unit(u32(i + 9), kind));
            c.rect(px - h * 0.035f, top, px + h * 0.035f, base, col);
            c.rect(px - h * 0.055f, top - h * 0.03f, px + h * 0.055f, top, col);
        }
        c.rect(x - h * 0.55f, base - h * 0.05f, x + h * 0.55f, base, col);
        break;
    default: // tower with a lit window
        c.trapezoid(x, base - h * 0.9f, h * 0.07f, base, h * 0.14f, col);
        c.trapezoid(x, base - h * 1.05f, h * 0.0f, base - h * 0.88f, h * 0.13f, col);
        c.rect(x - h * 0.025f, base - h * 0.75f, x + h * 0.025f, base - h * 0.68f, glow);
        c.disc(x, base - h * 0.715f, h * 0.09f, glow, 0.25f);
        break;
    }
}

// A scene of 320 x 128 texels: sky, sun or moon, three ridges, the landmark, two fighters.
canvas loading_scene(u32 seed) {
    const palette& p = kPalettes[seed % (sizeof kPalettes / sizeof kPalettes[0])];
    canvas c(320, 128);
    const f32 horizon = 84.0f + 10.0f * unit(seed, 1);
    c.paint([&](f32, f32 y, f32* a) {
        *a = 1.0f;
        // Squaring t keeps the dark upper colour longer: halfway down to the horizon the sky has
        // taken on a quarter of the horizon colour. The clamp holds everything below the horizon
        // at the full horizon colour, which the later layers paint over.
        const f32 t = std::clamp(y / horizon, 0.0f, 1.0f);
        return mix(p.sky_top, p.horizon, t * t);
    });
    // Stars above the glow.
    for (u32 i = 0; i < 60; ++i) {
        // The offsets 100, 200 and 300 give a star's x, y and brightness their own numbers; they
        // stay apart as long as there are no more than 100 stars. The factor 0.5 keeps stars in
        // the upper half of the sky.
        const f32 sx = unit(seed, 100 + i) * 320.0f, sy = unit(seed, 200 + i) * horizon * 0.5f;
        c.blend(s32(sx), s32(sy), {1.0f, 1.0f, 1.0f}, 0.25f + 0.5f * unit(seed, 300 + i));
    }
    const f32 sun_x = 40.0f + 240.0f * unit(seed, 2), sun_y = horizon * (0.3f + 0.35f * unit(seed, 3));
    const f32 sun_r = 9.0f + 8.0f * unit(seed, 4);
    // The halo is six faint discs, from 3.7 down to 1.45 times the sun's radius. They overlap more
    // toward the middle, so the glow strengthens inward, and the solid disc goes on last to keep a
    // crisp edge.
    for (s32 k = 6; k >= 1; --k) c.disc(sun_x, sun_y, sun_r * (1.0f + 0.45f * f32(k)), p.sun, 0.06f);
    c.disc(sun_x, sun_y, sun_r, p.sun);
    // Ridges from far to near, each hazier than the next.
    for (u32 layer = 0; layer < 3; ++layer) {
        const f32 depth = f32(layer) / 2.0f;
        const rgb col = mix(mix(p.far, p.horizon, 0.35f * (1.0f - depth)), p.near, depth);
        // Each nearer ridge starts 16 texels lower and is 8 texels less tall in its range: the
        // tops lie 38, 22 and 6 above the horizon. Painting far to near lets each ridge cover the
        // foot of the one behind.
        const f32 top = horizon - 38.0f + 16.0f * f32(layer), amp = 34.0f - 8.0f * f32(layer);
        c.paint([&](f32 x, f32 y, f32* a) {
            const f32 ry = top + amp * (1.0f - ridge(seed * 13u + layer, x + f32(layer) * 97.0f));
            *a = std::clamp(y - ry, 0.0f, 1.0f);
            return col;
        });
        // The landmark goes in after the middle ridge so that the nearest one can overlap its
        // base. Its kind follows the palette: a seed 7q + p gives 8q + p, which modulo 4 is p % 4.
        // Seed 94 has palette 3, ice, and 13 + 94 = 107 gives kind 3, the tower.
        if (layer == 1)
            landmark(c, seed / 7u + seed, 60.0f + 200.0f * unit(seed, 5), horizon + 2.0f,
                     44.0f + 18.0f * unit(seed, 6), mix(col, p.near, 0.5f), p.accent);
    }
    // Mist over the valley floor, then the ground the fighters stand on.
    c.paint([&](f32, f32 y, f32* a) {
        *a = 0.35f * std::clamp(1.0f - std::fabs(y - horizon - 6.0f) / 12.0f, 0.0f, 1.0f);
        return p.horizon;
    });
    const f32 foot = 118.0f;
    c.paint([&](f32 x, f32 y, f32* a) {
        // The ground's uneven edge is based 6 texels above the fighters' foot line, so their feet
        // are set into the ground and not on its rim. The clamp on the difference softens that
        // edge over one texel.
        const f32 gy = foot - 6.0f + 4.0f * noise(seed + 40, x / 30.0f);
        *a = std::clamp(y - gy, 0.0f, 1.0f);
        return mix(p.near, p.ground, std::clamp((y - gy) / 12.0f, 0.0f, 1.0f));
    });
    const f32 mid = 110.0f + 100.0f * unit(seed, 7);
    const f32 gap = 26.0f + 10.0f * unit(seed, 8);
    const rgb rim = scale(p.accent, 0.8f);
    // The two stand at equal distances either side of mid and face each other through dir. They
    // are drawn after the ground so that it does not cover their feet. Seed 5 gives the left one
    // pose 5 and the right one 5 / 3 + 1 = 2.
    fighter(c, mid - gap, foot, 46.0f, 1.0f, seed, p.ground, rim);
    fighter(c, mid + gap, foot, 48.0f + 4.0f * unit(seed, 9), -1.0f, seed / 3u + 1u, p.ground, rim);
    // Vignette.
    c.paint([&](f32 x, f32 y, f32* a) {
        // Distances are scaled to 1 at the picture's edges. The darkening starts where the squared
        // distance passes 0.55, reaches about 0.22 at the middle of an edge, and would be about
        // 0.72 in a corner, where the clamp holds it at 0.6.
        const f32 dx = (x - 160.0f) / 160.0f, dy = (y - 64.0f) / 64.0f;
        *a = std::clamp((dx * dx + dy * dy - 0.55f) * 0.5f, 0.0f, 0.6f);
        return rgb{0.0f, 0.0f, 0.0f};
    });
    return c;
}

// The entry is a fixed 32 bytes. At most 31 characters are copied into the zeroed buffer, so a
// longer name is cut short and the last byte stays as the terminating zero.
section_entry name_tag_entry(const std::string& name) {
    bytes b(32, 0);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), 31), b.begin());
    return raw_entry(b);
}

// ---- the HUD ----

const rgb kGold = {0.95f, 0.75f, 0.30f};
const rgb kDarkGold = {0.45f, 0.30f, 0.08f};
const rgb kIron = {0.16f, 0.15f, 0.17f};

// A framed panel: a bevelled gold border round a dark lacquer field.
void panel(canvas& c, f32 x0, f32 y0, f32 x1, f32 y1, rgb field) {
    // Each rectangle is one texel smaller on every side than the one before and leaves a one-texel
    // band of it showing, so the order makes the bevel. The field fills the inside beyond the
    // third band, from 1.4 times its colour at the top to 0.6 at the bottom.
    c.rect(x0, y0, x1, y1, kDarkGold);
    c.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, kGold);
    c.rect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, kDarkGold);
    c.paint([&](f32 x, f32 y, f32* a) {
        *a = (x > x0 + 3 && x < x1 - 3 && y > y0 + 3 && y < y1 - 3) ? 1.0f : 0.0f;
        return mix(scale(field, 1.4f), scale(field, 0.6f), (y - y0) / std::max(y1 - y0, 1.0f));
    });
}

// Without the font sheet the result is still a texture of the right name and size, with no
// lettering on it.
texture_desc banner(const std::string& name, const std::string& text, u32 w, u32 h, rgb colour) {
    canvas c(w, h);
    const font_sheet* f = sheet("font_morviksilver44_data");
    if (f) {
        const f32 k = std::min(f32(h) * 0.9f / f32(f->line_height),
                               f32(w) * 0.92f / std::max(canvas::text_width(*f, text, 1.0f), 1.0f));
        c.title(*f, text, f32(w) / 2.0f, (f32(h) - f32(f->line_height) * k) / 2.0f, k, colour);
    }
    return c.texture(name, w, h);
}

texture_desc life_bar() {
    canvas c(256, 16);
    c.paint([](f32 x, f32 y, f32* a) {
        *a = 1.0f;
        const rgb base = mix({1.0f, 0.85f, 0.15f}, {0.85f, 0.15f, 0.05f}, x / 256.0f);
        const f32 shine = y < 5.0f ? 0.35f * (1.0f - y / 5.0f) : 0.0f;
        return mix(scale(base, 1.0f - 0.35f * std::clamp((y - 8.0f) / 8.0f, 0.0f, 1.0f)),
                   {1.0f, 1.0f, 1.0f}, shine);
    });
    return c.texture("pbar_life", 256, 16);
}

// The back the bar lies in: its slot is 24 units in from the back's left and 24 down from its
// top (the bar's place on the screen).
texture_desc bar_back() {
    canvas c(256, 64);
    c.trapezoid(128.0f, 14.0f, 124.0f, 50.0f, 128.0f, kDarkGold);
    c.trapezoid(128.0f, 16.0f, 122.0f, 48.0f, 126.0f, kIron);
    // The slot is 16 rows high, 24 to 40, the height of life_bar. It runs off the right edge
    // without a border because bar_back_end continues it there.
    c.rect(22.0f, 22.0f, 256.0f, 42.0f, kDarkGold);
    c.rect(24.0f, 24.0f, 256.0f, 40.0f, {0.05f, 0.02f, 0.02f});
    for (f32 x = 40.0f; x < 256.0f; x += 48.0f) c.disc(x, 46.0f, 1.6f, kGold);
    return c.texture("pbar_back", 256, 64);
}

texture_desc bar_back_end() {
    canvas c(40, 64);
    // The rows 14 to 50, 16 to 48, 22 to 42 and 24 to 40 repeat those of bar_back. Change them in
    // both, or the frame and the slot show a step at the joint. The gold stud further down covers
    // the slot's end at x = 30.
    c.trapezoid(14.0f, 14.0f, 14.0f, 50.0f, 14.0f, kDarkGold);
    c.trapezoid(14.0f, 16.0f, 12.0f, 48.0f, 12.0f, kIron);
    c.rect(0.0f, 22.0f, 30.0f, 42.0f, kDarkGold);
    c.rect(0.0f, 24.0f, 30.0f, 40.0f, {0.05f, 0.02f, 0.02f});
    c.disc(32.0f, 32.0f, 7.0f, kGold);
    c.disc(32.0f, 32.0f, 4.5f, {0.6f, 0.1f, 0.05f});
    return c.texture("pbar_back_end", 40, 64);
}

// The medallion between the bars: with a clock face, or with the yin-yang when there is none.
texture_desc centre_piece(bool clock) {
    canvas c(64, 64);
    c.disc(32.0f, 32.0f, 31.0f, kDarkGold);
    c.disc(32.0f, 32.0f, 29.0f, kGold);
    c.disc(32.0f, 32.0f, 26.0f, kDarkGold);
    c.disc(32.0f, 32.0f, 24.0f, {0.06f, 0.03f, 0.04f});
    for (s32 i = 0; i < 12; ++i) {
        // The step is 30 degrees. Sine for x and minus cosine for y start at twelve o'clock and go
        // clockwise. Radius 27.5 puts the marks in the gold band left between the discs of radius
        // 26 and 29.
        const f32 a = f32(i) * 0.5235988f;
        c.disc(32.0f + 27.5f * std::sin(a), 32.0f - 27.5f * std::cos(a), 1.2f, {0.3f, 0.1f, 0.05f});
    }
    if (!clock) {
        // Two crossed blades over a red sun.
        c.disc(32.0f, 32.0f, 11.0f, {0.65f, 0.08f, 0.05f});
        c.limb(18.0f, 46.0f, 46.0f, 18.0f, 2.0f, {0.9f, 0.9f, 0.95f});
        c.limb(46.0f, 46.0f, 18.0f, 18.0f, 2.0f, {0.9f, 0.9f, 0.95f});
        c.limb(16.0f, 42.0f, 22.0f, 48.0f, 2.0f, kGold);
        c.limb(48.0f, 42.0f, 42.0f, 48.0f, 2.0f, kGold);
    }
    return c.texture(clock ? "pbar_centre_clock" : "pbar_centre", 64, 64);
}

// A fighter's name plate: a shield in the fighter's colour with its emblem.
texture_desc name_plate(u32 fighter) {
    canvas c(64, 32);
    // The hue is derived from the fighter's number, so a fighter keeps the same colour on each
    // build of the plate. It is measured in sixths of the colour circle, and channel keeps each
    // component between 0.25 and 0.9. Hue 0 gives 0.25, 0.9, 0.9, a cyan; hue 3 gives 0.9, 0.25,
    // 0.25, a red.
    const f32 hue = f32(hash(fighter + 11u) % 360u) / 60.0f;
    auto channel = [&](f32 n) {
        const f32 k = std::fmod(n + hue, 6.0f);
        return 0.25f + 0.65f * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
    };
    const rgb col = {channel(5.0f), channel(3.0f), channel(1.0f)};
    // The name is written over the plate from 40 units in: the emblem sits at the outer end, the
    // plate fades out under the name.
    panel(c, 0.0f, 2.0f, 34.0f, 30.0f, scale(col, 0.55f));
    // The tail starts where the panel ends, at 34, with 0.7 opacity and fades to nothing at 34 +
    // 28 = 62, the plate's nominal width.
    c.paint([&](f32 x, f32 y, f32* a) {
        *a = (x >= 34.0f && y > 6.0f && y < 26.0f) ? 0.7f * (1.0f - (x - 34.0f) / 28.0f) : 0.0f;
        return scale(col, 0.35f);
    });
    c.rect(34.0f, 5.0f, 62.0f, 6.0f, kGold, 0.8f);
    c.rect(34.0f, 26.0f, 62.0f, 27.0f, kGold, 0.8f);
    const f32 cx = 17.0f, cy = 16.0f;
    switch (fighter % 4) {
    case 0: c.disc(cx, cy, 8.0f, col); c.disc(cx, cy, 4.0f, kDarkGold); break;
    case 1: c.trapezoid(cx, 7.0f, 0.5f, 16.0f, 9.0f, col); c.trapezoid(cx, 16.0f, 9.0f, 25.0f, 0.5f, col); break;
    case 2: c.trapezoid(cx, 7.0f, 0.5f, 25.0f, 10.0f, col); break;
    default:
        for (s32 i = 0; i < 5; ++i) {
            // The step is 72 degrees and the first ray points straight up, so the five limbs make
            // an upright star.
            const f32 a = f32(i) * 1.2566371f;
            c.limb(cx, cy, cx + 9.0f * std::sin(a), cy - 9.0f * std::cos(a), 2.0f, col);
        }
        break;
    }
    char name[24];
    std::snprintf(name, sizeof name, "nameplate_%02u", fighter);
    // The plate is declared 62 wide while its canvas is 64, a multiple of 4 as sign_plaque
    // explains for the encoder.
    return c.texture(name, 62, 32);
}

texture_desc medal() {
    canvas c(16, 16);
    c.disc(8.0f, 8.0f, 7.5f, kDarkGold);
    c.disc(8.0f, 8.0f, 6.5f, kGold);
    for (s32 i = 0; i < 5; ++i) {
        const f32 a = f32(i) * 1.2566371f;
        c.limb(8.0f, 8.0f, 8.0f + 4.5f * std::sin(a), 8.0f - 4.5f * std::cos(a), 1.0f, {0.75f, 0.15f, 0.05f});
    }
    c.disc(6.0f, 5.0f, 1.5f, {1.0f, 1.0f, 0.9f}, 0.6f);
    return c.texture("medal", 16, 16);
}

// The loading meter's backdrop: a panel with "LOADING" over the meter's slot, which starts 57
// units in and 23 up from its bottom-left corner.
texture_desc meter_backdrop() {
    canvas c(160, 64);
    panel(c, 0.0f, 0.0f, 160.0f, 64.0f, {0.22f, 0.05f, 0.04f});
    c.rect(54.0f, 25.0f, 151.0f, 44.0f, kDarkGold);
    // The dark slot covers rows 27 to 42. A meter that starts 23 up from the bottom of 64 has its
    // lower edge at row 41, and with the 14 rows of meter_bar its top is at 27, just inside the
    // frame. Keep the three in step.
    c.rect(56.0f, 27.0f, 149.0f, 42.0f, {0.03f, 0.01f, 0.01f});
    if (const font_sheet* f = sheet("font_wexlingray14_data")) {
        const f32 k = 0.8f;
        c.text_centred(*f, "LOADING", 102.0f, 6.0f, k, kGold);
    }
    c.disc(27.0f, 34.0f, 15.0f, kDarkGold);
    c.disc(27.0f, 34.0f, 13.0f, kGold);
    c.disc(27.0f, 34.0f, 10.0f, {0.55f, 0.08f, 0.05f});
    return c.texture("load_meter_backdrop", 160, 64);
}

texture_desc meter_bar() {
    canvas c(4, 16);
    // The colour depends on y alone, so the bar can be stretched sideways without a visible
    // pattern. Rows from 14 down are clear because the texture is declared 14 high on a 16-row
    // canvas.
    c.paint([](f32, f32 y, f32* a) {
        *a = y < 14.0f ? 1.0f : 0.0f;
        return mix({1.0f, 0.95f, 0.6f}, {0.9f, 0.4f, 0.05f}, y / 14.0f);
    });
    return c.texture("load_meter_bar", 1, 14);
}

texture_desc strip() {
    canvas c(4, 4);
    c.paint([](f32, f32 y, f32* a) {
        *a = 1.0f;
        return y < 2.0f ? kGold : kDarkGold;
    });
    return c.texture("load_strip", 1, 3);
}

// ---- the continue screen ----

texture_desc continue_panel() {
    canvas c(256, 128);
    panel(c, 0.0f, 0.0f, 256.0f, 128.0f, {0.30f, 0.04f, 0.03f});
    if (const font_sheet* f = sheet("font_morviksilver44_data")) {
        c.title(*f, "CONTINUE?", 128.0f, 6.0f, 0.95f, kGold);
    }
    if (const font_sheet* f = sheet("font_wexlingray14_data"))
        c.text_centred(*f, "PRESS START", 128.0f, 104.0f, 0.8f, {0.95f, 0.9f, 0.8f});
    return c.texture("continue_panel", 256, 128);
}

// A gold wing pointing at the counter between the two: dir 1 points right.
texture_desc continue_wing(f32 dir, const char* name) {
    canvas c(64, 32);
    for (s32 i = 0; i < 3; ++i) {
        // The two directions mirror each other about the middle of the 64 texels: 10, 26, 42 going
        // right and 54, 38, 22 going left. In each chevron the dark strokes come first and the
        // thinner gold ones on top, which leaves a dark edge.
        const f32 x = dir > 0 ? 10.0f + 16.0f * f32(i) : 54.0f - 16.0f * f32(i);
        c.limb(x, 6.0f, x + 10.0f * dir, 16.0f, 3.0f, kDarkGold);
        c.limb(x + 10.0f * dir, 16.0f, x, 26.0f, 3.0f, kDarkGold);
        c.limb(x, 6.0f, x + 10.0f * dir, 16.0f, 2.0f, kGold);
        c.limb(x + 10.0f * dir, 16.0f, x, 26.0f, 2.0f, kGold);
    }
    return c.texture(name, 64, 32);
}

} // namespace

bytes journey_loading_picture_section(const manifest_member& m) {
    // Each region's palette (kPalettes: 0 dusk, 1 moonlit, 2 fire, 3 ice, 4 jungle, 5 violet,
    // 6 desert) and a seed of that palette that draws it well.
    static constexpr u32 kRegionPalette[10] = {0, 4, 3, 6, 2, 4, 6, 5, 1, 0};
    // The low byte of the section id, modulo 10, picks the region, so the index stays within the
    // table. As 7 * (index + 11) is a multiple of 7, the seed's remainder is the table's value:
    // index 2 gives 7 * 13 + 3 = 94, and 94 % 7 = 3, ice.
    const u32 index = (m.recipe.section_id & 0xFF) % 10;
    canvas scene = loading_scene(7u * (index + 11u) + kRegionPalette[index]);
    // This drops the last extension. For a name without a dot, rfind returns npos and substr keeps
    // the whole name.
    const std::string base = m.name.substr(0, m.name.rfind('.'));
    return write_section(m.recipe.section_id,
                         {texture_entry(scene.crop(0, 256).texture(base + "_left", 512, 256)),
                          texture_entry(scene.crop(256, 64).texture(base + "_right", 128, 256))});
}

// Entry 0 is the name tag and the picture follows: one texture for the first five indices, two
// halves for the others. The journey pictures carry neither the tag nor the meter's window.
bytes loading_picture_section(const manifest_member& m) {
    const u32 index = m.recipe.section_id & 0xFF;
    std::vector<section_entry> e;
    e.push_back(name_tag_entry(m.name));
    // Stepping the seed by 3 walks through all seven palettes before one repeats, since 3 and 7
    // share no factor: indices 0, 1, 2 give seeds 5, 8, 11 and palettes 5, 1, 4.
    canvas scene = loading_scene(index * 3u + 5u);
    const std::string base = m.name.substr(0, m.name.rfind('.'));
    // The loading meter's backdrop lies under the picture: a window at its place (350, 115 to
    // 510, 179 on the screen, the picture's bottom at 112) lets it show.
    scene.cut(175, (256 - (179 - 112)) / 2, 80, 32);
    // The window was cut in half-size texels: 350 / 2 = 175 across, (256 - 67) / 2 = 94 down, 80 x
    // 32 in size. It ends at column 255, before the split at 256, so in the two-part layout it
    // lies wholly in the left piece. Cutting before cropping serves both layouts.
    if (index < 5) {
        e.push_back(texture_entry(scene.texture(base + "_full", 640, 256)));
    } else {
        e.push_back(texture_entry(scene.crop(0, 256).texture(base + "_left", 512, 256)));
        e.push_back(texture_entry(scene.crop(256, 64).texture(base + "_right", 128, 256)));
    }
    return write_section(m.recipe.section_id, e);
}

// The panel is entry 0, then the wings. The names tell the side a wing stands on, not where it
// points: continue_left points right, toward the counter.
bytes continue_art_section(const manifest_member& m) {
    std::vector<section_entry> e;
    e.push_back(texture_entry(continue_panel()));
    e.push_back(texture_entry(continue_wing(1.0f, "continue_left")));
    e.push_back(texture_entry(continue_wing(-1.0f, "continue_right")));
    return write_section(m.recipe.section_id, e);
}

namespace {

// ---- the effects' 2D art ----

// A style sign: a lacquered plaque of the style's sign width, lettered with its name.
texture_desc sign_plaque(const std::string& name, const std::string& text, u32 w, rgb field,
                         rgb letters) {
    constexpr u32 kH = 32;
    // The encoder works in 4 x 4 tiles: the raster is widened to a multiple of 4 and drawn at
    // the sign's width.
    const u32 raster_w = (w + 3) & ~3u;
    canvas c(raster_w, kH);
    panel(c, 0, 0, f32(raster_w), f32(kH), field);
    if (const font_sheet* f = sheet("font_morviksilver44_data")) {
        const f32 k = std::min(f32(kH) * 0.7f / f32(f->line_height),
                               f32(w) * 0.86f / std::max(canvas::text_width(*f, text, 1.0f), 1.0f));
        c.title(*f, text, f32(raster_w) / 2.0f, (f32(kH) - f32(f->line_height) * k) / 2.0f, k, letters);
    }
    return c.texture(name, w, kH);
}

// The skewer: an iron rod 8 texels long (stretched by its scale), lit along its top.
texture_desc skewer() {
    canvas c(8, 8); // drawn 6 high
    // The shade ignores x, so stretching the rod lengthwise shows no seams. It is brightest at y =
    // 2.5, slightly above the middle of the six rows drawn, and the divisor 5.5 keeps the mix
    // below 1 down to the canvas's last row.
    c.paint([](f32, f32 y, f32* a) {
        *a = 1.0f;
        return mix({0.75f, 0.72f, 0.68f}, kIron, std::fabs(y - 2.5f) / 5.5f);
    });
    return c.texture("skewer", 8, 6);
}

// The skewer's tip: an arrowhead pointing right (mirrored for player 2).
texture_desc skewer_tip() {
    canvas c(16, 8);
    c.paint([](f32 x, f32 y, f32* a) {
        // The half-height shrinks from 4 at the left end to 0 at x = 16. Clamping the distance to
        // that edge, shifted by 0.5, gives a one-texel soft border in place of a jagged slope.
        const f32 half = 4.0f * (1.0f - x / 16.0f);
        *a = std::clamp(half - std::fabs(y - 4.0f) + 0.5f, 0.0f, 1.0f);
        return mix({0.95f, 0.9f, 0.8f}, kIron, std::fabs(y - 4.0f) / 4.0f);
    });
    return c.texture("skewer_tip", 16, 8);
}

// Ice: pale blue with darker veins and bright glints, for the frozen fighter's highlight.
texture_desc ice() {
    canvas c(64, 64);
    c.paint([](f32 x, f32 y, f32* a) {
        *a = 1.0f;
        const f32 vein = std::fabs(std::sin(x * 0.31f + noise(7, y * 0.2f) * 3.0f));
        // x * 64 + y gives each texel of the 64 x 64 raster its own number, so the glints are
        // scattered single texels and come out the same on each build.
        const f32 glint = unit(11, u32(x) * 64 + u32(y)) > 0.985f ? 1.0f : 0.0f;
        return mix(mix({0.55f, 0.78f, 0.95f}, {0.85f, 0.95f, 1.0f}, vein), {1, 1, 1}, glint);
    });
    return c.texture("ice", 64, 64);
}

// The lens sprites: a soft glow, a thin ring, a hexagon and a streak, white on black alpha.
texture_desc lens_sprite(u32 kind) {
    static const char* const kNames[] = {"lens_glow", "lens_ring", "lens_hex", "lens_streak"};
    const u32 n = kind == 0 ? 64 : 32;
    canvas c(n, n);
    const f32 h = f32(n) / 2.0f;
    const rgb tint[] = {{1.0f, 0.92f, 0.75f}, {0.7f, 0.85f, 1.0f}, {0.8f, 1.0f, 0.8f}, {1.0f, 0.8f, 0.6f}};
    c.paint([&](f32 x, f32 y, f32* a) {
        const f32 dx = (x - h) / h, dy = (y - h) / h, r = std::hypot(dx, dy);
        switch (kind) {
        case 0: *a = std::pow(std::max(0.0f, 1.0f - r), 2.0f); break;
        // The ring is brightest at r = 0.8 and falls to nothing 0.125 to either side, so it ends
        // at 0.925, inside the raster.
        case 1: *a = std::max(0.0f, 1.0f - std::fabs(r - 0.8f) * 8.0f) * 0.8f; break;
        case 2: {
            const f32 ang = std::atan2(dy, dx);
            // The angle is folded into one 60-degree sector and measured from its middle. There
            // edge is cos 30 = 0.866, and at a corner it is 1, so the hexagon reaches 0.78 at its
            // flats and 0.9 at its corners, two of which lie on the x axis.
            const f32 edge = std::cos(0.5236f) / std::cos(std::fmod(std::fabs(ang), 1.0472f) - 0.5236f);
            *a = r < 0.9f * edge ? 0.35f + 0.3f * r : 0.0f;
            break;
        }
        default: *a = std::max(0.0f, 1.0f - std::fabs(dy) * 6.0f) * std::max(0.0f, 1.0f - std::fabs(dx));
        }
        return tint[kind];
    });
    return c.texture(kNames[kind], n, n);
}

// Frame i of n of the wall crack: dark fissures branching out from the impact as i grows, with
// a pale crushed core, on a clear ground.
texture_desc wall_crack_frame(u32 i, u32 n) {
    canvas c(64, 64);
    // i counts from 0 and n must not be 0. The last frame, i = n - 1, has grow = 1.
    const f32 grow = f32(i + 1) / f32(n);
    c.disc(32, 32, 3.0f + 6.0f * std::sqrt(grow), {0.55f, 0.5f, 0.45f}, 0.7f);
    for (u32 k = 0; k < 9; ++k) {
        f32 x = 32.0f, y = 32.0f;
        // Nine fissures at about 40 degrees apart fill the circle, each turned by its own offset.
        // None of the seeds below depends on i, so a fissure follows the same path in every frame
        // and a later frame lengthens it instead of drawing a new one.
        f32 ang = f32(k) * 0.698f + unit(41, k) * 0.5f;
        // With unit between 0 and 1, the first of four frames gives 3 steps to each fissure and
        // the last gives at least 6. The count stays within 9, which keeps the taper below from
        // going negative.
        const u32 steps = u32(2.0f + 7.0f * grow * (0.6f + 0.4f * unit(43, k)));
        for (u32 j = 0; j < steps; ++j) {
            ang += (unit(47, k * 16 + j) - 0.5f) * 0.9f;
            const f32 nx = x + std::cos(ang) * 3.6f, ny = y + std::sin(ang) * 3.6f;
            const f32 w = std::max(0.5f, 1.8f * (1.0f - f32(j) / 9.0f));
            c.limb(x, y, nx, ny, w, {0.06f, 0.05f, 0.05f});
            // The side branch leaves at the fourth step, so a fissure still shorter than that has
            // none. About its length: 5 texels times grow, so it lengthens with the frames too.
            if (j == 3 && unit(53, k) > 0.5f)
                c.limb(nx, ny, nx + std::cos(ang + 0.9f) * 5.0f * grow, ny + std::sin(ang + 0.9f) * 5.0f * grow,
                       0.6f, {0.08f, 0.07f, 0.06f});
            x = nx;
            y = ny;
        }
    }
    char name[24];
    // Frame 0 has no number in its name, and later ones have two digits, as in wallslam_ph01. The
    // first format has no place for i; an extra argument to snprintf is ignored.
    std::snprintf(name, sizeof name, i ? "wallslam_ph%02u" : "wallslam_ph", i);
    return c.texture(name, 64, 64);
}

struct style_sign_row {
    u32 section;
    const char* name;
    s32 width;
};
// The rows are built from fight_styles.def: the macro keeps the sign's section, the style's name
// as text and the width, and drops the other columns. They keep the order of that list, which
// style_sign_texture uses to choose colours.
const style_sign_row kStyleSigns[] = {
#define FSTYLE_ROW(row, name, script, anims, sign_id, width, ...) {sign_id, #name, width},
#include "fight/fight_styles.def"
#undef FSTYLE_ROW
};

// "tae_kwon_do" -> "TAE KWON DO".
std::string sign_text(const char* name) {
    std::string s;
    for (const char* p = name; *p; ++p) s += *p == '_' ? ' ' : char(std::toupper(*p));
    return s;
}

} // namespace

// Returns false and leaves t untouched for a row that is not drawn here, so the caller must test
// the result before using the texture.
bool effect_2d_texture(u32 row, texture_desc* t) {
    switch (row) {
    case 0x14: *t = ice(); return true;
    case 0x47: *t = skewer(); return true;
    case 0x48: *t = skewer_tip(); return true;
    case 0x49:
        *t = sign_plaque("galdreth_sign", "FINISH HIM", 157, {0.45f, 0.04f, 0.03f}, {1.0f, 0.85f, 0.3f});
        return true;
    case 0x5A: case 0x5B: case 0x5C: case 0x5D: *t = lens_sprite(row - 0x5A); return true;
    default: return false;
    }
}

texture_desc wall_crack_texture(u32 frame, u32 frames) {
    return wall_crack_frame(frame, frames);
}

// The name must equal "style_" plus the style's name exactly, case included. 0 means that no style
// matched.
u32 style_sign_section_id(const std::string& section_name) {
    for (const style_sign_row& r : kStyleSigns)
        if (section_name == std::string("style_") + r.name) return r.section;
    return 0;
}

// Takes the first row whose section matches. If none does, it returns false and t is left as it
// was.
bool style_sign_texture(u32 section_id, texture_desc* t) {
    u32 i = 0;
    for (const style_sign_row& r : kStyleSigns) {
        if (r.section == section_id) {
            // The four field colours repeat in table order, so the row at position 5 gets colour
            // 1. Inserting a style in the list shifts the colours of those after it.
            const rgb fields[] = {{0.10f, 0.12f, 0.30f}, {0.28f, 0.08f, 0.06f}, {0.06f, 0.20f, 0.10f},
                                  {0.22f, 0.16f, 0.05f}};
            *t = sign_plaque(std::string("sign_") + r.name, sign_text(r.name), u32(r.width),
                             fields[i % 4], {1.0f, 0.9f, 0.55f});
            return true;
        }
        ++i;
    }
    return false;
}

// Rows with a single picture are handled in the switch; the two runs of plates and banners are
// tested by range after it. As in effect_2d_texture, false means t was not written.
bool fight_hud_texture(u32 row, texture_desc* t) {
    static const char* const kBanners[] = {"FIGHT!", "ROUND", "1", "2", "3", "4", "5", "NOW!",
                                           "STRIKE HIM DOWN", "STRIKE HER DOWN", "FINAL", "BLOW"};
    switch (row) {
    case 0x1D: *t = life_bar(); return true;
    case 0x1E: *t = bar_back(); return true;
    case 0x1F: *t = bar_back_end(); return true;
    case 0x20: *t = centre_piece(true); return true;
    case 0x21: *t = centre_piece(false); return true;
    case 0x3A: *t = medal(); return true;
    case 0x87: *t = banner("reversal", "REVERSAL!", 256, 48, {0.6f, 0.85f, 1.0f}); return true;
    case 0x88: *t = banner("powerup", "POWER UP!", 256, 48, {1.0f, 0.6f, 0.2f}); return true;
    case 0x89: *t = meter_backdrop(); return true;
    case 0x8A: *t = meter_bar(); return true;
    case 0x8B: *t = strip(); return true;
    default: break;
    }
    // The range holds 24 plates: row 0x22 is fighter 0 and row 0x39 is fighter 23.
    if (row >= 0x22 && row <= 0x39) {
        *t = name_plate(row - 0x22);
        return true;
    }
    // The twelve rows 0x3B to 0x46 match the twelve texts of kBanners one for one, so the range
    // and the table must change together. Row 0x3D takes text 2, the digit "1", and is named
    // banner_3d.
    if (row >= 0x3B && row <= 0x46) {
        const std::string text = kBanners[row - 0x3B];
        // A one-character text gets a 64 x 64 square; the words get the full 256 width.
        const bool digit = text.size() == 1;
        char name[24];
        std::snprintf(name, sizeof name, "banner_%02x", row);
        *t = banner(name, text, digit ? 64 : 256, 64, {1.0f, 0.82f, 0.3f});
        return true;
    }
    return false;
}

} // namespace content
