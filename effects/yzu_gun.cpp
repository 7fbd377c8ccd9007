// Fighter 1's gun (tracers, a muzzle flash and shells that bounce and lie as splats), his
// ground-punch ring, and the builders of the blast trail, fighter 14's glow and fighter 9's kiss
// and vomit.
#include "effects/yzu_moves.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/yzu_walk.h"
#include "fight/forces.h"
#include "fight/moves_native.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "kernel/utils.h"
#include "pfx/texture_anim.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "rig/plyr_create.h"
#include "rig/weapon.h"

#include <cmath>

// The two differ in the sign of y alone; muzzle_of takes the second for a mirrored fighter.
const RwV3d hx_gun_offset_fwd = {-1.0f, 0.2f, 0.2f};
const RwV3d hx_gun_offset_rev = {-1.0f, -0.2f, 0.2f};

namespace {

constexpr f32 kPi = 3.14159265f;

qxobj* live_obj(qxhdr* h) {
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

bool mirrored(const qxobj* o) {
    return o && (o->state_flags & QXOBJ_MIRRORED);
}

// The row's texture from the running fighter's shared art.
void own_texture(pfx* e, u32 art) {
    set_pfx_texture(&e->instance,
                    plyr_pdata ? get_shared_art_section_for_plyr_pdata(plyr_pdata) : ANY_SECTION_SLOT,
                    art);
}

// The raw effect of a gun row with its colour, size, births and texture; 0 when it cannot be made.
pfx* make_gun_effect(const pfx_template& row, u32 pid, f32 (*routine)()) {
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row.capacity, row.render_mask, row.prop_mask, nullptr, pid,
                                 routine, &e) ||
        !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    own_texture(e, row.texture_art);
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    pfx_native_set_rgba(&inst->rgba, row.red, row.green, row.blue, row.alpha);
    inst->global_size = row.global_size;
    inst->spawn.birth_rate = row.birth_rate;
    e->sort_bias = -2000.0f;
    e->ticks_lived = 0.0f;
    return e;
}

// Has to come after the builder, since it puts the gun in the slot where the tracers' builder
// looks for the fighter. The oid is remembered because the walks take a change of it as the end of
// firing.
void keep_gun(pfx* e, qxobj* gun, s32 delay) {
    pfx_user_item_set(e, YZU_OBJ, &gun->header);
    e->user[YZU_GUN_OID].u = gun->oid;
    e->user[YZU_GUN_DELAY].i = delay;
}

// The muzzle of the gun in the world, from its bone 0, on the side the fighter faces.
RwV3d muzzle_of(qxobj* gun, const pfx* e) {
    // Meant for the tracers and the flash: in a shell effect the same slot holds the fall's
    // acceleration.
    RwV3d m;
    get_bone_offset_world_pos(gun, 0, e->user[YZU_GUN_MIRROR].f > 0.0f ? &hx_gun_offset_rev
                                                                        : &hx_gun_offset_fwd,
                              &m);
    return m;
}

// Newborns allowed this tick: one more than the whole ticks lived per birth.
s32 births_so_far(const pfx* e) {
    // With a birth rate of 4 this gives 0 up to tick 4, 1 from tick 5 and 2 from tick 8. A rate of
    // 0 gives 0, which still lets one particle fly.
    const s32 t = static_cast<s32>(e->time_lived);
    const s32 b = e->instance.spawn.birth_rate;
    return b > 0 && t > b ? t / b : 0;
}

// The counts of a tracer or shell walk. A spent particle is fired from the point when the gun
// fires, none was fired yet this tick and fewer than n + 1 are live so far; else it is parked.
struct shot_counts {
    s32 n, live = 0, dead = 0;
    bool born = false;
    explicit shot_counts(s32 allowed) : n(allowed) {}
    // The live count covers the particles met so far in this walk, so the order of the slots
    // matters. The age is the caller's: tracers start at their life and count down, shells start
    // at 1 and count bounces.
    void spent(const yzu_particles& w, s32 i, bool firing, const RwV3d& at, f32 age) {
        if (firing && !born && live < n + 1) {
            *w.at(i) = at;
            w.age_of(i) = age;
            born = true;
            ++live;
        } else {
            w.park(i);
            ++dead;
        }
    }
};

struct gun_walk {
    yzu_particles w;
    u8* vel;
    s32 vs;
    explicit gun_walk(pfx_instance* inst)
        : w(inst), vel(pfx_get_field(inst, -2, PFXPP_VELOCITY)),
          vs(pfx_get_struct_size(inst, PFXPP_VELOCITY)) {}
    RwV3d& v(s32 i) const { return *reinterpret_cast<RwV3d*>(pfx_f32_at(vel, vs, i)); }
    bool usable() const { return w.usable() && vel; }
};

} // namespace

