// The eye lasers, drawn as a straight row of equal particles from the emitter toward the
// target, and the smoke and searing that stand on fighter 7's loser.
#include "effects/yzu_moves.h"

#include "assets/section.h"
#include "effects/yzu_ice.h"
#include "finishing/projectile3d.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/texture_anim.h"
#include "rig/plyr.h"

#include <cmath>

namespace {

// The vtbl pointer tells what kind of thing a header belongs to, so it is compared before the
// cast; a null header or any other kind gives null.
qxobj* live_obj(qxhdr* h) {
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// A hand-driven laser of the row with the running fighter's texture; 0 when it cannot be made.
pfx* make_laser(const pfx_template& row, qxobj* emitter) {
    // Both laser starters go through here. The effect is raw, with p_qxpfx_attack_laser_beam as
    // its process, and PID_YZU_LASER is what laser_beam_of later recognises it by.
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr,
                                 PID_YZU_LASER, p_qxpfx_attack_laser_beam, &e) ||
        !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, plyr_pdata ? get_shared_art_section_for_plyr_pdata(plyr_pdata)
                                     : ANY_SECTION_SLOT,
                    row.texture_art);
    // One colour and one size serve the whole beam, so the process has only positions to write.
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    pfx_native_set_rgba(&inst->rgba, row.red, row.green, row.blue, row.alpha);
    inst->global_size = row.global_size;
    inst->spawn.birth_rate = row.birth_rate;
    // The beam's own life in ticks, checked by the process against time_lived; zero or less sets
    // no limit.
    e->user[YZU_LASER_LIFE].i = row.lifetime;
    e->ticks_lived = 0.0f;
    e->sort_bias = -2000.0f;
    pfx_bind_emitter_to_obj(e, emitter, 0);
    if (row.builder) row.builder(inst);
    return e;
}

// The smoke and searing rows: start offsets from the box turned by the object's yaw, velocities
// from the spheres; nothing when the object or fighter 7's tables are gone.
struct looser_jitter {
    // signed_offsets picks sfrand over frand for all three offset axes, signed_y does so for the y
    // velocity alone. A zero vel_x or vel_z leaves the sphere's value as it is.
    f32 off_xz, off_y; // sfrand or frand spread of the offsets
    bool signed_offsets;
    f32 vel_x, vel_y, vel_z;
    bool signed_y;
};

// Fills every slot up to the capacity in advance, not just the live ones. Name and size are set
// even when a table is missing; the slots are then left untouched.
void looser_builder(pfx_instance* inst, const char* name, const RwV3d* cube,
                    const RwV3d* sphere, f32 size, const looser_jitter& j) {
    pfx* e = yzu_effect_of(inst);
    qxobj* o = yzu_obj(e);
    if (!o) return;
    inst->name = name;
    inst->global_size = size;
    if (!cube || !sphere) return;
    // The vector properties have no field lookup of their own.
    u8* offs = inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY];
    u8* vels = inst->prop_ptr[PFXPP_VEC4 - PFXPP_VELOCITY];
    u8* ticks = pfx_get_field(inst, -2, PFXPP_INT7);
    const s32 os = pfx_get_struct_size(inst, PFXPP_VEC3);
    const s32 vs = pfx_get_struct_size(inst, PFXPP_VEC4);
    const s32 ts = pfx_get_struct_size(inst, PFXPP_INT7);
    for (s32 k = 0; k < inst->capacity; ++k) {
        // The tables are read as 16 entries and reused beyond that: slot 17 takes entry 1 again,
        // with fresh random jitter.
        const s32 idx = k % 16;
        if (offs) {
            RwV3d p;
            // Only the offset follows the object's yaw, and its height is put back from the table;
            // the velocities below are used unturned.
            rotate_xz(&p, &cube[idx], o->ang.y);
            p.y = cube[idx].y;
            f32* out = pfx_f32_at(offs, os, k);
            out[0] = p.x + (j.signed_offsets ? sfrand(j.off_xz) : frand(j.off_xz));
            out[1] = p.y + (j.signed_offsets ? sfrand(j.off_y) : frand(j.off_y));
            out[2] = p.z + (j.signed_offsets ? sfrand(j.off_xz) : frand(j.off_xz));
        }
        if (vels) {
            f32* v = pfx_f32_at(vels, vs, k);
            v[0] = sphere[idx].x + (j.vel_x ? sfrand(j.vel_x) : 0.0f);
            v[1] = sphere[idx].y + (j.signed_y ? sfrand(j.vel_y) : frand(j.vel_y));
            v[2] = sphere[idx].z + (j.vel_z ? sfrand(j.vel_z) : 0.0f);
        }
        if (ticks) *reinterpret_cast<s32*>(ticks + static_cast<std::ptrdiff_t>(k) * ts) = 0;
    }
}

} // namespace

