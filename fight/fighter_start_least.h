#pragma once
// What fighter creation needs of the fight mechanics: the headers that now hold it. The
// human-control start is fight/joy.h's, life damage fight/reactions.h's, the style signs
// pfx/fx.h's.
#include "fight/collision.h"
#include "fight/constrain.h"
#include "fight/fight_styles.h"
#include "fight/joy.h"
#include "fight/moves.h"
#include "fight/qx_cmdscript.h"
#include "fight/reactions.h"
#include "kernel/qx_proc.h"
#include "pfx/fx.h"

