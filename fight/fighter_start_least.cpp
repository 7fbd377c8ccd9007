#include "fight/fighter_start_least.h"

#include "fight/game.h"
#include "fight/move_primitives.h"
#include "fight/pwrbar.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"