// The numbers are rows of pfx_yzu_table. p_qxpfx_attack_muzzle_flash and p_qxpfx_attack_gun_shell
// read rows 28 and 29 directly, so these must change together.
void start_qxpfx_attack_hexmor_gun(qxobj* gun, s32 delay) {
    start_qxpfx_attack_tracers_n_flash(27, gun, delay);
    start_qxpfx_attack_tracers_n_flash(28, gun, delay);
    start_qxpfx_attack_gun_shells(29, gun, delay);
}

// One starter for two effects, told apart by the row's sheet. Order counts: the fighter goes into
// the object slot for the builder, then keep_gun replaces him with the gun.
void start_qxpfx_attack_tracers_n_flash(s32 kind, qxobj* gun, s32 delay) {
    const pfx_template* row = yzu_row(kind);
    // Without a gun, or without the tracers' velocities, nothing is made.
    if (!row || !gun || !plyr_obj) return;
    const bool flash = row->fb_sheet != 0;
    if (!flash && !attack_gun_tracer_vel_cube) return;
    pfx* e = make_gun_effect(*row, flash ? PID_YZU_FLASH : PID_YZU_TRACERS,
                             flash ? p_qxpfx_attack_muzzle_flash_pre : p_qxpfx_attack_tracers_pre);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    if (flash) {
        pfx_texture_animate(inst, row->fb_sheet, row->fb_cell_w, row->fb_cell_h, row->fb_frames,
                            1.0f);
        inst->flipbook.loop = row->fb_loop;
    }
    // The sprite is mirrored with the facing.
    if (which_way_is_towards() > 0.0f) inst->global_size = -inst->global_size;
    e->user[YZU_GUN_MIRROR].f = mirrored(plyr_obj) ? 1.0f : 0.0f;
    e->user[YZU_LIFE].i = flash ? static_cast<s32>(static_cast<f32>(row->fb_frames) * row->fb_ticks - 1.0f)
                                : row->lifetime;
    // The builder turns the tracers by the fighter's yaw.
    pfx_user_item_set(e, YZU_OBJ, &plyr_obj->header);
    if (row->builder) row->builder(inst);
    keep_gun(e, gun, delay);
    if (flash) {
        // At the end of the run, so the first walk starts over at cell 0 with its counter at 1.
        yzu_fill_ages(e, static_cast<f32>(row->fb_frames));
        // From here the slot holds the ticks per cell, which is how the flash's walk reads it.
        e->user[YZU_LIFE].i = static_cast<s32>(row->fb_ticks);
    } else {
        // Below 0 is spent: nothing flies until the walk fires it.
        yzu_fill_ages(e, -1.0f);
    }
}

// The waits: the main routine first runs delay ticks after the start.
f32 p_qxpfx_attack_tracers_pre() {
    // jump_sleep hands the process over to the main routine and does not come back; keep_gun must
    // have stored the delay.
    jump_sleep(p_qxpfx_attack_tracers, static_cast<f32>(apfx->user[YZU_GUN_DELAY].i));
    return -1.0f; // not reached
}
f32 p_qxpfx_attack_muzzle_flash_pre() {
    jump_sleep(p_qxpfx_attack_muzzle_flash, static_cast<f32>(apfx->user[YZU_GUN_DELAY].i));
    return -1.0f;
}
f32 p_qxpfx_attack_gun_shell_pre() {
    jump_sleep(p_qxpfx_attack_gun_shell, static_cast<f32>(apfx->user[YZU_GUN_DELAY].i));
    return -1.0f;
}

