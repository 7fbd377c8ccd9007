/*
 * Sleeps tick by tick until the fighter stops falling, then brings it to rest.
 */
#include "fight/wait_to_land_least.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"

void wait_to_land() {
    if (plyr_obj) plyr_obj->placement_flags |= QXOBJ_GROUNDING;
    while (plyr_obj && (plyr_obj->motion_flags & QXOBJ_GRAVITY))
        qxproc_sleep(1.0f);
    qxpdata_plyr* r = plyr_pdata;
    qxobj* o = plyr_obj;
    if (!r || !o) return;
    auto* companion = reinterpret_cast<qxproc*>(qxitem_get(&r->companion_proc));
    // The running process may itself be the companion, and must not destroy itself before the stop
    // below.
    if (companion && companion != aproc) companion->header.vtbl->destroy(&companion->header);
    o->vel = {0.0f, 0.0f, 0.0f};
    o->gravity = 0.0f;
    o->placement_flags |= QXOBJ_GROUND_PULL;
}
