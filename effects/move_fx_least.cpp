/*
 * Runs the power effect as a timed process that draws nothing, and merely counts the clap and fan
 * waves. start_orbelth_supermove creates the process and fills its record, p_orbelth_supermove
 * counts the time down, and orbelth_supermove_of finds the live record through the active process
 * list.
 */
#include "effects/move_fx_least.h"

#include "kernel/main.h"
#include "kernel/qx_obj.h"

move_fx_calls least_move_fx = {};

namespace {

constexpr s32 kFxPriority = 28;

template <class T> T* data_of(qxproc* p) {
    return p ? reinterpret_cast<T*>(pdata_of_proc(p)) : nullptr;
}

f32 p_orbelth_supermove() {
    for (;;) {
        auto* d = reinterpret_cast<orbelth_supermove_pdata*>(apdata);
        d->remaining -= game_speed;
        // With 3 ticks and a game_speed of 1 the process ends on its third run; it ends sooner if
        // its object is gone.
        if (d->remaining <= 0.0f || !qxitem_get(&d->obj)) qxproc_die();
        qxproc_sleep(1.0f);
    }
}

} // namespace

qxproc* start_orbelth_supermove(s32 kind, qxobj* obj, s32 ticks) {
    // Counted before creation, so a start that fails and returns null is included.
    ++least_move_fx.supermove;
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_ORBELTH_SUPERMOVE, kFxPriority, p_orbelth_supermove,
                                                sizeof(orbelth_supermove_pdata), &h);
    if (!p || !h) return nullptr;
    auto* d = reinterpret_cast<orbelth_supermove_pdata*>(h);
    qxitem_set(&d->obj, obj ? &obj->header : nullptr);
    d->kind = kind;
    d->remaining = f32(ticks);
    return p;
}

orbelth_supermove_pdata* orbelth_supermove_of(const qxobj* obj) {
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        // The pid is tested before the cast, since other processes' data has another layout.
        if (!p || p->pid != PID_ORBELTH_SUPERMOVE) continue;
        orbelth_supermove_pdata* d = data_of<orbelth_supermove_pdata>(p);
        // If several effects are bound to one object, the first in list order is returned.
        if (d && obj && qxitem_get(&d->obj) == &obj->header) return d;
    }
    return nullptr;
}

void start_vostik_clap() {
    ++least_move_fx.vostik_clap;
}
void start_seluvra_fan_waves(qxpdata_plyr*, s32) {
    ++least_move_fx.fan_waves;
}
