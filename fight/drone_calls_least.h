#pragma once
// What the computer opponent calls of the fight mechanics before they exist, plainly minimal:
// the ground-plane distance between the fighters and the airborne kicks (each ends in the move
// exit).
#include "platform/os/OSTypes.h"

#include "fight/constrain.h"

// Squared distance between the two fighters in the ground plane (0 without both objects).
f32 xz_distance_between_players();
f32 j_flying_kick();
f32 j_flying_kick2();
