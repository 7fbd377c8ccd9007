#pragma once
// The fighters' painted textures: the body texture (content/fighter_body.h lays it out) and the
// head with its face, and the face's damage frames.
#include "content/fighter_looks.h"

#include <vector>

namespace content {

// RGBA rows top first, kBodyTextureSize square.
std::vector<u8> paint_fighter_body(const fighter_look& look);
// RGBA rows top first, kHeadTextureSize square: u round the head (0.5 the face), v from the
// crown to under the chin.
std::vector<u8> paint_fighter_head(const fighter_look& look);
// The head with facial damage `level`: 1 bruised, 2 bruised and cut, 3 also swollen.
std::vector<u8> damage_fighter_head(const std::vector<u8>& head, u32 level);

} // namespace content
