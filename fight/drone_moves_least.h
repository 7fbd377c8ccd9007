#pragma once
// What the computer opponent's perform routines call of the fight mechanics before they exist,
// plainly minimal: the per-fighter callbacks and the ground-contact effect hook. The block, the
// steps, jumps, dash and dodge are fight/moves.h's and fight/joy.h's.
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/joy_attack.h"
#include "fight/moves.h"
#include "fight/vyk_least.h"
#include "kernel/qx_proc.h"
#include "opponent/ai.h"
#include "platform/os/OSTypes.h"

void truv_function(s32 code);
