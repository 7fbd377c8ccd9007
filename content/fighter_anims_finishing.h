#pragma once
// The finishing moves' own animations of the fighters whose moves are scripted: entries 33 to 42
// of each attacker's own section (his and his victims', as his routine plays them), made as two-fighter
// animations in one frame of reference (the attacker at the origin facing +z, the victim at the
// move's finishing distance facing him; each one's keys are in his own frame).
#include "content/fighter_anims_moves.h"

#include <string>

namespace content {

// The fighter whose own animation section the file is (-1: none with a scripted move).
int finishing_fighter_of(const std::string& file_name);
// Entry index of that fighter's section, or 0 when it is not one of the move's.
const move_anim* finishing_move_anim(int fighter, u32 index);

} // namespace content
