#pragma once
// What the attack dispatch calls of later fight code before it exists, plainly minimal: the
// boss's breath (ends at once through the common move exit). The fighters' special moves are
// fight/moves_native.h's and fight/arm_blade.h's.
#include "fight/arm_blade.h"
#include "fight/moves_native.h"
#include "fight/chores.h"
#include "fight/forces.h"
#include "fight/moves.h"
#include "platform/os/OSTypes.h"

f32 uzgrath_bad_breath();
