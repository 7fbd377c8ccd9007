#pragma once
// What fighter creation needs of the fight mechanics before they exist, plainly minimal: the
// style sign set-up (nothing yet). The human-control start is fight/joy.h's, life damage
// fight/reactions.h's.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"

void load_fstyle_signs(s32 player, s32 fighter_id);
void kill_fstyle_signs_for_plyr(s32 player);

