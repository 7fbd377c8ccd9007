#pragma once
// What the computer opponent calls of the fight mechanics before they exist, plainly minimal:
// the ground-plane distance between the fighters, the round-end check, the return
// to normal, and the airborne kicks (each ends in the move exit).
#include "platform/os/OSTypes.h"

#include "fight/constrain.h"

// Squared distance between the two fighters in the ground plane (0 without both objects).
f32 xz_distance_between_players();
// Leaves for the end-of-round routine when the round is over; nothing otherwise.
void end_of_round_check();
void back_to_normal();
f32 j_flying_kick();
f32 j_flying_kick2();
