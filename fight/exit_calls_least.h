#pragma once
// What the move exits call of later fight code before it exists, plainly minimal: the human
// control loop's entry (the idle loop), the finishing-move input (back to the control loop),
// the finishing-move flag and the arm door of fighter 6 (nothing to close yet).
#include "fight/joy_attack.h"
#include "opponent/ai_hit_fx.h"
#include "platform/os/OSTypes.h"

f32 p_joy_entry();
f32 x_advance_galdreth();
void pelskor_door_close_explicit();
// Ends the fighter's freeze: the flag only, while nothing freezes a fighter's body.
void unfreeze_player();
// The death reactions: each lies the fighter down for good.
f32 uzgrath_dead();