pfx* start_qxpfx_laser_beam(s32 kind, qxobj* emitter, qxobj* target, s32 fixed, s32 points,
                            f32 offset) {
    const pfx_template* row = yzu_row(kind);
    if (!row || !emitter) return nullptr;
    pfx* e = make_laser(*row, emitter);
    if (!e) return nullptr;
    // Particles added to the row per tick of the effect's age.
    e->user[YZU_LASER_RATE].i = points;
    e->user[YZU_LASER_HEIGHT].f = offset;
    e->user[YZU_LASER_FIXED].i = fixed;
    if (fixed && plyr_obj) {
        // 5 units ahead of the fighter, along his frame's facing.
        const RwV3d at = {std::sin(plyr_obj->ang.y), 0.0f, std::cos(plyr_obj->ang.y)};
        // At yaw 0 the aim point lies 5 units along +z. It is taken once, so the beam doesn't
        // follow later turns; the process replaces its y with the beam's own height.
        yzu_set_user_point(e, {plyr_obj->pos.x + 5.0f * at.x, plyr_obj->pos.y,
                               plyr_obj->pos.z + 5.0f * at.z});
    }
    // Needed for a fixed beam too, since the process ends as soon as this object is gone.
    pfx_user_item_set(e, YZU_OBJ, target ? &target->header : nullptr);
    return e;
}

pfx* start_vostik_galdreth_laser_beam() {
    if (!plyr_obj) return nullptr;
    qxobj* eye = nullptr;
    for (qxptr* n = first_qxptr(&plyr_obj->attached_list); n && !eye;) {
        // Fetched first, because the link may be destroyed below.
        qxptr* next = next_qxptr(n);
        // A snapshot differing from the object's instance means the link refers to an earlier use
        // of that object.
        if (!n->object || n->object->instance != n->snapshot) {
            destroy_qxptr(n); // its object is gone
        } else if (qxobj* o = live_obj(n->object); o && o->oid == OID_VOSTIK_EYE) {
            eye = o;
        }
        n = next;
    }
    if (!eye) return nullptr;
    pfx* e = make_laser(pfx_yzu_table[34], eye);
    if (!e) return nullptr;
    e->user[YZU_LASER_RATE].i = 3;
    // The beam runs 0.08 below the eye's position.
    e->user[YZU_LASER_HEIGHT].f = -0.08f;
    e->user[YZU_LASER_FIXED].i = 0;
    pfx_user_item_set(e, YZU_OBJ, his_obj ? &his_obj->header : nullptr);
    return e;
}

// Lays the whole row out anew on each run, so the beam follows a moving emitter or target.
// Returning -1 ends it, 1 runs it again next tick.
f32 p_qxpfx_attack_laser_beam() {
    pfx* e = apfx;
    qxobj* target = live_obj(pfx_user_item_get(e, YZU_OBJ));
    qxobj* emitter = live_obj(qxitem_get(&e->emitter_obj));
    if (!target || !emitter) return -1.0f;
    pfx_instance* inst = &e->instance;
    const RwV3d E = emitter->pos;
    // Both ends are given this height, which keeps the row level whatever the target's height.
    const f32 h = E.y + e->user[YZU_LASER_HEIGHT].f;
    const RwV3d P = e->user[YZU_LASER_FIXED].i ? RwV3d{e->user[YZU_POINT].f, h, e->user[YZU_POINT + 2].f}
                                               : RwV3d{target->pos.x, h, target->pos.z};
    // Points from the target back to the emitter, hence the subtraction when particles are placed.
    const RwV3d d = {E.x - P.x, E.y - P.y, E.z - P.z};
    const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    const f32 T = e->time_lived;
    const f32 c = static_cast<f32>(e->user[YZU_LASER_RATE].i) * T;
    const s32 life = e->user[YZU_LASER_LIFE].i;
    if (life > 0 && T > static_cast<f32>(life)) return -1.0f;
    // With both ends in one place the direction stays zero instead of dividing by zero.
    const RwV3d u = len > 0.0f ? RwV3d{d.x / len, d.y / len, d.z / len} : RwV3d{0.0f, 0.0f, 0.0f};
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    const s32 rs = pfx_get_struct_size(inst, PFXRF_POSITION);
    f32 s = 0.0f;
    s32 i = 0;
    while (pos && i < inst->capacity) {
        // Stops short of the target or at the age's share, whichever comes first. At rate 3 and
        // age 2, c is 6, so indices 0 to 6 pass and at most 7 particles show.
        if (s > len - YZU_LASER_SPACING || static_cast<f32>(i) > c) break;
        // Advanced before placing, so the first particle sits one spacing away from the emitter.
        s += YZU_LASER_SPACING;
        f32* q = pfx_f32_at(pos, rs, i);
        q[0] = E.x - u.x * s;
        q[1] = h;
        q[2] = E.z - u.z * s;
        ++i;
    }
    // Particles past the count are not drawn, so a shorter distance shortens the beam at once.
    inst->live_count = i;
    return 1.0f;
}