// Ages run down here: a tracer with a life of 10 is born at 10 and at speed 1 moves on 11 ticks,
// the last at 0. When the gun's oid changes no more are fired, but those in the air fly on, and
// the effect ends when none is left. Losing the gun object ends it at once.
f32 p_qxpfx_attack_tracers() {
    pfx* e = apfx;
    qxobj* gun = live_obj(pfx_user_item_get(e, YZU_OBJ));
    pfx_instance* inst = &e->instance;
    const gun_walk g(inst);
    if (!gun || !g.usable()) return -1.0f;
    const bool firing = gun->oid == e->user[YZU_GUN_OID].u;
    if (firing) {
        RwV3d m = muzzle_of(gun, e);
        m.y += inst->global_size < 0.0f ? 0.1f : -0.1f;
        yzu_set_user_point(e, m);
    }
    const RwV3d muzzle = yzu_user_point(e);
    const s32 life = e->user[YZU_LIFE].i;
    const f32 speed = game_speed;
    shot_counts c(births_so_far(e));
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = g.w.age_of(i);
        if (a < 0.0f) {
            c.spent(g.w, i, firing, muzzle, static_cast<f32>(life));
            continue;
        }
        const RwV3d& p = *g.w.at0(i);
        const RwV3d& v = g.v(i);
        *g.w.at(i) = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
        a -= speed;
        ++c.live;
    }
    inst->live_count = c.live + c.dead;
    return c.dead >= inst->capacity ? -1.0f : 1.0f;
}

// Unlike the tracers the flash ends as soon as the gun's oid changes. Until then it sits on the
// muzzle and runs its cells over and over.
f32 p_qxpfx_attack_muzzle_flash() {
    pfx* e = apfx;
    qxobj* gun = live_obj(pfx_user_item_get(e, YZU_OBJ));
    if (!gun || gun->oid != e->user[YZU_GUN_OID].u) return -1.0f;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    u8* ticks = pfx_get_field(inst, -2, PFXPP_INT7);
    if (!w.usable() || !ticks) return -1.0f;
    const RwV3d m = muzzle_of(gun, e);
    yzu_set_user_point(e, m);
    const f32 cells = static_cast<f32>(pfx_yzu_table[28].fb_frames);
    const s32 ts = pfx_get_struct_size(inst, PFXPP_INT7);
    for (s32 i = 0; i < inst->capacity; ++i) {
        *w.at(i) = m;
        s32& c = *reinterpret_cast<s32*>(ticks + static_cast<std::ptrdiff_t>(i) * ts);
        f32& a = w.age_of(i);
        if (a < cells) {
            if (c >= e->user[YZU_LIFE].i) {
                c = 1;
                a += game_speed;
            } else {
                ++c;
            }
        } else {
            a = 0.0f;
            c = 1;
        }
    }
    inst->live_count = inst->capacity;
    return 1.0f;
}

void start_qxpfx_attack_gun_shells(s32 kind, qxobj* gun, s32 delay) {
    const pfx_template* row = yzu_row(kind);
    if (!row || !gun || !plyr_obj) return;
    pfx* e = make_gun_effect(*row, PID_YZU_SHELLS, p_qxpfx_attack_gun_shell_pre);
    if (!e) return;
    pfx_instance* inst = &e->instance;
    e->user[YZU_LIFE].i = row->lifetime;
    // The shells have no use for a mirrored muzzle, so the slot carries their fall for
    // p_qxpfx_attack_gun_shell.
    e->user[YZU_GUN_MIRROR].f = row->accel_y;
    e->user[YZU_GUN_FIRING].i = 1;
    if (row->builder) row->builder(inst);
    keep_gun(e, gun, delay);
    yzu_fill_ages(e, -1.0f);
    // Thrown out to the fighter's side, behind the hand.
    const gun_walk g(inst);
    const f32 y = plyr_obj->ang.y;
    for (s32 i = 0; g.vel && i < inst->capacity; ++i) {
        // Within a quarter radian of pi minus the yaw: at yaw 0 a shell leaves along negative x at
        // about 0.04 to 0.06 a tick, with z at most about 0.011 either way. It starts level and
        // only gravity pulls it down.
        const f32 t = sfrand_ab(kPi - y - 0.25f, kPi - y + 0.25f);
        g.v(i) = {sfrand_ab(0.04f, 0.06f) * std::cos(t), 0.0f, sfrand_ab(0.025f, 0.045f) * std::sin(t)};
    }
    // Kept because the routine runs later in its own process, where plyr_pdata need not be this
    // fighter's.
    e->user[YZU_GUN_RECORD].p = plyr_pdata;
    // The fighter's main process tells the routine, by the code it runs, when the firing move is
    // over.
    qxproc* main = plyr_obj == p1_obj ? p1_proc : p2_proc;
    pfx_user_item_set(e, YZU_GUN_PROC, main ? &main->header : nullptr);
}

