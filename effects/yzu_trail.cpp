// The yzu family's shared helpers, the builders of the sweat, blood and gore rows, and the sweat
// and blood trail: drops born dormant at a bone, flying on fixed velocities with gravity by age,
// and landing in splats on the floor.
#include "effects/yzu.h"

#include "assets/section.h"
#include "effects/blood_drops.h"
#include "effects/blood.h"
#include "effects/yzu_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/utils.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "rig/bones.h"
#include "stage/bgnd.h"

// ---- helpers ----

qxobj* yzu_obj(const pfx* e) {
    // The slot can hold a header of some other kind, so the vtable is compared before the cast. A
    // caller gets null both for an empty slot and for a foreign item.
    qxhdr* h = pfx_user_item_get(e, YZU_OBJ);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// Writes one value into the AGE of all capacity particles, stepping by the record stride because
// AGE sits among other properties. Without an AGE field nothing is written and the answer is 0.
s32 yzu_fill_ages(pfx* e, f32 value) {
    pfx_instance* inst = &e->instance;
    u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
    if (!age) return 0;
    return fill_array_float(inst->capacity, age, pfx_get_struct_size(inst, PFXPP_AGE), value);
}

// For a blood kind row, texture_art is a blood type that the record turns into an art id, and an
// id of 0 leaves the texture as it was. For other rows it is the art id itself, with 0 meaning no
// texture to set.
void yzu_set_row_texture(pfx* e, const pfx_template& row, const qxpdata_plyr* record) {
    if (yzu_blood_kind_art(row)) {
        const u32 art = get_art_id_by_blood_type(record, static_cast<s32>(row.texture_art));
        if (art) set_pfx_texture(&e->instance, get_shared_art_section_for_plyr_pdata(record), art);
    } else if (row.texture_art) {
        set_pfx_texture(&e->instance, ANY_SECTION_SLOT, row.texture_art);
    }
}

// ---- builders ----

namespace {

// The user words hold plain pointers, hence the const_cast; the walks read both tables back as
// const. A null data pointer may be stored here, and yzu_start_on_bone looks for that once the
// builder has returned.
void name_and_tables(pfx_instance* inst, const char* name, const pfx_reg_table& colours,
                     RwV3d* vectors) {
    pfx* e = yzu_effect_of(inst);
    inst->name = name;
    e->user[YZU_COLOURS].p = const_cast<void*>(colours.data);
    e->user[YZU_VECTORS].p = vectors;
}

} // namespace

void qxpfx_spawnupdate_plyr_blood_trail(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_BLOOD", table_plyr_blood_trail_alpha, plyr_blood_trail_sphere);
    // Gravity is scaled by age in the walk, not added to a stored velocity. At age 20 and speed
    // 1.0, -0.003 pulls a drop down by 0.06 in that tick, on top of its table velocity.
    yzu_effect_of(inst)->user[YZU_GRAVITY].f = -0.003f;
}

void qxpfx_spawnupdate_plyr_blood_dripping(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_BLOOD_DRIPPING", table_plyr_blood_dripping_alpha,
                    plyr_blood_dripping_sphere);
    yzu_effect_of(inst)->user[YZU_GRAVITY].f = -0.003f;
}

void qxpfx_spawnupdate_plyr_sweat_trail(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_SWEAT", table_plyr_sweat_trail_alpha, plyr_sweat_trail_sphere);
    yzu_effect_of(inst)->user[YZU_GRAVITY].f = -0.002f;
}

void qxpfx_spawnupdate_plyr_blood_explode(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_BLOOD_EXPLODE", table_plyr_blood_explode_alpha,
                    plyr_blood_explode_sphere);
}

void qxpfx_spawnupdate_plyr_blood_explode2(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_BLOOD_EXPLODE2", table_plyr_blood_explode2_alpha,
                    plyr_blood_explode2_sphere);
}

void qxpfx_spawnupdate_plyr_sweat_explode(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_SWEAT_EXPLODE", table_plyr_sweat_explode_alpha,
                    plyr_sweat_explode_sphere);
}

