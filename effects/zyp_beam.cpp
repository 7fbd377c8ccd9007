/*
 * Draws an energy beam as ten copies of one model sliding away from a bone, and a ring of
 * particles that spreads and fades over the floor. Starting a beam resets the shared distance and
 * scale arrays; its process then advances them, rebuilds the copies' matrices and aims the model
 * on each run. Since those arrays belong to no single beam, a second start rewinds the copies of
 * one already running. The beam process goes on until it is destroyed by id, whereas the ring ends
 * itself once its births are over and its last particle has died.
 */
#include "effects/zyp_beam.h"

#include "assets/section.h"
#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/qx_pebble.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwMatrix.h"
#include "rig/bone_hierarchy.h"

#include <cmath>

f32 beam_distance[BEAM_COPIES] = {};
RwV3d beam_scale[BEAM_COPIES] = {};
u32 soul_ring_alphas[SOUL_RING_LIFE + 1] = {};

namespace {

constexpr s32 kBeamPriority = 27;
constexpr u32 kSoulRingId = 0x8039;

qxobj* obj_of(const qxitem& i) {
    qxhdr* h = qxitem_get(&i);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// Copy i's matrix: scaled, then moved along the beam's axis.
void place_copy(pebble* p, s32 i, f32 along) {
    // Lets callers loop over BEAM_COPIES without checking whether a pebble exists or how many
    // copies it holds.
    if (!p || i >= p->count) return;
    RwMatrix* m = &p->matrices[i];
    RwMatrixSetIdentity(m);
    RwMatrixScale(m, &beam_scale[i], rwCOMBINEPOSTCONCAT);
    const RwV3d t = {0.0f, 0.0f, along};
    RwMatrixTranslate(m, &t, rwCOMBINEPOSTCONCAT);
}

void scale_copy(s32 i, f32 k) {
    // Size grows with distance: 0.5k at the bone, 1.5k at distance 1.5 and 2.5k at the full length
    // of 3.
    const f32 s = k * (0.5f + 2.0f * beam_distance[i] / BEAM_LENGTH);
    beam_scale[i] = {s, s, s};
}

} // namespace

void start_pfx_energy_beam(qxobj* o, s32 b, qxobj* t, s32 tb, u32 oid, u32 pid, u32 art,
                           const RwV3d* q, f32 k) {
    if (!o) return;
    qxobj* beam = load_model_from_slot_transl(art, oid, zyp_shared_slot(o));
    if (!beam) return;
    const RwV3d offset = q ? *q : RwV3d{0, 0, 0};
    get_bone_offset_world_pos(o, b, &offset, &beam->pos);
    // p_energy_beam writes the position and pitch without raising a dirty flag, so both are marked
    // as changing all the time.
    beam->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS;
    beam->ang = o->ang;
    // The half turn points the model's -z the way the source's +z faces, and -z is the direction
    // in which the copies slide.
    beam->ang.y += kGxPi;
    insert_fgnd_qxobj(beam);
    obj_create_sobjs(beam);
    qxsobj* s = obj_first_sobj(beam);
    pebble* p = nullptr;
    if (s) {
        s->render_flags |= QXSOBJ_NEVER_CULLED;
        s->motion_flags &= static_cast<u8>(~QXSOBJ_BACKFACE_CULL);
        s->sort_bias = -1000.0f;
        p = create_pebble_userdata(s, BEAM_COPIES, 0);
    }
    for (s32 i = 0; i < BEAM_COPIES; ++i) {
        // Ten copies 0.3 apart, from 0 to 2.7, share the length of 3 evenly, so one wraps about
        // every 6 ticks at a flow of 0.05.
        beam_distance[i] = 0.3f * static_cast<f32>(i);
        scale_copy(i, k);
        // At first the copies sit almost together, at most 0.027 apart; the first run of the
        // process spreads them to their real distances.
        place_copy(p, i, 0.01f * beam_distance[i]);
    }
    qxhdr* data = nullptr;
    create_qxproc_generic_nostack(pid, kBeamPriority, p_energy_beam, sizeof(energy_beam_pdata), &data);
    auto* d = reinterpret_cast<energy_beam_pdata*>(data);
    if (!d) return;
    // Without a pebble the process still runs and moves the beam object, as place_copy skips a
    // null one.
    qxitem_set(&d->pebble_item, p ? &p->header : nullptr);
    qxitem_set(&d->beam, &beam->header);
    qxitem_set(&d->source, &o->header);
    qxitem_set(&d->target, t ? &t->header : nullptr);
    d->offset = offset;
    d->source_bone = b;
    d->target_bone = tb;
    d->scale = k;
}

f32 p_energy_beam() {
    auto* d = reinterpret_cast<energy_beam_pdata*>(apdata);
    if (!d) return -1.0f;
    qxobj* beam = obj_of(d->beam);
    qxobj* o = obj_of(d->source);
    qxobj* t = obj_of(d->target);
    // If the beam or its source is gone, only the aiming is skipped. The copies keep flowing, and
    // the process does not end itself.
    if (beam && o) {
        get_bone_offset_world_pos(o, d->source_bone, &d->offset, &beam->pos);
        if (t) {
            RwV3d dir;
            if (d->target_bone < 0) {
                // With no target bone the direction is level, so the beam gets no pitch from the
                // difference in height.
                dir = {t->pos.x - beam->pos.x, 0.0f, t->pos.z - beam->pos.z};
            } else {
                RwV3d at;
                get_bone_world_pos(t, d->target_bone, &at);
                v3_sub_v3(&dir, &at, &beam->pos);
            }
            normalize_v3(&dir);
            RwV3d ang;
            v3_to_xy_ang(&ang, &dir);
            // Only the pitch follows the target. The yaw stays as it was copied from the source at
            // the start.
            beam->ang.x = ang.x;
        }
    }
    qxhdr* ph = qxitem_get(&d->pebble_item);
    pebble* p = ph && ph->vtbl == &vtbl_pebble ? reinterpret_cast<pebble*>(ph) : nullptr;
    for (s32 i = 0; i < BEAM_COPIES; ++i) {
        beam_distance[i] += BEAM_FLOW * game_speed;
        // Wrapping to zero drops the overshoot and gives the size that scale_copy would compute
        // for distance 0.
        if (beam_distance[i] > BEAM_LENGTH) {
            beam_distance[i] = 0.0f;
            const f32 s = 0.5f * d->scale;
            beam_scale[i] = {s, s, s};
        } else {
            scale_copy(i, d->scale);
        }
        place_copy(p, i, -beam_distance[i]);
    }
    return 1.0f;
}

void destroy_energy_beam(u32 oid, u32 pid) {
    destroy_qxprocs_pid(pid);
    destroy_qxobjs_oid(oid);
}

void start_pfx_yrvan_kazdel_beam(qxobj* source, qxobj* target) {
    const RwV3d zero = {0.0f, 0.0f, 0.0f};
    start_pfx_energy_beam(source, 16, target, 0, YRVAN_KAZDEL_BEAM_ID, YRVAN_KAZDEL_BEAM_ID,
                          0x808c0002, &zero, 1.0f);
}

void destroy_yrvan_kazdel_energy_beam() {
    destroy_energy_beam(YRVAN_KAZDEL_BEAM_ID, YRVAN_KAZDEL_BEAM_ID);
}

// ---- the soul ring ----

void qxpfx_spawnupdate_soul_ring(pfx_instance*) {
    // Alpha runs from 255 at age 0 through about 130 at age 30 to about 4 at age 60.
    for (s32 a = 0; a <= SOUL_RING_LIFE; ++a)
        pfx_native_set_rgba(&soul_ring_alphas[a], 150.0f, 255.0f, 150.0f,
                            255.0f * (1.0f - static_cast<f32>(a) / 61.0f));
}

pfx* start_pfx_soul_ring(qxobj* o, const RwV3d* at) {
    build_sine_table();
    pfx* e = nullptr;
    if (!create_pfx(kSoulRingId, kSoulRingId, pfx_soul_ring_run, &e, &truv_pfx_table[TRUV_SOUL_RING]) ||
        !e)
        return e;
    e->sort_bias = -1000.0f;
    qxobj* em = zyp_emitter_or_end(e);
    if (!em) return nullptr;
    if (at) {
        em->pos = *at;
        em->motion_flags |= QXOBJ_POS_DIRTY;
        update_qxobj(em);
    }
    // Defaults for speed and birth time. They sit in the effect's user words, so the caller can
    // change them through the returned effect.
    e->user[SOUL_RING_SPEED].f = 0.25f;
    set_pfx_texture(&e->instance, zyp_shared_slot(o), truv_pfx_table[TRUV_SOUL_RING].texture_art);
    e->user[SOUL_RING_TIME].f = 10.0f;
    return e;
}

f32 pfx_soul_ring_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return -1.0f;
    const f32 gs = game_speed;
    // Raising the drag to game_speed makes the slowdown independent of the step: two half steps
    // slow a particle as much as one whole step. At speed 1, a particle launched at 0.25 ends
    // about 4.8 units from the centre.
    const f32 d = std::pow(0.95f, gs);
    zyp_hand_walk(
        w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) > f32(SOUL_RING_LIFE); },
        [&](s32 i) {
            f32* v = w.velocity(i);
            v[0] *= d;
            v[2] *= d;
            w.advance(i, gs);
            w.set_colour(i, soul_ring_alphas[zyp_table_index(w.age_of(i), SOUL_RING_LIFE)]);
            w.age_of(i) += gs;
        });
    // Ten ticks at speed 1 give ten runs with births. The next run zeroes the birth rate for good,
    // so raising the time after that brings no new births.
    f32& left = e->user[SOUL_RING_TIME].f;
    if (left > 0.0f)
        left -= gs;
    else
        e->instance.spawn.birth_rate = 0;
    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_engine_births(w);
        const RwV3d E = apfx_emitter_obj ? apfx_emitter_obj->pos : RwV3d{0, 0, 0};
        const f32 speed = e->user[SOUL_RING_SPEED].f;
        u32 c = 0;
        pfx_native_set_rgba(&c, 150.0f, 255.0f, 150.0f, 255.0f);
        for (s32 b = 0; b < n; ++b) {
            const s32 i = w.add();
            const f32 k = static_cast<f32>(randu0(SOUL_SINE_STEPS));
            f32* v = w.velocity(i);
            v[0] = speed * cosine_at(k);
            v[1] = 0.0f;
            v[2] = speed * sine_at(k);
            // Each particle starts one tick's travel out from the emitter. The height is fixed at
            // 0.375, whatever the emitter's own y.
            w.set_at(i, E.x + v[0], 0.375f, E.z + v[2]);
            w.age_of(i) = 0.0f;
            w.set_colour(i, c);
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}
