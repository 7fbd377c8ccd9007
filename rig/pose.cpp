#include "rig/pose.h"

#include "kernel/main.h"

s32 pose_anim(qxpdata_anim* p, s32) {
    if (p->posed_tick != exec_tick_ctr) {
        p->posed_tick = exec_tick_ctr;
        p->posed_count = 1;
    } else {
        ++p->posed_count;
    }
    if (!anim_player_obj(p)) return 1;
    if (p->xfade < 1.0f) _set_old_frameno(p);
    return _set_frameno(p);
}