f32 p_qxpfx_attack_gun_shell() {
    pfx* e = apfx;
    qxobj* gun = live_obj(pfx_user_item_get(e, YZU_OBJ));
    pfx_instance* inst = &e->instance;
    const gun_walk g(inst);
    if (!gun || !g.usable()) return -1.0f;
    auto* record = static_cast<qxpdata_plyr*>(e->user[YZU_GUN_RECORD].p);
    // The move is over: the gun goes back in its holster.
    auto* main = reinterpret_cast<qxproc*>(pfx_user_item_get(e, YZU_GUN_PROC));
    // Changing the oid also stops the tracers and the flash, which compare it with the one they
    // stored. The test is made on each tick, so it repeats while shells are still falling.
    if (!main || main->code != hexmor_fire_gun) {
        gun->oid = OID_GUN_HOLSTERED;
        if (record) plyr_aux_weapon_grab(record, gun);
    }
    // Firing is a latch: once it fails the slot is cleared, and no shell is thrown again even if
    // the oid comes back.
    const bool firing = gun->oid == e->user[YZU_GUN_OID].u && e->user[YZU_GUN_FIRING].i;
    if (firing)
        yzu_set_user_point(e, gun->pos);
    else
        e->user[YZU_GUN_FIRING].i = 0;
    const RwV3d from = yzu_user_point(e);
    shot_counts c(births_so_far(e));
    const pfx_template& row = pfx_yzu_table[29];
    const u8 colour[4] = {static_cast<u8>(row.red), static_cast<u8>(row.green),
                          static_cast<u8>(row.blue), static_cast<u8>(row.alpha)};
    const f32 gravity = e->user[YZU_GUN_MIRROR].f;
    const f32 speed = game_speed;
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = g.w.age_of(i);
        RwV3d& v = g.v(i);
        if (a < 0.0f) {
            c.spent(g.w, i, firing, from, 1.0f);
            continue;
        }
        const RwV3d p = *g.w.at0(i);
        // The upward test lets a shell that has just bounced leave the floor again although it
        // still lies at or below 0.001.
        if (p.y > 0.001f || v.y > 0.0f) {
            v.y += gravity * speed;
            *g.w.at(i) = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
            ++c.live;
            continue;
        }
        // On the floor: each bounce keeps less of the fall.
        a += speed;
        // The age goes up by the speed at each contact, not with time. From 1 at speed 1 the
        // factors are 0.49, then 0.343, then 0.24: a fall of 0.05 comes back as 0.0245. Below
        // 0.001 the shell lies still and becomes a splat.
        v.y *= std::pow(0.7f, a);
        if (v.y < 0.0f) v.y = -v.y;
        if (v.y >= 0.001f) {
            *g.w.at(i) = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
            ++c.live;
            continue;
        }
        // This also frees the slot for another shell while the gun still fires.
        a = -1.0f;
        const RwV3d at = {p.x, 0.001f, p.z};
        spawn_bld_splat(row.texture_art, record, &at, colour, 255, 0.1f, 0.1f, 1.0f);
        g.w.park(i);
        ++c.dead;
    }
    inst->live_count = c.live + c.dead;
    return c.dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- the ground punch's ring ----

qxproc* start_hexmorblast(qxobj* fighter, const RwV3d* scale, s32 follow_up, f32 size) {
    // A ring grows to 4, or to 6 with a follow-up, and fades from 2.5 on. The alpha step divides
    // 255 by the whole steps in that stretch: 1.5 / 0.2 gives 7 and so 36, 3.5 / 0.2 gives 17 and
    // so 15.
    if (!fighter) return nullptr;
    qxhdr* h = nullptr;
    qxproc* p = create_qxproc_generic_nostack(PID_HEXMORBLAST, PRIORITY_HEXMORBLAST, p_hexmorblast,
                                              sizeof(hexmorblast_data), &h);
    if (!p || !h) return nullptr;
    zero_pdata_payload(sizeof(hexmorblast_data), h);
    qxobj* ring = load_model_for_plyr(HEXMORBLAST_ART, OID_HEXMORBLAST, get_player_number(fighter));
    if (!ring) {
        qxhdr_destroy(&p->header);
        return nullptr;
    }
    auto* d = reinterpret_cast<hexmorblast_data*>(h);
    qxitem_set(&d->fighter, &fighter->header);
    qxitem_set(&d->model, &ring->header);
    d->greatest = follow_up ? 6.0f : 4.0f;
    d->fade_start = 2.5f;
    d->step = 0.2f;
    d->alpha_step = 255 / static_cast<s32>((d->greatest - d->fade_start) / d->step);
    d->fades = 0;
    d->follow_up = follow_up;
    // s counts steps, so the first radius is size plus one step: size 1 gives s = 6 and a radius
    // of 1.2.
    d->s = 1.0f + size / d->step;
    RwV3d at;
    get_bone_world_pos(fighter, 26, &at);
    at.y = 0.0001f;
    ring->pos = at;
    ring->motion_flags |= QXOBJ_SCALE;
    // The height is set only here; p_hexmorblast changes x and z.
    ring->scale = {scale->x * size, scale->y * size, scale->z * size};
    insert_fgnd_qxobj(ring);
    update_qxobj(ring);
    return p;
}

