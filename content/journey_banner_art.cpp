// The quest's success art: the banner that closes a won trial ("TRIAL COMPLETE" on a bronze
// plate, in two 256-pixel halves, with a bright glow pair that flashes over it) and the three
// signs of a won round. One language: the quest map's section is shared by all of them.
#include "content/journey_banner_art.h"

#include "content/menu_picture.h"

#include <string>

namespace content {

namespace {

constexpr u32 kJourneySection = 0x2BD;
constexpr u32 kFirstEntry = 29;
constexpr u32 kBannerW = 512, kBannerH = 64;
constexpr u32 kSignW = 256, kSignH = 48;

const font_sheet& banner_face() {
    const font_sheet* f = font("font_morviksilver44_data");
    return f ? *f : font_sheets().front();
}

// The plate with its wording centred; glow: the bright pair drawn over it.
picture plate(u32 w, u32 h, const std::string& words, f32 height, bool glow) {
    picture p(w, h);
    const f32 fw = f32(w), fh = f32(h);
    if (glow) {
        for (s32 i = 0; i < 5; ++i)
            p.glow(fw * (0.1f + 0.2f * f32(i)), fh * 0.5f, fh * 0.9f, kEmber, 0.55f);
    } else {
        p.slab(2, 4, fw - 2, fh - 4, fh * 0.3f, kBronze, kDarkBronze, 0.92f);
        p.slab(6, 8, fw - 6, 10, 1.0f, kGold, kGold, 0.7f);
        p.slab(6, fh - 10, fw - 6, fh - 8, 1.0f, kGold, kGold, 0.7f);
    }
    const font_sheet& f = banner_face();
    const s32 tw = picture::text_width(f, words, height);
    p.text(f, words, (s32(w) - tw) / 2, s32((fh - height) / 2.0f), height,
           glow ? colour{1.0f, 0.95f, 0.75f} : kGold, 1.0f, !glow);
    return p;
}

void put_entry(std::vector<section_entry>* entries, u32 entry, const texture_desc& t) {
    while (entries->size() < entry) {
        texture_desc pad;
        pad.name = "jny_pad" + std::to_string(entries->size());
        entries->push_back(texture_entry(pad));
    }
    if (entries->size() == entry)
        entries->push_back(texture_entry(t));
    else
        (*entries)[entry] = texture_entry(t);
}

} // namespace

void place_journey_banner_art(u32 section_id, std::vector<section_entry>* entries) {
    if (section_id != kJourneySection) return;
    const picture banner = plate(kBannerW, kBannerH, "TRIAL COMPLETE", 40.0f, false);
    const picture glow = plate(kBannerW, kBannerH, "TRIAL COMPLETE", 40.0f, true);
    put_entry(entries, kFirstEntry, banner.crop(0, 256).texture("jny_banner_left", 256, kBannerH));
    put_entry(entries, kFirstEntry + 1, banner.crop(256, 256).texture("jny_banner_right", 256, kBannerH));
    put_entry(entries, kFirstEntry + 2, glow.crop(0, 256).texture("jny_banner_glow_left", 256, kBannerH));
    put_entry(entries, kFirstEntry + 3, glow.crop(256, 256).texture("jny_banner_glow_right", 256, kBannerH));
    const char* const signs[3] = {"WELL DONE!", "EXCELLENT!", "ROUND WON!"}; // entries 33, 34, 35
    for (u32 i = 0; i < 3; ++i)
        put_entry(entries, kFirstEntry + 4 + i,
                  plate(kSignW, kSignH, signs[i], 30.0f, false)
                      .texture(std::string("jny_sign_") + std::to_string(i), kSignW, kSignH));
}

} // namespace content
