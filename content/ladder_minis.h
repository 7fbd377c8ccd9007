#pragma once
// The ladder screen's arena miniatures ("ladder_1.sec" to "ladder_17.sec" in "ladder_minis.ssf"):
// each arena's own description scaled onto a round stone plinth, with the opponent's portrait
// board (texture "mug_black"), the parts the screen scrolls and sways, at entry 0.
#include "content/manifest.h"
#include "content/section_writer.h"

#include <string>

namespace content {

// The miniature's description (content/arena_models.h) made from the arena's: false when the
// section names no miniature or the arena's description cannot be read.
bool ladder_mini_description(const std::string& section_base, std::string* text, std::string* error);
bytes ladder_mini_section(const manifest_member& m);

} // namespace content