f32 p_hexmorblast() {
    auto* d = reinterpret_cast<hexmorblast_data*>(apdata);
    qxobj* ring = live_obj(qxitem_get(&d->model));
    const f32 r = d->s * d->step;
    if (r > d->greatest || !ring) {
        if (ring) qxhdr_destroy(&ring->header);
        return -1.0f;
    }
    if (r >= d->fade_start) {
        if (d->follow_up) {
            // Cleared before the second ring starts, so it is started once; that ring gets 0
            // itself and the chain ends there.
            d->follow_up = 0;
            const RwV3d one = {1.0f, 1.0f, 1.0f};
            if (qxobj* f = live_obj(qxitem_get(&d->fighter))) start_hexmorblast(f, &one, 0, 1.0f);
        }
        const RwRGBA white = {255, 255, 255, static_cast<u8>(255 - d->fades * d->alpha_step)};
        obj_set_color_for_all_materials(ring, &white, 0);
        ++d->fades;
    }
    ring->scale.x = r;
    ring->scale.z = r;
    update_qxobj(ring);
    d->s += game_speed;
    return 1.0f;
}

// ---- builders ----

void qxpfx_spawnupdate_attack_gun_tracer(pfx_instance* inst) {
    pfx* e = yzu_effect_of(inst);
    inst->name = "PFX_YZU_ATTACK_GUN_TRACER";
    qxobj* fighter = live_obj(pfx_user_item_get(e, YZU_OBJ));
    const gun_walk g(inst);
    if (!fighter || !g.vel || !attack_gun_tracer_vel_cube) return;
    for (s32 k = 0; k < inst->capacity && k < 15; ++k) {
        const RwV3d& t = attack_gun_tracer_vel_cube[k];
        RwV3d v;
        rotate_xz(&v, &t, fighter->ang.y);
        v.y = t.y;
        g.v(k) = v;
    }
}
void qxpfx_spawnupdate_attack_gun_muzzle_flash(pfx_instance*) {}
// start_qxpfx_attack_gun_shells throws the shells itself, after this call.
void qxpfx_spawnupdate_attack_gun_shell(pfx_instance*) {}

namespace {

void size_alpha_builder(pfx_instance* inst, const char* name, const pfx_reg_table& alpha,
                        const pfx_reg_table& size) {
    // The tables are shared, not copied, and must outlive the effect. A null colour table makes
    // yzu_3dp_finish refuse a plain trail.
    pfx* e = yzu_effect_of(inst);
    inst->name = name;
    e->user[YZU_COLOURS].p = const_cast<void*>(alpha.data);
    e->user[YZU_VECTORS].p = const_cast<void*>(size.data);
}

// The start offsets and velocities of the kiss and vomit rows (vector properties, which only
// prop_ptr reaches).
struct kiss_fields {
    // Either pointer may be null, and offset and velocity then return null, so the builders test
    // each result.
    u8 *off, *vel;
    s32 os, vs;
    explicit kiss_fields(pfx_instance* inst)
        : off(inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY]), vel(inst->prop_ptr[PFXPP_VEC4 - PFXPP_VELOCITY]),
          os(pfx_get_struct_size(inst, PFXPP_VEC3)), vs(pfx_get_struct_size(inst, PFXPP_VEC4)) {}
    RwV3d* offset(s32 k) const { return off ? reinterpret_cast<RwV3d*>(pfx_f32_at(off, os, k)) : nullptr; }
    RwV3d* velocity(s32 k) const { return vel ? reinterpret_cast<RwV3d*>(pfx_f32_at(vel, vs, k)) : nullptr; }
};

