#include "fight/exit_calls_least.h"

#include "fight/fighter_start_least.h"
#include "fight/game.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

void unfreeze_player() {
    if (plyr_pdata) plyr_pdata->plyr_flags &= u8(~PLYR_FLAG_FROZEN);
}

namespace {
f32 lie_still() {
    for (;;) qxproc_sleep(1.0f);
}
} // namespace

f32 uzgrath_dead() {
    return lie_still();
}
