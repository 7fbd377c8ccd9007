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

// The fighters whose own routines are not built yet (the others live in galdreth_tear.cpp,
// galdreth_props.cpp, galdreth_bones.cpp and galdreth_hooks.cpp).
#define LEAST_GALDRETH(name)                                                                       \
    void name() { least_galdreth(); }
LEAST_GALDRETH(hx_galdreth_runtime)
LEAST_GALDRETH(orbelth_galdreth_runtime)
LEAST_GALDRETH(pelskor_galdreth_runtime)
LEAST_GALDRETH(vostik_galdreth_runtime)
LEAST_GALDRETH(zirvela_galdreth_runtime)
LEAST_GALDRETH(vrego_galdreth_runtime)
