#include "finishing/move_props_least.h"

#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"

namespace {

template <class T> T* running() {
    return reinterpret_cast<T*>(apdata);
}

qxobj* obj_of(const qxitem* i) {
    return reinterpret_cast<qxobj*>(qxitem_get(i));
}

} // namespace

f32 p_pelskor_scale_tele_arm() {
    for (;;) {
        pelskor_arm_scale_pdata* d = running<pelskor_arm_scale_pdata>();
        qxobj* arm = obj_of(&d->arm);
        if (!arm) qxproc_die();
        d->scale += d->rate * game_speed;
        const bool done = d->rate >= 0.0f ? d->scale >= d->end : d->scale <= d->end;
        if (done) d->scale = d->end;
        arm->scale = {1.0f, 1.0f, d->scale};
        arm->motion_flags |= QXOBJ_SCALE;
        if (done && d->end < 0.01f) hide_obj(arm); // pulled in: nothing left to show
        if (done) qxproc_die();
        qxproc_sleep(1.0f);
    }
}

