#pragma once
// The cast's looks (content/fighter_looks.def) and the costume a model section dresses.
#include "assets/section_format.h"

#include <string>

namespace content {

enum look_hair {
    hair_bald,
    hair_cropped,
    hair_long,
    hair_topknot,
    hair_mohawk,
    hair_ponytail,
    hair_hood,
    hair_helmet,
    hair_spikes
};
enum look_top { top_bare, top_vest, top_gi, top_tunic, top_robe, top_suit, top_jacket, top_armour };
enum look_legs { legs_trousers, legs_baggy, legs_shorts, legs_tights, legs_armoured };
enum look_cloth { cloth_none, cloth_loin, cloth_robe, cloth_cape, cloth_sash, cloth_tails };

inline constexpr u32 LOOK_PAULDRONS = 1, LOOK_HORNS = 2, LOOK_MASK = 4, LOOK_BELLY = 8,
                     LOOK_BRACERS = 16, LOOK_BEARD = 32;

// One fighter dressed in one costume: colours already chosen for it (0xRRGGBB).
struct fighter_look {
    const char* code = "";
    f32 bulk = 1.0f, shoulders = 1.0f, head = 1.0f;
    u32 skin = 0xD0A080;
    look_hair hair = hair_cropped;
    u32 hair_rgb = 0x201810;
    look_top top = top_tunic;
    u32 top_rgb = 0x808080, trim = 0x404040;
    look_legs legs = legs_trousers;
    u32 legs_rgb = 0x404040, belt = 0x302010, boots = 0, gloves = 0;
    look_cloth cloth = cloth_none;
    u32 cloth_rgb = 0x808080;
    u32 extras = 0;
};

// The fighters in the def file's order.
const fighter_look* fighter_looks(u32* count);
// The look of a fighter model section by its base name ("vezhrak", "alt_vezhrak",
// "ap_alt_vezhrak", ...); a name the cast does not hold gets the first fighter's look.
fighter_look fighter_look_of(const std::string& model_base);

} // namespace content
