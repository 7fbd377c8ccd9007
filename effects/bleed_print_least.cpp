/*
 * Starts a process whose function does nothing but ask for another wait of 60, with a record
 * attached that holds the fighter, his object and two starting positions.
 */
#include "effects/bleed_print_least.h"

#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"

namespace {

// The header must stay first, since start_foot_print_proc casts the header pointer it gets to this
// type.
struct foot_print_data {
    qxhdr header;
    qxitem obj;
    qxpdata_plyr* record;
    RwV3d last_left;
    RwV3d last_right;
};

} // namespace

f32 p_foot_print_wait() {
    return 60.0f;
}

qxhdr* start_foot_print_proc(qxpdata_plyr* record, qxobj* obj) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_FOOT_PRINT, PRIORITY_FOOT_PRINT, p_foot_print_wait,
                                              sizeof(foot_print_data), &data);
    if (!p) return nullptr;
    p->flags |= QXPROC_GAME_SPEED;
    p->timer = 60.0f;
    foot_print_data* d = reinterpret_cast<foot_print_data*>(data);
    qxitem_set(&d->obj, obj ? &obj->header : nullptr);
    d->record = record;
    d->last_left = d->last_right = {-1000.0f, -1000.0f, -1000.0f};
    return &p->header;
}