void qxpfx_spawnupdate_plyr_sweat_explode2(pfx_instance* inst) {
    name_and_tables(inst, "PFX_YZU_PLYR_SWEAT_EXPLODE2", table_plyr_sweat_explode2_alpha,
                    plyr_sweat_explode2_sphere);
}

// The glops, the clump and the shards set everything up in their start routines.
void qxpfx_spawnupdate_plyr_blood_glop(pfx_instance*) {}
void qxpfx_spawnupdate_plyr_blood_hands_clump(pfx_instance*) {}
void qxpfx_spawnupdate_plyr_gore_shard(pfx_instance*) {}

namespace {

// Both spurts: the shared colours, their own sizes and velocity cube; every particle's vector
// (0, 0, 0.1) and integer 0.
void spurt_builder(pfx_instance* inst, const char* name, const pfx_reg_table& sizes, RwV3d* cube) {
    // YZU_VECTORS carries the size table for these rows and the velocity cube goes to YZU_TABLE3,
    // so a walk that takes YZU_VECTORS for velocities cannot drive them.
    pfx* e = yzu_effect_of(inst);
    inst->name = name;
    e->user[YZU_COLOURS].p = const_cast<void*>(table_blood_bleed_spurt_alpha.data);
    e->user[YZU_VECTORS].p = const_cast<void*>(sizes.data);
    e->user[YZU_TABLE3].p = cube;
    // One stride serves both loops below, since the properties of a particle lie together in one
    // record.
    const s32 ps = pfx_get_struct_size(inst, PFXPP_VEC3);
    // The free vectors are reached through the property pointers only.
    if (u8* v = inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY])
        for (s32 i = 0; i < inst->capacity; ++i) {
            f32* p = pfx_f32_at(v, ps, i);
            p[0] = 0.0f, p[1] = 0.0f, p[2] = 0.1f;
        }
    if (u8* n = pfx_get_field(inst, -2, PFXPP_INT7)) fill_array_int(inst->capacity, 0, n, ps);
}

} // namespace

void qxpfx_spawnupdate_plyr_blood_bleed_spurt(pfx_instance* inst) {
    spurt_builder(inst, "PFX_YZU_PLYR_BLEED_SPURT", table_blood_bleed_spurt_size, blood_bleed_spurt_cube);
}

void qxpfx_spawnupdate_plyr_blood_bleed_spurt_long(pfx_instance* inst) {
    spurt_builder(inst, "PFX_YZU_PLYR_BLEED_SPURT_LONG", table_blood_bleed_spurt2_size,
                  blood_bleed_spurt2_cube);
}

// ---- the trail ----

pfx* yzu_start_on_bone(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record, u32 pid,
                       f32 (*routine)()) {
    // Creates the effect, fills its user words, then runs the row's builder, and last makes the
    // particles dormant. The order matters: the builder supplies the tables tested after it, and a
    // caller adds its own words once a non-null effect comes back.
    const pfx_template* row = yzu_row(kind);
    if (!row || !obj) return nullptr;
    pfx* e = nullptr;
    qxproc* proc = pfx_create_raw_userdata(0, 0, row->capacity, row->render_mask, row->prop_mask,
                                           nullptr, pid, routine, &e);
    if (!proc || !e) return nullptr;
    yzu_set_row_texture(e, *row, record);
    pfx_instance* inst = &e->instance;
    e->user[YZU_RECORD].p = record;
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    inst->global_size = row->global_size;
    inst->spawn.birth_rate = row->birth_rate;
    e->sort_bias = -2000.0f;
    e->user[YZU_LIFE].i = row->lifetime;
    e->ticks_lived = 0.0f;
    e->user[YZU_BONE].i = bone;
    pfx_user_item_set(e, YZU_OBJ, &obj->header);
    // A negative bone leaves the emitter unbound, and yzu_bone_walk then takes the object's own
    // position.
    if (bone >= 0) pfx_bind_emitter_to_obj_bone(e, obj, bone);
    if (row->builder) row->builder(inst);
    // The per-game tables are missing when their allocation failed: no effect then.
    if (!yzu_colours(e) || !yzu_vectors(e)) {
        qxhdr_destroy(&proc->header);
        return nullptr;
    }
    // An AGE equal to the lifetime means dormant. With a lifetime of 30 a particle waits at 30.0,
    // is born at 1.0 and flies while below 30.0; on reaching it, it is dormant again and can be
    // reborn or, after the emission, die.
    yzu_fill_ages(e, static_cast<f32>(row->lifetime));
    return e;
}

