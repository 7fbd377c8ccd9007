#pragma once
// What the computer opponent calls of the fight mechanics before they exist, plainly minimal:
// the airborne kicks (each ends in the move exit). The fighters' distance is fight/forces.h's.
#include "platform/os/OSTypes.h"

#include "fight/constrain.h"
#include "fight/forces.h"

f32 j_flying_kick();
f32 j_flying_kick2();
