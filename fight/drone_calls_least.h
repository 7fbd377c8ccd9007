#pragma once
// What the computer opponent calls of the fight mechanics before they exist, plainly minimal:
// the ground-plane distance between the fighters (the airborne kicks are fight/moves.h's).
#include "platform/os/OSTypes.h"

#include "fight/constrain.h"
#include "fight/moves.h"

// Squared distance between the two fighters in the ground plane (0 without both objects).
f32 xz_distance_between_players();
