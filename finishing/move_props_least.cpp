#include "finishing/move_props_least.h"

#include "finishing/projectile3d.h"
#include "fight/move_primitives.h"
#include "kernel/main.h"
#include "kernel/qx_obj.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr f32 kSpearSpeed = 0.5f;     // ground distance a tick
constexpr f32 kSpearReachSq = 0.36f;  // within 0.6 of the opponent it strikes
constexpr s32 kSpearReaction = 123;
constexpr f32 kSpearDamage = 0.06f;
constexpr f32 kHookSpeedScale = 0.05f;
constexpr s32 kHookHoldTicks = 60;

qxitem g_spears[VZ_SPEAR_POOL];

template <class T> T* data_of(qxproc* p) {
    return p ? reinterpret_cast<T*>(pdata_of_proc(p)) : nullptr;
}
template <class T> T* running() {
    return reinterpret_cast<T*>(apdata);
}

qxobj* obj_of(const qxitem* i) {
    return reinterpret_cast<qxobj*>(qxitem_get(i));
}

f32 ground_dist_sq(const RwV3d& a, const RwV3d& b) {
    const f32 dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

qxitem* free_spear_slot() {
    for (qxitem& i : g_spears)
        if (!qxitem_get(&i)) return &i;
    return nullptr;
}

// The thrower's state word: 0x0604 caught, 0x0606 missed, 0x0607 blocked.
void report(vz_spear_pdata* s, u32 code) {
    if (s->owner) s->owner->state = code;
}

} // namespace

qxproc* start_vezhrak_spear(s32 range) {
    qxpdata_plyr* r = plyr_pdata;
    qxitem* slot = free_spear_slot();
    if (!r || !slot) return nullptr;
    qxhdr* d = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_VZ_SPEAR, PRIORITY_VZ_SPEAR, p_vz_spear_fly,
                                                sizeof(vz_spear_pdata), &d);
    if (!p || !d) return nullptr;
    vz_spear_pdata* s = reinterpret_cast<vz_spear_pdata*>(d);
    s->victim = {r->his_proc, r->his_pdata, r->his_obj};
    s->owner = r;
    s->range = f32(range);
    qxitem_set(slot, &p->header);
    return p;
}

f32 p_vz_spear_fly() {
    for (;;) {
        vz_spear_pdata* s = running<vz_spear_pdata>();
        qxobj* from = s->owner ? obj_of(&s->owner->obj) : nullptr;
        if (!from || !s->victim.obj) qxproc_die();
        s->out += kSpearSpeed * game_speed;
        const f32 gap = std::sqrt(ground_dist_sq(from->pos, s->victim.obj->pos));
        const f32 left = gap - s->out;
        if (left * left < kSpearReachSq || left < 0.0f) {
            reaction_from_missile(s->victim, kSpearReaction, 0, kSpearDamage);
            s = running<vz_spear_pdata>();
            report(s, s->owner->contact_result == 2 ? ST_REACTION_SPEAR_B : ST_SPEARED_SECOND);
            break;
        }
        if (s->out >= s->range) {
            report(s, ST_REACTION_SPEAR_A);
            break;
        }
        qxproc_sleep(1.0f);
    }
    // Stays out, held, until the thrower sends it back or puts it away.
    for (s32 i = 0; i < 300; ++i)
        qxproc_sleep(1.0f);
    qxproc_die();
}

f32 p_vz_spear_kill() {
    qxproc_die();
}

f32 p_vz_spear_retract() {
    for (;;) {
        vz_spear_pdata* s = running<vz_spear_pdata>();
        s->out -= 2.0f * kSpearSpeed * game_speed;
        if (s->out <= 0.0f) qxproc_die();
        qxproc_sleep(1.0f);
    }
}

u32 vz_spears_out() {
    u32 n = 0;
    for (const qxitem& i : g_spears)
        if (qxitem_get(&i)) ++n;
    return n;
}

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

// ---- Pull hooks.

qxproc* scan_pullhook_proc_list(const qxpdata_plyr* record, s32 hook) {
    // Hooks are few: walk the active list for this owner and id.
    for (qxptr* n = first_qxptr(&active_proc_list); n; n = next_qxptr(n)) {
        qxproc* p = reinterpret_cast<qxproc*>(n->object);
        if (!p || p->pid != PID_PULLHOOK) continue;
        const pullhook_pdata* h = data_of<pullhook_pdata>(p);
        if (h && h->owner == record && h->hook == hook) return p;
    }
    return nullptr;
}

void set_pullhook_target(qxpdata_plyr* record, s32 hook, const RwV3d* point) {
    qxproc* p = scan_pullhook_proc_list(record, hook);
    if (!p) {
        qxhdr* d = nullptr;
        p = create_qxproc_generic_tinystack(PID_PULLHOOK, 29, p_idle, sizeof(pullhook_pdata), &d);
        if (!p || !d) return;
        pullhook_pdata* h = reinterpret_cast<pullhook_pdata*>(d);
        h->owner = record;
        h->hook = hook;
    }
    if (pullhook_pdata* h = data_of<pullhook_pdata>(p); h && point) h->target = *point;
}

void fire_pullhook(qxpdata_plyr* record, s32 hook, f32 speed) {
    qxproc* p = scan_pullhook_proc_list(record, hook);
    pullhook_pdata* h = data_of<pullhook_pdata>(p);
    if (!h) return;
    h->speed = speed;
    h->retracting = 0;
    xfer_proc(p, p_pullhook);
}

void retract_pullhook(qxpdata_plyr* record, s32 hook, f32 speed) {
    qxproc* p = scan_pullhook_proc_list(record, hook);
    pullhook_pdata* h = data_of<pullhook_pdata>(p);
    if (!h) return;
    h->speed = speed;
    h->retracting = 1;
    if (p->code != p_pullhook) xfer_proc(p, p_pullhook);
}

f32 p_pullhook() {
    s32 held = 0;
    for (;;) {
        pullhook_pdata* h = running<pullhook_pdata>();
        const f32 step = h->speed * kHookSpeedScale * game_speed;
        if (h->retracting) {
            h->out -= step;
            if (h->out <= 0.0f) qxproc_die();
        } else {
            const f32 reach = std::sqrt(h->target.x * h->target.x + h->target.z * h->target.z);
            h->out = std::min(h->out + step, std::max(reach, 1.0f));
            if (++held > kHookHoldTicks) h->retracting = 1;
        }
        qxproc_sleep(1.0f);
    }
}

void plyr_start_ellipse_fireballs(s32) {}
void plyr_start_flyball() {}
void plyr_start_vomit() {}
void plyr_start_freezehill() {}
void start_seluvra_fan_throw() {}