f32 running_yaw() {
    return plyr_obj ? plyr_obj->ang.y : 0.0f;
}

} // namespace

void qxpfx_spawnupdate_attack_hexmorblast_trail(pfx_instance* inst) {
    size_alpha_builder(inst, "PFX_YZU_ATTACK_HEXMORBLAST_TRAIL", table_attack_hexmorblast_trail_alpha,
                       table_attack_hexmorblast_trail_size);
}

void qxpfx_spawnupdate_attack_fz_glow(pfx_instance* inst) {
    size_alpha_builder(inst, "PFX_YZU_ATTACK_FZ_GLOW", table_attack_fz_glow_alpha,
                       table_attack_fz_glow_size);
}

void qxpfx_spawnupdate_attack_kiss_of_death(pfx_instance* inst) {
    size_alpha_builder(inst, "PFX_YZU_ATTACK_KISS_DUST", table_attack_kiss_pinkdust_alpha,
                       table_attack_kiss_pinkdust_size);
    const f32 y = running_yaw();
    const kiss_fields f(inst);
    const RwV3d ahead = {0.0f, 0.0f, 0.1f};
    const RwV3d low = {-0.002f, -0.002f, 0.006f}, extent = {0.004f, 0.004f, 0.01f};
    for (s32 k = 0; k < inst->capacity; ++k) {
        if (RwV3d* o = f.offset(k)) rotate_xz(o, &ahead, y), o->y = 0.0f;
        // Velocities are made one at a time so each can be turned to the yaw. The jitter comes
        // after the turn and so runs along the world's axes, not the facing.
        if (RwV3d* v = f.velocity(k)) {
            RwV3d r;
            generate_cube_table(1, &low, &extent, &r, sizeof(RwV3d));
            rotate_xz(v, &r, y);
            v->x += sfrand(0.001f);
            v->y = r.y + sfrand(0.001f);
            v->z += sfrand(0.003f);
        }
    }
}

void qxpfx_spawnupdate_attack_irbeth_heart(pfx_instance* inst) {
    size_alpha_builder(inst, "PFX_YZU_ATTACK_KISS_HEART", table_attack_kiss_pinkdust_alpha,
                       table_attack_kiss_pinkdust_size);
    const kiss_fields f(inst);
    const RwV3d behind = {0.0f, 0.0f, 0.3f};
    for (s32 k = 0; k < inst->capacity; ++k) {
        if (RwV3d* o = f.offset(k)) {
            // Turned like the kiss and then negated in x and z, which puts the heart 0.3 to the
            // other side, at height 0.1.
            rotate_xz(o, &behind, running_yaw());
            *o = {-o->x, 0.1f, -o->z};
        }
        if (RwV3d* v = f.velocity(k)) v->y = 0.0f;
    }
}

namespace {

void vomit_builder(pfx_instance* inst) {
    pfx* e = yzu_effect_of(inst);
    inst->name = "PFX_YZU_QZ_IRBETH_VOMIT";
    e->user[YZU_TABLE3].p = blood_bleed_spurt_cube;
    const kiss_fields f(inst);
    u8* ticks = pfx_get_field(inst, -2, PFXPP_INT7);
    const s32 ts = pfx_get_struct_size(inst, PFXPP_INT7);
    for (s32 k = 0; k < inst->capacity; ++k) {
        // Not turned by the yaw as the kiss is: in frame placement place_newborn turns it with the
        // object.
        if (RwV3d* o = f.offset(k)) *o = {0.0f, 0.0f, 0.1f};
        // 0 rather than -1, which p_qxpfx_3dp_trails_anim would take for a dead particle.
        if (ticks) *reinterpret_cast<s32*>(ticks + static_cast<std::ptrdiff_t>(k) * ts) = 0;
    }
}

} // namespace

void qxpfx_spawnupdate_qz_irbeth_vomit(pfx_instance* inst) {
    vomit_builder(inst);
    pfx* e = yzu_effect_of(inst);
    e->user[8].f = 1.0f; // its splat row's texture is a plain art id
    // Holds because yzu_3dp_finish runs the builder after the starter has stored the row's own
    // splat row.
    e->user[YZU_SPLAT].i = 40;
}

void qxpfx_spawnupdate_qz_irbeth_vomit_chunks(pfx_instance* inst) {
    vomit_builder(inst);
}
