#pragma once
// What the move exits call of later fight code before it exists, plainly minimal. The arm door
// of fighter 6 is fight/arm_blade.h's, the control loop's entry and the finishing-move input are
// fight/joy.h's and fight/moves.h's, the finishing-move flag fight/joy_attack.h's, the freeze
// pfx/fx.h's.
#include "fight/arm_blade.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "opponent/ai_hit_fx.h"
#include "pfx/fx.h"
#include "platform/os/OSTypes.h"
