/*
 * Keeps long-lived dust effects reachable through weak handles, fires them again on ground
 * contact, and runs the portal's embers. A handle pairs a process with its effect record. Firing
 * goes through one chain: check the handle, check the emitter, move it, then set the births and
 * top up the timer. truv_function picks the effect by kind and arena. The embers work apart from
 * this: their size and colour tables must be filled before the routine looks up ages in them.
 */
#include "effects/zyp.h"

#include "assets/section.h"
#include "effects/zyp_ground.h"
#include "effects/zyp_dust.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"

#include <algorithm>

qxitem dust_puff_canvas_proc1_item = {};
qxitem dust_puff_canvas_pfx1_item = {};
qxitem large_dust_puff_proc_item = {};
qxitem large_dust_puff_pfx_item = {};

f32 ember_sizes[EMBER_LIFE + 1] = {};
u32 ember_alphas[EMBER_LIFE + 1] = {};

s32 zyp_shared_art_slot(const qxobj* obj) {
    // The null test matters: a null obj would otherwise match a player object that is itself null.
    const qxpdata_plyr* r = obj && obj == p1_obj   ? p1_pdata
                            : obj && obj == p2_obj ? p2_pdata
                                                   : plyr_pdata;
    return get_shared_art_section_for_plyr_pdata(r);
}

// ---- handles ----

pfx* zyp_handle_get(const zyp_handle& h) {
    qxhdr* proc = qxitem_get(h.proc);
    qxhdr* record = qxitem_get(h.record);
    // Both halves must still be alive, but only the record's type is checked, as only the record
    // is cast.
    if (!proc || !record || record->vtbl != &vtbl_pfx) return nullptr;
    return reinterpret_cast<pfx*>(record);
}

void zyp_handle_set(const zyp_handle& h, qxproc* proc, pfx* effect) {
    // Stores both references or passes null for both, so a handle is never left half set.
    qxitem_set(h.proc, proc && effect ? &proc->header : nullptr);
    qxitem_set(h.record, proc && effect ? &effect->header : nullptr);
}

qxobj* zyp_emitter_or_end(pfx* e) {
    qxhdr* o = qxitem_get(&e->emitter_obj);
    if (o && o->vtbl == &vtbl_qxobj) return reinterpret_cast<qxobj*>(o);
    // The process may already be gone too, in which case there is nothing to destroy. After a null
    // result the caller must not go on using e.
    if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
    return nullptr;
}

pfx* zyp_record(const qxitem& h) {
    // Unlike zyp_handle_get, this does not ask whether the effect's process is still alive.
    qxhdr* r = qxitem_get(&h);
    return r && r->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(r) : nullptr;
}