void start_sweatblood_pfx_trail_ext(s32 kind, qxobj* obj, s32 bone, qxpdata_plyr* record,
                                    f32 up_speed, f32 least_speed, f32 most_speed) {
    // The gate holds back the two blood kinds; other kinds pass without asking it.
    if ((kind == YZU_BLOOD_TRAIL || kind == YZU_BLOOD_DRIPPING) &&
        !blood_gate_open(BLOOD_GATE_TRAILS))
        return;
    pfx* e =
        yzu_start_on_bone(kind, obj, bone, record, PID_YZU_TRAIL, p_qxpfx_sweatblood_pfx_trail);
    if (!e) return;
    // A non-null effect means yzu_row accepted the kind, so the table can be indexed with it here.
    e->user[YZU_SPLAT].i = yzu_splat_row(pfx_yzu_table[kind]);
    e->user[YZU_UP_SPEED].f = up_speed;
    e->user[YZU_LEAST_SPEED].f = least_speed;
    e->user[YZU_MOST_SPEED].f = most_speed;
}

namespace {

// The step through s32 drops the fraction, so 127.9 gives 127, and keeps the narrowing defined for
// values outside a byte: 256 becomes 0.
u8 byte_of(f32 v) {
    return static_cast<u8>(static_cast<s32>(v));
}

} // namespace

void yzu_leave_splat(const pfx* e, const pfx_template& splat, const RwV3d* at) {
    qxpdata_plyr* record = static_cast<qxpdata_plyr*>(e->user[YZU_RECORD].p);
    const u8 colour[4] = {byte_of(splat.red), byte_of(splat.green), byte_of(splat.blue),
                          byte_of(splat.alpha)};
    const u32 art = get_art_id_by_blood_type(record, static_cast<s32>(splat.texture_art));
    const s32 darkness = 32 + randu0(160);
    spawn_bld_splat(art, record, at, colour, darkness, yzu_splat_start_size(splat),
                    yzu_splat_target_size(splat), 0.15f);
}

// A stage number outside 0..24 has no entry in the table, so the test that needs no floor stands
// in for it.
bgnd_chk_pnt_fn yzu_floor_test() {
    return current_bgnd >= 0 && current_bgnd < 25 ? bgnd_chk_pnt[current_bgnd] : bgnd_chk_pnt_no_need;
}

yzu_bone_walk::yzu_bone_walk(pfx* effect)
    : e(effect), o(yzu_obj(effect)), colours(yzu_colours(effect)), velocities(yzu_vectors(effect)),
      w(&effect->instance) {
    // With anything missing, the remaining members keep their zero defaults, so a routine must ask
    // usable() before it reads them.
    if (!usable()) return;
    pfx_instance* inst = &e->instance;
    life = e->user[YZU_LIFE].i;
    const s32 bone = e->user[YZU_BONE].i;
    // The object's position is the fallback for a missing bone. dir then stays zero, which makes
    // the speed drawn at a birth add nothing along the look axis.
    point = o->pos;
    if (bone >= 0 && o->bones && bone < o->num_bones) {
        point = o->bones[bone].world.pos;
        dir = o->bones[bone].world.at;
    }
    speed = game_speed;
    births = pfx_emitter_get_birthcount(inst, speed);
    // The emission ends once whole ticks times the rate exceed the capacity: at rate 4 and
    // capacity 40, tick 10 gives 40 and goes on, tick 11 gives 44 and is over.
    over = inst->spawn.birth_rate * static_cast<s32>(e->time_lived) > inst->capacity;
}

