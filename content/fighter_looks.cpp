/*
 * Turns the cast table into looks and dresses a fighter for the model name it is asked for. Each
 * row pairs a finished look with two alternate colours that callers of fighter_looks never see.
 * fighter_look_of strips the prefixes from a name, finds the row and recolours a copy, so the
 * table itself stays unchanged.
 */
#include "content/fighter_looks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content {

namespace {

// The inner braces fill fighter_look by position, so they must follow its field order; the two
// alternates go after it, into look_row's own fields.
#define FIGHTER_LOOK(code, bulk, shoulders, head, skin, hair, hair_rgb, top, top_rgb, top_alt,     \
                     trim, legs, legs_rgb, legs_alt, belt, boots, gloves, cloth, cloth_rgb,        \
                     extras)                                                                       \
    {{#code, bulk, shoulders, head, skin, hair, hair_rgb, top, top_rgb, trim, legs, legs_rgb,      \
      belt, boots, gloves, cloth, cloth_rgb, extras},                                              \
     top_alt,                                                                                      \
     legs_alt},
struct look_row {
    fighter_look look;
    u32 top_alt, legs_alt;
};
const look_row kLooks[] = {
#include "content/fighter_looks.def"
};
#undef FIGHTER_LOOK

// A colour's hue turned by `turn` of the circle, its lightness and saturation kept.
u32 turn_hue(u32 rgb, f32 turn) {
    const f32 r = f32(rgb >> 16 & 0xFF), g = f32(rgb >> 8 & 0xFF), b = f32(rgb & 0xFF);
    // Rotation about the grey axis keeps the colour's grey level and its distance from grey.
    const f32 a = turn * 6.2831853f, c = std::cos(a), s = std::sin(a), k = 1.0f / 3.0f;
    const f32 q = std::sqrt(k);
    auto row = [&](f32 x, f32 y, f32 z) {
        return std::clamp(x * (c + (1 - c) * k) + y * (k * (1 - c) - q * s) +
                              z * (k * (1 - c) + q * s),
                          0.0f, 255.0f);
    };
    // The matrix is cyclic, so one formula serves the three channels with its arguments shifted. A
    // third of a turn makes the factors 0, 0 and 1, which just passes the channels along: 0x102030
    // becomes 0x301020.
    const f32 nr = row(r, g, b), ng = row(g, b, r), nb = row(b, r, g);
    return u32(nr + 0.5f) << 16 | u32(ng + 0.5f) << 8 | u32(nb + 0.5f);
}

} // namespace

const fighter_look* fighter_looks(u32* count) {
    static const auto looks = [] {
        std::array<fighter_look, std::size(kLooks)> a{};
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = kLooks[i].look;
        return a;
    }();
    *count = static_cast<u32>(looks.size());
    return looks.data();
}

fighter_look fighter_look_of(const std::string& model_base) {
    std::string code = model_base;
    bool variant = false, alt = false;
    // ap_ is tested first, so "ap_alt_x" loses both prefixes, while "alt_ap_x" would keep "ap_x".
    if (code.rfind("ap_", 0) == 0) variant = true, code = code.substr(3);
    if (code.rfind("alt_", 0) == 0) alt = true, code = code.substr(4);
    const look_row* row = &kLooks[0];
    for (const look_row& r : kLooks)
        if (code == r.look.code) row = &r;
    fighter_look l = row->look;
    if (alt) {
        // The top's colour also dresses the garments made of the same cloth.
        if (l.cloth_rgb == l.top_rgb) l.cloth_rgb = row->top_alt;
        if (l.legs_rgb == l.top_rgb)
            l.legs_rgb = row->top_alt;
        else
            l.legs_rgb = row->legs_alt;
        // Set last, because the two tests above compare with the old top colour.
        l.top_rgb = row->top_alt;
    }
    // Runs after the alternates, so "ap_alt_" turns the alternate colours; skin, hair and boots
    // keep theirs.
    if (variant) {
        for (u32* c : {&l.top_rgb, &l.legs_rgb, &l.cloth_rgb, &l.trim, &l.belt})
            *c = turn_hue(*c, 1.0f / 3.0f);
        if (l.gloves) l.gloves = turn_hue(l.gloves, 1.0f / 3.0f);
    }
    return l;
}

} // namespace content
