#pragma once
// The catalogue of the built-in disc: every container, the members it holds in directory order,
// and what each member is made of. The disc's container files and the program's catalogue are
// both generated from it.
#include "platform/os/OSTypes.h"

#include <string>
#include <vector>

namespace content {

enum class recipe_kind {
    art_section,     // a plain art section: a tagged raw block, a model entry, textures
    arena_section,   // an arena or scene, made from its description (content/arena_models.h)
    game_art,        // the permanent game art (section 1)
    fighter_model,   // a fighter's model section: raw block, model, reflection model, textures
    anim_section,    // an animation section of `anim_count` records
    script,          // a command script
    data,            // an opaque data file
    picture,         // the memory-card icon picture
    loading_picture, // a loading screen's picture: a full one, or a left and a right half
    continue_art,    // the continue screen's three pictures
    attract_art,     // the attract section: the title page's and the boot picture's halves
    nameentry_art,   // the name-entry section: card boxes, backgrounds, buttons, profile icons
    pselect_art,     // player select's screen, icons and costume-portrait sections
    modeselect_art,  // the mode select's pictures and the gallery art (content/modeselect_art.h)
    options_art,     // the controller set-up's, game options' and screen adjust's (content/options_art.h)
    award_art,       // the coin award panel and the six coins (content/coin_art.h)
    ladder_mini,     // an arena miniature of the ladder screen (content/ladder_minis.h)
    journey_loading, // a quest load screen's picture: its left and right halves (entries 0, 1)
    minigame_loading, // a mini-game's loading picture, two halves (content/hagvorn_art.h)
    keldross_prize,  // a vault prize's pictures (content/keldross_art.h)
    ending_art,      // the endings' and the gallery's thumbnails (content/ending_art.h)
};

struct member_recipe {
    recipe_kind kind = recipe_kind::art_section;
    u32 section_id = 0;   // sections; 0 for animation sections
    u32 anim_count = 0;   // animation sections
    u32 texture_count = 2; // art sections
    s32 language = 0;     // 0 English ... 4 Italian: language variants differ in their tag
};

struct manifest_member {
    std::string name; // file name with extension
    u32 kind;         // QX_KIND_*
    member_recipe recipe;
};

struct manifest_container {
    std::string name; // "vezhrak.ssf"
    u32 first_offset; // of its first member
    std::vector<manifest_member> members;
};

// The 125 containers in catalogue order.
const std::vector<manifest_container>& disc_manifest();

// The program's identifier of a record: its kind prefix and base name ("sec_gameart").
std::string record_identifier(const std::string& file_name, u32 kind);

} // namespace content
