#pragma once
// The coins: one embossed face per coin kind in the kind's metal or stone, used for every coin
// picture of the game (the award section 0x179 and the game art's ladder coins), with the award
// panel, the ladder's emblem and its award plate.
#include "content/manifest.h"
#include "content/section_writer.h"

namespace content {

// Coin kind 0 platinum, 1 onyx, 2 sapphire, 3 jade, 4 ruby, 5 gold; size in texels.
texture_desc coin_texture(s32 kind, u32 size, const std::string& name);
// The game art's rows 21 (ladder emblem), 22 (award plate) and 23 to 28 (coins): true when the
// row is one of them.
bool ladder_coin_art(u32 row, texture_desc* out);
// "dukralaward.sec": the panel at entry 0, the coins at entries 1 to 6.
bytes coin_award_section(const manifest_member& m);

} // namespace content
