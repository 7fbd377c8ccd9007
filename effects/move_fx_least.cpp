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
        if (d->remaining <= 0.0f || !qxitem_get(&d->obj)) qxproc_die();
        qxproc_sleep(1.0f);
    }
}

f32 p_laser_beam() {
    for (;;) {
        auto* d = reinterpret_cast<laser_beam_pdata*>(apdata);
        if (!qxitem_get(&d->from)) qxproc_die();
        qxproc_sleep(1.0f);
    }
}

} // namespace

qxproc* start_orbelth_supermove(s32 kind, qxobj* obj, s32 ticks) {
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
        if (!p || p->pid != PID_ORBELTH_SUPERMOVE) continue;
        orbelth_supermove_pdata* d = data_of<orbelth_supermove_pdata>(p);
        if (d && obj && qxitem_get(&d->obj) == &obj->header) return d;
    }
    return nullptr;
}

qxproc* start_qxpfx_laser_beam(s32 row, qxobj* from, qxobj* to, s32, s32, f32 width) {
    ++least_move_fx.laser_beam;
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_LASER_BEAM, kFxPriority, p_laser_beam,
                                                sizeof(laser_beam_pdata), &h);
    if (!p || !h) return nullptr;
    auto* d = reinterpret_cast<laser_beam_pdata*>(h);
    qxitem_set(&d->from, from ? &from->header : nullptr);
    qxitem_set(&d->to, to ? &to->header : nullptr);
    d->row = row;
    d->width = width;
    if (from) d->end = from->pos;
    return p;
}

laser_beam_pdata* laser_beam_of(const qxitem* beam) {
    qxhdr* h = qxitem_get(beam);
    qxproc* p = reinterpret_cast<qxproc*>(h);
    return p && p->pid == PID_LASER_BEAM ? data_of<laser_beam_pdata>(p) : nullptr;
}

void destroy_laser_beam(qxitem* beam) {
    if (laser_beam_of(beam)) qxhdr_destroy(qxitem_get(beam));
    qxitem_clear(beam);
}

void start_qxpfx_attack_hexmor_gun(qxobj*, s32) {
    ++least_move_fx.hexmor_gun;
}
void start_vostik_clap() {
    ++least_move_fx.vostik_clap;
}
void start_seluvra_fan_waves(qxpdata_plyr*, s32) {
    ++least_move_fx.fan_waves;
}
