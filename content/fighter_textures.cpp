// Painted in code from the look: every texel a function of where it lies on its part (u round
// the part, v along it, as content/fighter_body.cpp maps them), with hashed noise for grain.
// Garments get folds, trims, stripes or plates by kind; skin a soft shading; the face eyes,
// brows, a nose shadow and a mouth.
#include "content/fighter_textures.h"

#include "content/fighter_body.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace content {

namespace {

constexpr f32 kPi = 3.14159265f;

// Channels run from 0 to 255 but may exceed that between steps, as a highlight scaled by 1.5 does;
// canvas::put clamps at the end.
struct rgb {
    f32 r, g, b;
};
rgb of(u32 c) {
    return {f32(c >> 16 & 0xFF), f32(c >> 8 & 0xFF), f32(c & 0xFF)};
}
rgb scale(rgb c, f32 k) {
    return {c.r * k, c.g * k, c.b * k};
}
rgb mix(rgb a, rgb b, f32 t) {
    // The clamp lets callers add masks together and pass the sum, as cloth_tails does with its two
    // borders.
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Eased step from 0 at e0 to 1 at e1. The edges may be given in falling order: smooth(1.0, 0.9, t)
// is 1 up to 0.9 and drops to 0 at 1.0. They must differ, since their difference is the divisor.
f32 smooth(f32 e0, f32 e1, f32 x) {
    const f32 t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// Inside a band [a, b] with soft edges of `soft`.
f32 band(f32 x, f32 a, f32 b, f32 soft = 0.01f) {
    // Each edge is at half strength exactly at a or b and spreads `soft` to both sides: with a =
    // 0.29 and soft = 0.006 the rise runs from 0.284 to 0.296.
    return smooth(a - soft, a + soft, x) * (1 - smooth(b - soft, b + soft, x));
}

// Hashed grain and its smooth form.
f32 hash(u32 x, u32 y, u32 seed) {
    // Unsigned arithmetic wraps, so the result depends on the inputs alone and a look gets the
    // same grain each time it is painted. Sixteen bits are scaled to 0..1, both ends included.
    u32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return f32((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashes of the four lattice points round (x, y), so neighbouring samples vary
// gradually; the eased sx and sy soften the lattice lines. The last sum is bilinear blending
// multiplied out: at sx = sy = 1 it reduces to d.
f32 value_noise(f32 x, f32 y, u32 seed) {
    const f32 fx = std::floor(x), fy = std::floor(y);
    const u32 ix = u32(s32(fx) + 4096), iy = u32(s32(fy) + 4096);
    const f32 tx = x - fx, ty = y - fy;
    const f32 sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const f32 a = hash(ix, iy, seed), b = hash(ix + 1, iy, seed), c = hash(ix, iy + 1, seed),
              d = hash(ix + 1, iy + 1, seed);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

// A square RGBA image, four bytes a texel, row by row from y = 0. It starts opaque white, so what
// no fill covers stays white. take() moves the pixels out and must be the last call.
class canvas {
  public:
    explicit canvas(u32 size) : size_(size), rgba_(size * size * 4, 255) {}
    // Paints a rectangle: `f(u, v, x, y)` with u, v of the texel's centre in the rectangle.
    void fill(const atlas_rect& r, const std::function<rgb(f32, f32, u32, u32)>& f) {
        // x1 and y1 are exclusive, and the rectangle must lie within the canvas, as put() does no
        // bounds test. The half texel samples centres: a rectangle 4 wide gives u = 0.125, 0.375,
        // 0.625 and 0.875.
        for (u32 y = r.y0; y < r.y1; ++y)
            for (u32 x = r.x0; x < r.x1; ++x) {
                const f32 u = (f32(x - r.x0) + 0.5f) / f32(r.x1 - r.x0);
                const f32 v = (f32(y - r.y0) + 0.5f) / f32(r.y1 - r.y0);
                put(x, y, f(u, v, x, y));
            }
    }
    void put(u32 x, u32 y, rgb c) {
        u8* p = &rgba_[(y * size_ + x) * 4];
        // Adding 0.5 rounds to nearest; the clamp comes after it because converting a float beyond
        // the range of u8 is undefined.
        p[0] = u8(std::clamp(c.r + 0.5f, 0.0f, 255.0f));
        p[1] = u8(std::clamp(c.g + 0.5f, 0.0f, 255.0f));
        p[2] = u8(std::clamp(c.b + 0.5f, 0.0f, 255.0f));
        p[3] = 255;
    }
    std::vector<u8> take() { return std::move(rgba_); }

  private:
    u32 size_;
    std::vector<u8> rgba_;
};

// Skin: a warm grain, darker in the creases `crease` gives (0 none, 1 deep).
rgb skin(const fighter_look& l, u32 x, u32 y, f32 crease = 0) {
    // The noise takes the texel's position, not u and v, so the grain has the same size on every
    // part: a noise cell spans about three texels (1 / 0.35).
    const f32 grain = 0.94f + 0.08f * value_noise(f32(x) * 0.35f, f32(y) * 0.35f, 7);
    return scale(mix(of(l.skin), scale(of(l.skin), 0.62f), crease), grain);
}

// Woven cloth of colour `c`: grain and soft folds running along v.
rgb cloth(rgb c, f32 u, f32 v, u32 x, u32 y, f32 folds, u32 seed) {
    const f32 weave = 0.95f + 0.06f * hash(x, y, seed);
    // Five folds go round the part, their phase bent by noise so that they wander along v. With
    // folds = 0.6 a trough has fold 0.4 and brightness 0.82 + 0.18 * 0.4 = 0.892, against 1 on a
    // crest. Some callers pass a height as v, which only affects the noise.
    const f32 fold =
        1.0f -
        folds * (0.5f + 0.5f * std::sin(u * 2 * kPi * 5 + 3.0f * value_noise(u * 6, v * 3, seed)));
    return scale(c, weave * (0.82f + 0.18f * fold));
}

// Metal plates of colour `c`: rows of plates across v, each lit from its top edge, riveted.
rgb plates(rgb c, f32 u, f32 v, f32 rows, u32 x, u32 y) {
    // t runs from 0 at a row's lit edge to 1: v = 0.5 with 3 rows gives 1.5, so t = 0.5 and shade
    // = 0.925. Subtracting floor, unlike fmod, keeps t from going negative for negative v, which
    // top_armour yields above y = 1.48.
    const f32 t = v * rows - std::floor(v * rows);
    const f32 shade = 1.15f - 0.45f * t;
    const f32 seam = smooth(0.0f, 0.08f, t) * smooth(1.0f, 0.9f, t);
    // Twelve rivets a row, each an ellipse centred a fifth of the way into its plate, reaching
    // about 0.14 of a cell sideways and 0.07 of a row up and down.
    const f32 du = u * 12 - std::floor(u * 12) - 0.5f, dv = t - 0.2f;
    const f32 rivet = du * du + dv * dv * 4 < 0.02f ? 1.0f : 0.0f;
    const f32 sheen = 0.92f + 0.1f * hash(x, y, 3);
    return mix(scale(c, shade * (0.45f + 0.55f * seam) * sheen), scale(c, 1.5f), rivet * 0.7f);
}

// The legs' garment at height y (u round the leg, 0.25 its outer side).
rgb legs_at(const fighter_look& l, f32 u, f32 y, u32 x, u32 py) {
    const rgb c = of(l.legs_rgb);
    const f32 outer = band(u, 0.22f, 0.28f, 0.012f);
    // Boots win over every kind of legs below 0.33. A colour of 0 means no boots, so black ones
    // need a value such as 0x010101.
    if (l.boots && y < 0.33f) {
        const rgb b = of(l.boots);
        const f32 cuff = band(y, 0.29f, 0.33f, 0.006f);
        // The comparisons act as factors of 0 or 1. fmod repeats every 1/60 unit of height and the
        // first 40% of each step is painted, which makes the rungs of the lace.
        const f32 lace = band(u, 0.47f, 0.53f, 0.01f) * (std::fmod(y * 60.0f, 1.0f) < 0.4f) *
                         (y > 0.12f && y < 0.28f);
        return mix(mix(scale(b, 0.9f + 0.1f * hash(x, py, 5)), scale(b, 1.35f), cuff),
                   scale(b, 0.45f), lace);
    }
    switch (l.legs) {
    case legs_shorts:
        if (y < 0.70f) return skin(l, x, py, 0.35f * band(y, 0.5f, 0.54f, 0.02f));
        return mix(cloth(c, u, y, x, py, 0.3f, 11), of(l.trim), band(y, 0.70f, 0.73f, 0.005f));
    case legs_baggy: {
        if (!l.boots && y < 0.16f)
            return y < 0.12f ? skin(l, x, py) : scale(of(l.belt), 0.9f + 0.2f * hash(x, py, 9));
        return cloth(c, u, y, x, py, 0.55f, 13);
    }
    case legs_tights:
        return mix(cloth(c, u, y, x, py, 0.1f, 17), of(l.trim), outer);
    case legs_armoured:
        // Three zones meet at 0.46 and 0.58: one row in trim at the knee, two on the shin, three
        // on the thigh. On the shin y = 0.37 gives v = 0.25, times 2 rows = 0.5, the middle of the
        // upper plate.
        if (y > 0.46f && y < 0.58f) return plates(of(l.trim), u, (y - 0.46f) / 0.12f, 1, x, py);
        if (y < 0.46f) return plates(c, u, (0.46f - y) / 0.36f, 2, x, py);
        return mix(plates(c, u, (1.0f - y) / 0.42f, 3, x, py), of(l.trim), outer * 0.6f);
    case legs_trousers:
        break;
    }
    return mix(cloth(c, u, y, x, py, 0.3f, 19), scale(c, 0.6f), outer * 0.7f);
}

// The top's garment on the torso at height y.
rgb top_at(const fighter_look& l, f32 u, f32 y, u32 x, u32 py) {
    const rgb c = of(l.top_rgb), trim = of(l.trim);
    // Distance from the front's middle line, so whatever is drawn with du comes out mirrored left
    // and right.
    const f32 du = std::fabs(u - 0.5f);
    // Pectorals and belly on bare skin.
    const f32 pecs = band(y, 1.25f, 1.29f, 0.015f) * band(du, 0.0f, 0.12f, 0.02f);
    // A centre line plus cross creases 1/18 unit apart. fmod keeps the sign, so below 1.1 its
    // result is negative and passes the < 0.18 test; the band over y is what stops the creases
    // there. LOOK_BELLY drops the cross creases only.
    const f32 abs_line = band(du, 0.0f, 0.006f, 0.004f) * band(y, 1.1f, 1.27f) +
                         (std::fmod((y - 1.1f) * 18.0f, 1.0f) < 0.18f) * band(y, 1.1f, 1.24f) *
                             band(du, 0.0f, 0.05f, 0.01f) * (l.extras & LOOK_BELLY ? 0 : 1);
    const rgb bare = skin(l, x, py, 0.45f * pecs + 0.3f * abs_line);
    switch (l.top) {
    case top_bare:
        if (l.extras & LOOK_BELLY) {
            const f32 navel = (du * du * 900 + (y - 1.1f) * (y - 1.1f) * 4000) < 1.0f;
            return mix(bare, scale(of(l.skin), 0.5f), navel);
        }
        return bare;
    case top_vest: {
        // The opening widens from 0.07 at y = 1.2 to 0.12 at 1.45, and the trim edge below follows
        // it.
        const f32 open = 0.07f + 0.05f * smooth(1.2f, 1.45f, y);
        if (du < open) return bare;
        const f32 edge = band(du, open, open + 0.025f, 0.004f);
        return mix(cloth(c, u, y, x, py, 0.35f, 23), trim, edge);
    }
    case top_gi: {
        // A wrap crossing over the chest; the V shows skin.
        const f32 v_open = std::max(0.0f, (y - 1.27f) * 0.5f);
        if (du < v_open) return bare;
        const f32 lapel = band(du, v_open, v_open + 0.035f, 0.005f) * (y > 1.1f);
        return mix(cloth(c, u, y, x, py, 0.5f, 29), scale(c, 0.8f), lapel);
    }
    case top_tunic: {
        const f32 hem = band(y, 1.08f, 1.12f, 0.005f) + band(y, 1.47f, 1.53f, 0.005f);
        const f32 stripe = band(du, 0.0f, 0.018f, 0.004f) * (y > 1.1f);
        return mix(cloth(c, u, y, x, py, 0.35f, 31), trim, std::min(1.0f, hem + stripe));
    }
    case top_robe: {
        const f32 panel = band(du, 0.0f, 0.035f, 0.005f);
        // The collar starts where the opening ends, so its 1.3 and 0.45 must match those of the
        // bare-skin test below. At y = 1.5 that edge lies at du = 0.09.
        const f32 collar = band(du, std::max(0.0f, (y - 1.3f) * 0.45f),
                                std::max(0.0f, (y - 1.3f) * 0.45f) + 0.03f, 0.005f) *
                           (y > 1.3f);
        if (y > 1.3f && du < (y - 1.3f) * 0.45f) return bare;
        return mix(cloth(c, u, y, x, py, 0.6f, 37), trim, std::min(1.0f, panel + collar));
    }
    case top_suit: {
        // The straps meet in the middle at y = 1.45 and slant outwards going down: at 1.25 they
        // are centred at du = 0.2 * 0.35 = 0.07.
        const f32 strap =
            band(std::fabs(du - (1.45f - y) * 0.35f), 0.0f, 0.015f, 0.004f) * band(y, 1.12f, 1.45f);
        return mix(cloth(c, u, y, x, py, 0.15f, 41), trim, strap);
    }
    case top_jacket: {
        const f32 placket = band(du, 0.03f, 0.045f, 0.004f) * (y > 1.1f);
        // Buttons sit 1/14 unit apart, each filling 30% of its step. Being placed by du, they form
        // two columns, at u = 0.44 and 0.56.
        const f32 button = (std::fabs(du - 0.06f) < 0.012f) *
                           (std::fmod((y - 1.1f) * 14.0f, 1.0f) < 0.3f) * band(y, 1.12f, 1.4f);
        const f32 collar = band(y, 1.45f, 1.53f, 0.005f);
        return mix(cloth(c, u, y, x, py, 0.3f, 43), trim,
                   std::min(1.0f, placket + button + collar));
    }
    case top_armour: {
        if (y > 1.22f && y < 1.48f) {
            // A breastplate in front, mail at the sides.
            const f32 centre = band(du, 0.0f, 0.006f, 0.004f);
            const f32 edge = band(du, 0.2f, 0.23f, 0.01f);
            return mix(plates(c, u, (1.48f - y) / 0.26f, 1, x, py), trim,
                       std::min(1.0f, centre + edge));
        }
        return plates(c, u, (1.22f - y) / 0.14f, 3, x, py);
    }
    }
    // Reached only by a value outside look_top, since each named case returns.
    return c;
}

void paint_torso(canvas& k, const fighter_look& l) {
    k.fill(kAtlasTorso, [&](f32 u, f32 v, u32 x, u32 y) {
        // Turns v into a height, v = 0 being the torso's top, so garments are laid out in the
        // body's units. The belt is tested first, then the hips; what remains belongs to the top.
        const f32 h = kTorsoTop - v * (kTorsoTop - kTorsoBottom);
        if (h <= kBeltTop && h >= kBeltBottom) {
            const f32 du = std::fabs(u - 0.5f);
            const f32 buckle = du < 0.035f ? 1.0f : 0.0f;
            const rgb belt = scale(of(l.belt), 0.9f + 0.15f * hash(x, y, 51));
            return mix(belt, scale(of(l.trim), 1.2f), buckle);
        }
        if (h < kBeltBottom) {
            // The hips take the legs' garment (shorts and tights alike).
            const rgb c = of(l.legs_rgb);
            if (l.legs == legs_armoured) return plates(c, u, (kBeltBottom - h) / 0.17f, 2, x, y);
            return cloth(c, u, h, x, y, 0.25f, 53);
        }
        return top_at(l, u, h, x, y);
    });
}

void paint_arm(canvas& k, const fighter_look& l) {
    // Where the sleeve ends along the arm (x), by the kind of top.
    f32 sleeve = 0.0f;
    switch (l.top) {
    case top_gi:
        sleeve = 0.55f;
        break;
    case top_tunic:
        sleeve = 0.33f;
        break;
    case top_robe:
    case top_suit:
    case top_jacket:
        sleeve = 0.66f;
        break;
    case top_armour:
        sleeve = 0.40f;
        break;
    case top_bare:
    case top_vest:
        sleeve = 0.0f;
        break;
    }
    k.fill(kAtlasArm, [&](f32 u, f32 v, u32 x, u32 y) {
        const f32 ax = kArmRoot + v * (kArmEnd - kArmRoot);
        // The order of the tests sets what covers what: gloves, then bracers, then the sleeve.
        // With gloves on, a bracer shows only from 0.54 to 0.625 instead of up to 0.665.
        if (l.gloves && ax > 0.625f) {
            const f32 cuff = band(ax, 0.625f, 0.64f, 0.004f);
            return mix(scale(of(l.gloves), 0.9f + 0.12f * hash(x, y, 61)),
                       scale(of(l.gloves), 1.3f), cuff);
        }
        if ((l.extras & LOOK_BRACERS) && ax > 0.54f && ax < 0.665f) {
            const f32 lace = (std::fmod(ax * 70.0f, 1.0f) < 0.3f) * band(u, 0.45f, 0.55f, 0.01f);
            const f32 edge = band(ax, 0.54f, 0.552f, 0.003f) + band(ax, 0.653f, 0.665f, 0.003f);
            return mix(mix(scale(of(l.belt), 0.95f + 0.1f * hash(x, y, 63)), of(l.trim), edge),
                       scale(of(l.belt), 0.5f), lace);
        }
        // A sleeve of 0, as for top_bare and top_vest, fails this test all along the arm past x =
        // 0 and leaves skin.
        if (ax < sleeve) {
            const rgb c = of(l.top_rgb);
            const f32 cuff = band(ax, sleeve - 0.025f, sleeve, 0.004f);
            if (l.top == top_armour)
                return mix(plates(c, u, ax / sleeve, 3, x, y), of(l.trim), cuff);
            return mix(cloth(c, u, ax, x, y, 0.45f, 67), of(l.trim), cuff);
        }
        // Bare arm: biceps and forearm shading under, a hint of the elbow.
        const f32 under = std::max(0.0f, -std::sin(u * 2 * kPi)) * 0.25f;
        return skin(l, x, y, under + 0.3f * band(ax, 0.45f, 0.47f, 0.01f));
    });
}

void paint_hand(canvas& k, const fighter_look& l) {
    k.fill(kAtlasHand, [&](f32 u, f32 v, u32 x, u32 y) {
        // Knuckles show where the sine is positive, u from 0 to 0.5, strongest at 0.25. The finger
        // gaps are eight lines round the hand, starting past v = 0.62.
        const f32 knuckle = band(v, 0.62f, 0.68f, 0.03f) * std::max(0.0f, std::sin(u * 2 * kPi));
        const f32 finger = band(std::fmod(u * 8, 1.0f), 0.0f, 0.08f, 0.02f) * (v > 0.62f);
        if (l.gloves)
            return scale(of(l.gloves), (0.92f + 0.1f * hash(x, y, 71)) * (1 - 0.3f * finger) *
                                           (1 + 0.2f * knuckle));
        return skin(l, x, y, 0.5f * finger + 0.2f * knuckle);
    });
}

void paint_foot(canvas& k, const fighter_look& l) {
    k.fill(kAtlasFoot, [&](f32 u, f32 v, u32 x, u32 y) {
        const f32 sole = band(u, 0.65f, 0.85f, 0.03f);
        if (l.boots)
            return mix(scale(of(l.boots), 0.9f + 0.12f * hash(x, y, 73)), scale(of(l.boots), 0.35f),
                       sole);
        // Ten lines round the last fifth of the foot part the toes; boots have returned by now.
        const f32 toes = v > 0.8f ? band(std::fmod(u * 10, 1.0f), 0.0f, 0.1f, 0.03f) : 0.0f;
        return skin(l, x, y, 0.4f * toes + 0.3f * sole);
    });
}

void paint_neck(canvas& k, const fighter_look& l) {
    k.fill(kAtlasNeck, [&](f32 u, f32 v, u32 x, u32 y) {
        // The hood is cloth in the hair's colour and carries on down the neck, so it is tested
        // before any collar.
        if (l.hair == hair_hood) return cloth(of(l.hair_rgb), u, v, x, y, 0.3f, 79);
        if (l.top == top_suit || l.top == top_jacket)
            return v > 0.45f ? cloth(of(l.top_rgb), u, v, x, y, 0.1f, 81) : skin(l, x, y);
        return skin(l, x, y, 0.25f * std::max(0.0f, std::cos(u * 2 * kPi)));
    });
}

void paint_hair(canvas& k, const fighter_look& l) {
    const rgb c = of(l.hair_rgb);
    k.fill(kAtlasHair, [&](f32 u, f32 v, u32 x, u32 y) {
        switch (l.hair) {
        case hair_helmet: {
            const f32 rim = band(v, 0.78f, 0.95f, 0.02f);
            const f32 ridge =
                band(std::fabs(u - 0.5f), 0.0f, 0.02f, 0.01f) + band(u, 0.0f, 0.02f, 0.01f);
            // The highlight is centred on v = 0.2. Past v = 0.72 the cosine is negative, and
            // without the max the fourth power would turn it into a second highlight.
            const f32 shine =
                0.8f + 0.4f * std::pow(std::max(0.0f, std::cos((v - 0.2f) * 3)), 4.0f);
            return mix(scale(c, shine * (0.92f + 0.1f * hash(x, y, 83))), of(l.trim),
                       std::min(1.0f, rim + ridge));
        }
        case hair_hood:
            return cloth(c, u, v, x, y, 0.45f, 85);
        default: {
            // Strands: streaks along v, a sheen band near the crown.
            const f32 streak = value_noise(u * 40, v * 2, 87);
            const f32 sheen = std::exp(-(v - 0.25f) * (v - 0.25f) * 30) * 0.35f;
            return scale(c, 0.7f + 0.45f * streak + sheen);
        }
        }
    });
}

// Horn: ivory ringed along its length, darkening to the tip.
void paint_horn(canvas& k) {
    k.fill(kAtlasHorn, [&](f32, f32 v, u32 x, u32 y) {
        const rgb bone = of(0xE8DCC0);
        const f32 ring = 0.9f + 0.1f * std::sin(v * 40);
        // Squaring v holds the dark back for the tip: halfway along only a quarter of it is mixed
        // in.
        return scale(mix(bone, of(0x3A3028), v * v), ring * (0.95f + 0.08f * hash(x, y, 89)));
    });
}

void paint_plate(canvas& k, const fighter_look& l) {
    const rgb c = l.top == top_armour ? of(l.top_rgb) : of(l.trim);
    k.fill(kAtlasPlate, [&](f32 u, f32 v, u32 x, u32 y) {
        const f32 edge = band(v, 0.82f, 1.0f, 0.02f);
        // Where trim equals the armour's colour the rim would vanish into the plate, so a fixed
        // 0xD0A030 takes its place.
        return mix(plates(c, u, v, 3, x, y), of(l.trim == l.top_rgb ? 0xD0A030 : l.trim), edge);
    });
}

void paint_cloth(canvas& k, const fighter_look& l) {
    // The belt's colour steps in where trim and cloth match, or the borders and the emblem would
    // not show.
    const rgb c = of(l.cloth_rgb), trim = of(l.trim == l.cloth_rgb ? l.belt : l.trim);
    k.fill(kAtlasCloth, [&](f32 u, f32 v, u32 x, u32 y) {
        rgb base = cloth(c, u, v, x, y, l.cloth == cloth_sash ? 0.2f : 0.5f, 91);
        switch (l.cloth) {
        case cloth_sash: {
            const f32 stripe = band(std::fabs(u - 0.5f), 0.0f, 0.08f, 0.02f);
            // Past v = 0.9 the width splits into twelve steps, the first half of each dark, which
            // reads as hanging threads.
            const f32 fringe = v > 0.9f ? (std::fmod(u * 12, 1.0f) < 0.5f ? 1.0f : 0.0f) : 0.0f;
            return mix(mix(base, scale(c, 1.3f), stripe), scale(c, 0.5f), fringe);
        }
        case cloth_loin: {
            const f32 border = band(v, 0.86f, 0.95f, 0.01f) + band(u, 0.0f, 0.06f, 0.01f) +
                               band(u, 0.94f, 1.0f, 0.01f);
            const f32 du = u - 0.5f, dv = v - 0.4f;
            // A ring: texels whose scaled distance from (0.5, 0.4) is within 0.03 of 0.16. The
            // factor 0.3 on dv stretches it along v, to a half-length of about 0.29 against a
            // half-width of 0.16.
            const f32 emblem = std::fabs(std::sqrt(du * du + dv * dv * 0.3f) - 0.16f) < 0.03f;
            return mix(base, trim, std::min(1.0f, border + emblem));
        }
        case cloth_robe:
            return mix(base, trim, band(v, 0.9f, 0.97f, 0.01f));
        case cloth_cape:
            return scale(base, 0.85f + 0.25f * (1 - v));
        case cloth_tails:
            return mix(base, trim, band(v, 0.92f, 1.0f, 0.01f) + band(u, 0.0f, 0.08f, 0.01f));
        case cloth_none:
            break;
        }
        return base;
    });
}

// The face's features in head texture coordinates: u 0.5 the middle of the face.
struct face_place {
    // Shared by paint_fighter_head and damage_fighter_head, so moving the eyes here moves the
    // bruise with them. The cheek bruise and the u of the cut are literals in the latter and do
    // not follow.
    f32 eye_v = 0.455f, eye_du = 0.06f, brow_v = 0.40f, nose_v = 0.55f, mouth_v = 0.655f;
};

} // namespace

std::vector<u8> paint_fighter_body(const fighter_look& l) {
    canvas k(kBodyTextureSize);
    paint_torso(k, l);
    paint_arm(k, l);
    paint_hand(k, l);
    paint_foot(k, l);
    paint_neck(k, l);
    paint_horn(k);
    paint_hair(k, l);
    paint_plate(k, l);
    paint_cloth(k, l);
    k.fill(kAtlasLeg, [&](f32 u, f32 v, u32 x, u32 y) {
        return legs_at(l, u, kLegTop - v * (kLegTop - kLegBottom), x, y);
    });
    return k.take();
}

// Builds each texel in layers and returns as soon as it is settled: hair first, then the sides and
// back, then the features over the skin. Eyes, brows, mouth, beard and mask come in that order, so
// a later one covers an earlier one.
std::vector<u8> paint_fighter_head(const fighter_look& l) {
    canvas k(kHeadTextureSize);
    const face_place f;
    const rgb hair = of(l.hair_rgb);
    k.fill({0, 0, kHeadTextureSize, kHeadTextureSize}, [&](f32 u, f32 v, u32 x, u32 y) {
        const f32 du = u - 0.5f, adu = std::fabs(du);
        // The hairline: low at the back, up over the brow.
        f32 line = 0.0f;
        switch (l.hair) {
        case hair_bald:
            line = 0.0f;
            break;
        case hair_cropped:
            line = 0.30f + 0.12f * (adu * 2);
            break;
        case hair_long:
        case hair_ponytail:
            // Squaring keeps the line high over the face and lets it fall quickly towards the
            // back: 0.30 in the middle, 0.41 at adu = 0.25 and 0.75 at the texture's edges.
            line = 0.30f + 0.45f * (adu * 2) * (adu * 2);
            break;
        case hair_mohawk:
            line = 0.0f;
            break;
        default:
            line = 0.28f + 0.25f * (adu * 2);
            break;
        }
        const f32 n = value_noise(u * 50, v * 6, 97);
        // v grows downwards, so hair lies above the line, and the noise lifts the line by up to
        // 0.02 for a ragged edge. A line of 0 gives no hair here.
        const bool in_hair = v < line - 0.02f * n;
        const f32 cheek =
            std::exp(-((adu - 0.09f) * (adu - 0.09f) * 600 + (v - 0.56f) * (v - 0.56f) * 300));
        rgb c = skin(l, x, y, 0.25f * (adu > 0.2f ? (adu - 0.2f) * 3 : 0) - 0.12f * cheek);
        if (l.hair == hair_mohawk && v < 0.32f) c = mix(c, hair, 0.3f); // the shaved sides
        if (in_hair) return scale(hair, 0.75f + 0.4f * value_noise(u * 60, v * 3, 99));
        if (l.hair == hair_bald && v < 0.3f) c = scale(c, 1.0f + 0.12f * (0.3f - v) * 3);
        if (adu > 0.2f) return c; // the sides and back: no features
        // Eyes: white, iris, a dark upper lid; brows above; a nose shadow; the mouth.
        const f32 ex = (adu - f.eye_du) / 0.028f, ey = (v - f.eye_v) / 0.03f;
        const f32 eye = ex * ex + ey * ey;
        const f32 brow = band(v, f.brow_v - 0.012f, f.brow_v + 0.012f, 0.006f) *
                         band(adu, 0.025f, 0.095f, 0.008f);
        const f32 nose = std::exp(-(du * du) / 0.0003f - (v - f.nose_v) * (v - f.nose_v) / 0.0012f);
        const f32 mouth =
            band(v, f.mouth_v - 0.01f, f.mouth_v + 0.01f, 0.005f) * band(adu, 0.0f, 0.04f, 0.008f);
        const f32 chin = std::exp(-(du * du) / 0.002f - (v - 0.74f) * (v - 0.74f) / 0.001f);
        c = scale(c, 1.0f - 0.28f * nose - 0.12f * chin);
        if (eye < 1.0f) {
            const f32 ix = (adu - f.eye_du) / 0.012f, iy = (v - f.eye_v - 0.004f) / 0.02f;
            const bool iris = ix * ix + iy * iy < 1.0f;
            c = iris ? of(0x2A1A10) : of(0xF0ECE4);
            if (v < f.eye_v - 0.018f) c = scale(of(l.skin), 0.45f);
            // std::string makes this compare the text, where == on two char pointers would compare
            // addresses. It comes last in the block, so it replaces the iris and the lid too.
            if (l.code == std::string("blind")) c = of(0xD8D8E0);
        }
        c = mix(c, scale(hair, 0.8f), brow);
        // The packed colour is compared, so the red byte decides first: 0x4A3020 falls below the
        // limit and gets the mouth at 0.4 strength.
        c = mix(c, of(0x8A3A34), mouth * (l.skin < 0x505050 ? 0.4f : 1.0f));
        // The beard fades in between v = 0.6 and 0.66 and drops to 30% over the mouth, so that the
        // lips still show.
        if ((l.extras & LOOK_BEARD) && v > 0.6f)
            c = mix(c, scale(hair, 0.85f + 0.3f * value_noise(u * 60, v * 8, 101)),
                    smooth(0.6f, 0.66f, v) * (1 - 0.7f * mouth));
        if (l.extras & LOOK_MASK) {
            // A cloth over the eyes for the blind, over the mouth and nose for the others.
            const bool blindfold = l.hair != hair_hood && l.hair != hair_mohawk;
            // A hood or mohawk gets everything below v = 0.5 covered, other hair a strip over the
            // eyes from 0.415 to 0.49. Being last, the cloth also hides the beard.
            if (blindfold ? band(v, f.eye_v - 0.04f, f.eye_v + 0.035f, 0.004f) > 0.5f : v > 0.5f)
                c = cloth(blindfold ? of(0xE8E4D8) : scale(of(l.hair_rgb), 1.4f), u, v, x, y, 0.3f,
                          103);
        }
        return c;
    });
    return k.take();
}

// Works on a copy of a painted head, which must hold kHeadTextureSize squared RGBA texels. Levels
// add up: the bruises come at any level, 0 included, the cut from 2 and the swelling from 3. Alpha
// stays as it was.
std::vector<u8> damage_fighter_head(const std::vector<u8>& head, u32 level) {
    std::vector<u8> out = head;
    const u32 n = kHeadTextureSize;
    const face_place f;
    for (u32 y = 0; y < n; ++y)
        for (u32 x = 0; x < n; ++x) {
            const f32 u = (f32(x) + 0.5f) / f32(n), v = (f32(y) + 0.5f) / f32(n);
            u8* p = &out[(y * n + x) * 4];
            rgb c = {f32(p[0]), f32(p[1]), f32(p[2])};
            // The bruise round the fighter's left eye and on the right cheek.
            const f32 eye_d = ((u - 0.5f - f.eye_du) * (u - 0.5f - f.eye_du) * 900 +
                               (v - f.eye_v - 0.01f) * (v - f.eye_v - 0.01f) * 700);
            const f32 cheek_d = ((u - 0.42f) * (u - 0.42f) * 700 + (v - 0.58f) * (v - 0.58f) * 900);
            // eye_d takes u with its sign, so only the eye at u = 0.56 is bruised. At its centre
            // the weight of 0.8 or more is capped to 0.75, and a red of 200 moves towards 110, to
            // 132.5.
            const f32 bruise = std::exp(-eye_d * 0.5f) + 0.7f * std::exp(-cheek_d * 0.6f);
            c = mix(c, {110, 60, 110}, std::min(0.75f, bruise * 0.8f));
            if (level >= 2) {
                // A cut across the right brow, bleeding down.
                const f32 cu = u - 0.44f, cv = v - f.brow_v + 0.01f + cu * 0.5f;
                // cv is zero along v = 0.39 - 0.5 * cu, so the cut is a slanted line, 0.07 of u
                // long and 0.016 of v thick.
                const f32 cut = std::fabs(cv) < 0.008f && std::fabs(cu) < 0.035f;
                const f32 drip =
                    std::fabs(u - 0.425f) < 0.006f && v > f.brow_v && v < f.brow_v + 0.1f;
                // Taking the larger weight instead of the sum keeps the cut at full strength where
                // the drip crosses it.
                c = mix(c, {150, 10, 12}, std::max(cut, drip * 0.8f));
            }
            if (level >= 3) {
                // Swollen: the left eye puffed shut, the cheek darkened.
                const f32 swell = std::exp(-eye_d * 0.25f);
                // Half the bruise's falloff makes the swelling spread wider than the bruise it is
                // laid over; the cap leaves 15% of what was there.
                c = mix(c, {120, 50, 70}, std::min(0.85f, swell));
                c = mix(c, {90, 30, 50}, 0.5f * std::exp(-cheek_d * 0.4f));
            }
            p[0] = u8(std::clamp(c.r, 0.0f, 255.0f));
            p[1] = u8(std::clamp(c.g, 0.0f, 255.0f));
            p[2] = u8(std::clamp(c.b, 0.0f, 255.0f));
        }
    return out;
}

} // namespace content
