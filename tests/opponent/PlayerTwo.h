#pragma once
// Player 2, the computer, as the running fighter for a direct call from a test.
#include "opponent/ai.h"
#include "rig/plyr.h"

namespace dronetest {

// Player 2's context from construction to destruction.
struct as_p2 {
    qxpdata_plyr* pd = plyr_pdata;
    qxobj* ob = plyr_obj;
    as_p2() {
        plyr_pdata = p2_pdata;
        plyr_obj = p2_obj;
    }
    ~as_p2() {
        plyr_pdata = pd;
        plyr_obj = ob;
    }
    as_p2(const as_p2&) = delete;
    as_p2& operator=(const as_p2&) = delete;
};

// Hands player 2's main process the routine, as the watcher would.
inline void hand_over_p2(qxproc_code routine) {
    as_p2 ctx;
    AI_XFER_PLAYER_PROC(routine);
}

} // namespace dronetest
