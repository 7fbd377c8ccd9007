#pragma once
// Player 2, the computer, as the running fighter for a direct call from a test.
#include "opponent/ai.h"
#include "rig/plyr.h"

namespace dronetest {

// Player 2's context from construction to destruction.
struct as_p2 {
    qxpdata_plyr* pd = plyr_pdata;
    qxobj* ob = plyr_obj;
    qxpdata_plyr* hpd = his_pdata;
    qxobj* hob = his_obj;
    as_p2() {
        plyr_pdata = p2_pdata;
        plyr_obj = p2_obj;
        his_pdata = p1_pdata;
        his_obj = p1_obj;
    }
    ~as_p2() {
        plyr_pdata = pd;
        plyr_obj = ob;
        his_pdata = hpd;
        his_obj = hob;
    }
    as_p2(const as_p2&) = delete;
    as_p2& operator=(const as_p2&) = delete;
};

// Hands player 2's main process the routine, as the watcher would.
inline void hand_over_p2(qxproc_code routine) {
    as_p2 ctx;
    AI_XFER_PLAYER_PROC(routine);
}

// Keeps player 2's own decisions out of a test: its record's watcher hook claims every tick
// after the early checks, so no state chooser or attack check runs.
inline s32 hold_still(DroneAI*) {
    return 1;
}
inline void quiet_p2() {
    g_DroneAI2.watcher_fn = hold_still;
}

} // namespace dronetest