// The item may hold something other than a laser, so both the effect's vtbl and its process's pid
// must match.
pfx* laser_beam_of(const qxitem* beam) {
    qxhdr* h = qxitem_get(beam);
    if (!h || h->vtbl != &vtbl_pfx) return nullptr;
    pfx* e = reinterpret_cast<pfx*>(h);
    auto* p = reinterpret_cast<qxproc*>(qxitem_get(&e->proc));
    return p && p->pid == PID_YZU_LASER ? e : nullptr;
}

// Ends the beam through its process. The item is cleared even when it held no laser.
void destroy_laser_beam(qxitem* beam) {
    if (pfx* e = laser_beam_of(beam))
        if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
    qxitem_clear(beam);
}

// ---- the burning loser ----

qxobj* start_galdreth_vostik_burn_looser() {
    RwV3d zero = {0.0f, 0.0f, 0.0f};
    qxpdata_3d_projectile* d = nullptr;
    qxobj* o = create_3d_projectile(0, -1, &zero, &zero, p_qxpfx_vostik_burn_looser_tracker, &d,
                                    0.0f);
    if (!o) return nullptr;
    // Set before the trails start, as looser_builder turns their offsets by this yaw.
    if (his_obj) o->ang.y = his_obj->ang.y;
    // A trail whose tables could not be made at set-up is left out.
    if (table_galdreth_vostik_burn_looser_alpha.data && galdreth_vostik_burn_looser_pos_cube &&
        galdreth_vostik_burn_looser_vel_sphere)
        start_qxpfx_3dp_efx(o, 33, -1, nullptr);
    // The searing has no colour table to check, unlike the smoke above.
    if (galdreth_vostik_sear_looser_pos_cube && galdreth_vostik_sear_looser_vel_sphere)
        start_qxpfx_3dp_efx(o, 35, -1, nullptr);
    return o;
}

// Keeps the carrier on the victim's position and angles, so the trails go along; ends when either
// is gone.
f32 p_qxpfx_vostik_burn_looser_tracker() {
    auto* d = reinterpret_cast<qxpdata_3d_projectile*>(apdata);
    if (!d) return -1.0f;
    qxobj* o = live_obj(qxitem_get(&d->obj));
    qxobj* victim = d->victim.obj;
    if (!o || !victim) return -1.0f;
    o->pos = victim->pos;
    o->ang = victim->ang;
    update_qxobj(o);
    return 1.0f;
}

// Nothing to do per particle: the laser process writes the positions itself.
void qxpfx_spawnupdate_attack_vrego_laser_beam(pfx_instance*) {}
void qxpfx_spawnupdate_galdreth_vostik_laser_beam(pfx_instance*) {}

void qxpfx_spawnupdate_galdreth_vostik_burn_looser(pfx_instance* inst) {
    pfx* e = yzu_effect_of(inst);
    if (!yzu_obj(e)) return;
    // The smoke's alpha table goes into the effect's user words; the searing sets none.
    e->user[YZU_COLOURS].p = const_cast<void*>(table_galdreth_vostik_burn_looser_alpha.data);
    looser_builder(inst, "PFX_YZU_QZ_VOSTIK_BURN_SMOKE", galdreth_vostik_burn_looser_pos_cube,
                   galdreth_vostik_burn_looser_vel_sphere, 0.4f,
                   {0.02f, 0.02f, true, 0.005f, 0.02f, 0.005f, false});
}

// Offsets use frand here, and only the y velocity is jittered, since vel_x and vel_z are zero.
void qxpfx_spawnupdate_galdreth_vostik_sear_looser(pfx_instance* inst) {
    looser_builder(inst, "PFX_YZU_QZ_VOSTIK_LASER_SEAR", galdreth_vostik_sear_looser_pos_cube,
                   galdreth_vostik_sear_looser_vel_sphere, 0.08f,
                   {0.02f, 0.02f, false, 0.0f, 0.02f, 0.0f, false});
}
