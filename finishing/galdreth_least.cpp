// The fighters' finishing routines before their own moves exist, plainly minimal: each places
// the pair with the fighter's camera shot, plays the opening to its end and returns, leaving
// the end of the sequence to the frame.
#include "finishing/galdreth.h"
#include "fight/move_primitives.h"
#include "rig/plyr.h"
#include "rig/plyr_hooks.h"

namespace {

void least_galdreth() {
    const s32 f = plyr_pdata ? plyr_pdata->fighter_id : -1;
    if (f < 0 || f >= 24) return;
    position_players_and_run_camera_script(galdreth_camera_entry[f]);
    ani_to_end();
}

} // namespace

// The fighters whose own routines are not built yet (the others live in galdreth_tear.cpp and
// galdreth_props.cpp).
#define LEAST_GALDRETH(name)                                                                       \
    void name() { least_galdreth(); }
LEAST_GALDRETH(vz_galdreth_runtime)
LEAST_GALDRETH(zp_galdreth_runtime)
LEAST_GALDRETH(wg_galdreth_runtime)
LEAST_GALDRETH(irbeth_galdreth_runtime)
LEAST_GALDRETH(gv_galdreth_runtime)
LEAST_GALDRETH(vk_galdreth_runtime)