qxobj* zyp_user_obj(const pfx* e) {
    qxhdr* o = pfx_user_item_get(e, PFX_USER_OBJ);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

s32 zyp_shared_slot(const qxobj* obj) {
    if (obj && obj->oid == 0x1001) return 3;
    if (obj && obj->oid == 0x1002) return 9;
    return 18;
}

pfx* zyp_reaim(const zyp_handle& h, const RwV3d& at, bool update_now) {
    pfx* e = zyp_handle_get(h);
    if (!e) return nullptr;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    o->pos = at;
    // The flag goes with the new position and comes before the optional update, so an update made
    // now or later knows the object has moved.
    o->motion_flags |= QXOBJ_POS_DIRTY;
    if (update_now) update_qxobj(o);
    return e;
}

pfx* zyp_fire_timed(const zyp_handle& h, const RwV3d& at, bool update_now, s32 births, f32 step,
                    f32 cap) {
    pfx* e = zyp_reaim(h, at, update_now);
    if (!e) return nullptr;
    e->instance.spawn.birth_rate = births;
    // Repeated contacts lengthen the emission without letting it pile up: with step 10 and cap 20,
    // a timer of 4 becomes 14 and one of 15 becomes 20.
    zyp_emission_timer(e) = std::min(zyp_emission_timer(e) + step, cap);
    e->sort_bias = -1000.0f;
    return e;
}

// ---- the effect by kind ----

void truv_function(s32 kind) {
    switch (kind) {
    case 0:
        if (current_bgnd == 4) start_pfx_dust_puff(plyr_obj);
        break;
    case 1:
        // This dust is laid at floor height whatever the fighter's own height is; kind 2 below
        // uses his full position instead.
        if (current_bgnd == 1 && plyr_obj)
            zyp_fire_timed({&dust_puff_canvas_proc1_item, &dust_puff_canvas_pfx1_item},
                           {plyr_obj->pos.x, 0.0f, plyr_obj->pos.z}, true, 5, 10.0f, 20.0f);
        break;
    case 2:
        if ((current_bgnd == 4 || current_bgnd == 1) && plyr_obj)
            zyp_fire_timed({&large_dust_puff_proc_item, &large_dust_puff_pfx_item}, plyr_obj->pos,
                           false, 1, 20.0f, 100.0f);
        break;
    case 3:
        start_pfx_stomp_dust(plyr_obj);
        break;
    case 4:
        if (plyr_pdata) {
            // The summoning point that fighter 0's summoning move stored.
            const RwV3d at = {plyr_pdata->exit_float_1, 0.0f, plyr_pdata->exit_float_2};
            start_pfx_vezhrak_fire_burst(&at);
        }
        break;
    default:
        break;
    }
}

// ---- the portal embers ----

void qxpfx_spawnupdate_ember_portal(pfx_instance*) {
    // Both ends are included, giving 61 entries. Dividing by 61 keeps the last one just above
    // zero: age 0 has size 1.5 and alpha 255, age 60 about 0.025 and 4.
    for (s32 a = 0; a <= EMBER_LIFE; ++a) {
        const f32 t = 1.0f - static_cast<f32>(a) / 61.0f;
        ember_sizes[a] = 1.5f * t;
        pfx_native_set_rgba(&ember_alphas[a], 255.0f, 255.0f, 255.0f, 255.0f * t);
    }
}

void start_pfx_portal_embers() {
    pfx* e = nullptr;
    if (create_pfx(0x802A, 0x802A, pfx_ember_run, &e, &truv_pfx_table[TRUV_EMBER_PORTAL]) && e)
        e->sort_bias = -1000.0f;
}

f32 pfx_ember_run() {
    const zyp_particles w(&apfx->instance);
    // Returns the same value as a full tick, so a tick without its tables is simply skipped.
    if (!w.tabled()) return 1.0f;
    const zyp_age_tables tables = {ember_sizes, ember_alphas, EMBER_LIFE, true};
    const f32 speed = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(EMBER_LIFE); },
        [&](s32 i) {
            zyp_age_step(w, i, tables, speed); // first: the age just tested is still at hand
            w.advance(i, speed);
        });
    u32 white = 0;
    pfx_native_set_rgba(&white, 255.0f, 255.0f, 255.0f, 255.0f);
    // Births follow the walk, so a new ember is neither aged nor moved until the next tick.
    for (const portal_lamp& lamp : portal_lamp_data) {
        // Room is checked again for each lamp because every ember added takes a slot.
        if (!zyp_chance(10.0f) || w.free() <= 0) continue;
        const s32 i = w.add();
        w.set_at(i, lamp.x, lamp.y, lamp.z);
        f32* v = w.velocity(i);
        v[0] = 0.0f;
        v[1] = 0.0f;
        // Embers drift towards negative z at 0.01 to 0.06.
        v[2] = -0.01f - frand(0.05f);
        w.age_of(i) = 0.0f;
        // Size 1.5 and full white match the tables' entry for age 0, so nothing jumps when the
        // lookup takes over.
        w.set_size(i, 1.5f);
        w.set_colour(i, white);
    }
    return 1.0f;
}
