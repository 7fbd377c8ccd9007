#include "fight/exit_calls_least.h"

#include "fight/fighter_start_least.h"
#include "fight/game.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

void freeze_player() {
    if (plyr_pdata) plyr_pdata->plyr_flags |= PLYR_FLAG_FROZEN;
}

void unfreeze_player() {
    if (plyr_pdata) plyr_pdata->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
}
