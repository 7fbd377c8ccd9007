#include "frontend/fight_least.h"

#include "fight/game.h"
#include "frontend/journey_mode.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_proc.h"
#include "frontend/pselect.h"
#include "rig/plyr.h"
#include "rig/plyr_table.h"

// The shell game ends at once; a quest trial that is one counts as played.
f32 p_lirvask_gamelogic() {
    journey_data.trial_flags &= ~(JOURNEY_STRENGTH_TEST | JOURNEY_SHELL_GAME);
    gamelogic_jump(0, p_gamelogic);
    return 1.0f;
}

