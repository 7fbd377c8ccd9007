#pragma once
// What the computer opponent calls of the fight mechanics before they exist, plainly minimal:
// the ground-plane distance and direction between the fighters, the round-end check, the return
// to normal, and the airborne kicks (each ends in the move exit).
#include "platform/os/OSTypes.h"

#include "platform/kit3d/rwcore.h"

// Squared distance between the two fighters in the ground plane (0 without both objects).
f32 xz_distance_between_players();
// Unit vector from the active fighter toward its opponent in the ground plane (y 0).
void uv_to_opponent(RwV3d* out);
// Leaves for the end-of-round routine when the round is over; nothing otherwise.
void end_of_round_check();
void back_to_normal();
f32 j_flying_kick();
f32 j_flying_kick2();