f32 p_qxpfx_sweatblood_pfx_trail() {
    const yzu_bone_walk b(apfx);
    if (!b.usable()) return -1.0f;
    pfx* e = b.e;
    pfx_instance* inst = &e->instance;
    const yzu_particles& w = b.w;
    const u32* colours = b.colours;
    const RwV3d* velocities = b.velocities;
    const s32 life = b.life;
    const RwV3d point = b.point, dir = b.dir;
    const f32 speed = b.speed;
    const s32 births = b.births;
    const bool done = b.over;
    const s32 splat_row = e->user[YZU_SPLAT].i;
    const pfx_template* splat = yzu_row(splat_row);
    const s32 spacing = splat ? yzu_splat_spacing(*splat) : 0;
    const f32 gravity = e->user[YZU_GRAVITY].f;
    const f32 up = e->user[YZU_UP_SPEED].f;
    const f32 least = e->user[YZU_LEAST_SPEED].f;
    const f32 most = e->user[YZU_MOST_SPEED].f;
    const bgnd_chk_pnt_fn floor = yzu_floor_test();

    yzu_counts n;
    for (s32 i = 0; i < inst->capacity; ++i) {
        const yzu_rest r = yzu_rest_step(w, i, life, done, births, e->time_lived, speed, &n, [&](s32 k) {
            // The drawn speed only displaces the place of birth and is not kept; from the next
            // tick the drop flies on velocities[i]. A positive up replaces the vertical part of
            // that displacement.
            const f32 s = least != most ? least + frand(most - least) : most;
            RwV3d v = {dir.x * s, dir.y * s, dir.z * s};
            if (up > 0.0f) v.y = frand(up);
            *w.at(k) = {point.x + v.x, point.y + v.y, point.z + v.z};
            w.set_colour(k, colours[0]);
        });
        if (r == YZU_STOP) break;
        if (r == YZU_NEXT) continue;
        f32& a = w.age_of(i);
        RwV3d* q = w.at(i);
        // Taken by value from the previous frame, while q points into the frame being written.
        const RwV3d p = *w.at0(i);
        bool moves = true;
        // High in the air every answer means "fly on".
        if (splat_row != 0 && p.y <= BGND_CHK_RIM_TOP) {
            const s32 answer = floor(&p, q);
            if (answer == BGND_CHK_RIM) {
                moves = false; // the test has put q on the rim
            } else if (answer != BGND_CHK_NO_FLOOR && p.y <= 0.001f) {
                *q = {p.x, 0.001f, p.z};
                // One particle in spacing leaves a splat: with 4, those at index 0, 4, 8 and so
                // on. It must come before the park below, which overwrites the position q points
                // to.
                if (spacing > 0 && i % spacing == 0) yzu_leave_splat(e, *splat, q);
                // The negative age marks the drop as dead for good: yzu_rest_step parks and counts
                // it on later ticks.
                a = -1.0f;
                w.park(i);
                ++n.dead;
                continue;
            }
        }
        // A drop held on the rim skips the move but still takes its colour and ages below, so its
        // life runs out there.
        if (moves) {
            const RwV3d& v = velocities[i];
            *q = {p.x + v.x * speed, p.y + v.y * speed, p.z + v.z * speed};
            q->y += speed * gravity * a;
        }
        // The colour is chosen before the age advances: a drop born with entry 0 shows entry 1 on
        // its next tick.
        w.set_colour(i, colours[yzu_age_index(a, life - 1)]);
        a += speed;
        ++n.live;
    }
    // Parked drops are counted too. The effect ends when the dead alone fill the capacity, so
    // drops still waiting for birth keep it alive.
    inst->live_count = n.live + n.dead;
    return n.dead >= inst->capacity ? -1.0f : 1.0f;
}
