// The yzu family's shared starters: flip-book shards from a bone or a point, flat blood decals on
// the floor, particles glowing along a bone, particles drawn toward a fighter's bone, and the
// weather's alpha by depth.
#include "effects/yzu.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/yzu_walk.h"
#include "kernel/gxMath.h"
#include "kernel/main.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RpMaterial.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <cstring>

namespace {

// Starts and runs particle effects that several fighters share. A starter creates the effect, sets
// its texture and sort bias and leaves its parameters in the user words; the tick routines
// p_qxpfx_plyr_size_alpha and p_qxpfx_attractor read them back through apfx, and return -1.0 when
// their object is gone or every slot is dead. The same word can mean different things: YZU_SPLAT
// holds the emission time of a glow but the row number of an attractor, so a starter and its
// routine must change together. Floor decals are model objects with no routine here, and
// set_alpha_from_pos is a single pass over an instance's colours.
qxobj* obj_of(const qxitem& item) {
    qxhdr* h = qxitem_get(&item);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// Accepts any bone number, so callers can pass -1 for no bone and a null object without testing
// first.
bool has_bone(const qxobj* o, s32 bone) {
    return o && o->bones && bone >= 0 && bone < o->num_bones;
}

// The bone's world position, or the object's own for a bone it lacks.
RwV3d emitter_point(qxobj* o, s32 bone) {
    RwV3d p = o->pos;
    if (has_bone(o, bone)) get_bone_world_pos(o, bone, &p);
    return p;
}

// Ends an effect through its process; nothing happens when the process handle no longer resolves.
void destroy_effect(pfx* e) {
    if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
}

// Null when nothing was stored in the word, for instance by a row without a builder, so callers
// test the result before indexing.
const f32* user_floats(const pfx* e, s32 w) {
    return static_cast<const f32*>(e->user[w].p);
}

} // namespace

// ---- shards ----

pfx* start_qxpfx_shards(const pfx_template* tmpl, f32 (*routine)(), qxobj* source, s32 bone,
                        const RwV3d* position, const RwV3d* direction, s32 a, s32 b, f32 size,
                        f32 c, s32 slot, s32 d) {
    pfx* e = nullptr;
    if (!tmpl || !create_pfx(OID_YZU_SHARDS, PID_YZU_SHARDS, routine, &e, tmpl) || !e) return nullptr;
    // The shards leave from this object, so an effect that came without one is destroyed at once.
    qxobj* emitter = obj_of(e->emitter_obj);
    if (!emitter) {
        destroy_effect(e);
        return nullptr;
    }
    RwV3d dir = direction ? *direction : RwV3d{0.0f, 0.0f, 0.0f};
    // A bone that the source has wins over the position; a missing bone falls back to the
    // position, and with neither the emitter stays where create_pfx put it.
    if (bone >= 0 && has_bone(source, bone)) {
        get_bone_world_pos(source, bone, &emitter->pos);
        // Without a given direction the shards follow the bone's forward axis at a length of 0.05.
        // That holds only for a bone: a start from a bare position with no direction keeps the
        // zero vector.
        if (!direction) {
            const RwV3d& look = force_calc_bone_world_mat(source, bone)->world.at;
            dir = {0.05f * look.x, 0.05f * look.y, 0.05f * look.z};
        }
    } else if (position) {
        emitter->pos = *position;
    }
    yzu_set_user_point(e, dir);
    set_pfx_texture(&e->instance, slot, tmpl->texture_art);
    emitter->motion_flags |= QXOBJ_POS_ALWAYS;
    update_qxobj(emitter);
    e->sort_bias = -1000.0f;
    e->user[2].i = a;
    // A negative size asks for the row's own size; 0 is taken literally.
    e->user[7].f = size >= 0.0f ? size : tmpl->global_size;
    e->user[8].f = c >= 0.0f ? c : 0.0f;
    e->user[3].i = b;
    e->user[4].i = d;
    if (tmpl->fb_sheet) {
        pfx_texture_animate(&e->instance, tmpl->fb_sheet, tmpl->fb_cell_w, tmpl->fb_cell_h,
                            tmpl->fb_frames, tmpl->fb_ticks);
        // The loop setting is not among the arguments of pfx_texture_animate, so it is written
        // separately, after the flip-book has been set up.
        e->instance.flipbook.loop = tmpl->fb_loop;
    }
    return e;
}

// ---- floor decals ----

qxobj* start_single_z_decal(s32 kind, const RwV3d* position, qxpdata_plyr* record, f32 angle) {
    const pfx_template* row = yzu_row(kind);
    if (!row || !position) return nullptr;
    qxobj* decal = load_model_transl(DECAL_MODEL_ART, OID_DECAL);
    if (!decal) return nullptr;
    // The row's art number is first mapped to the fighter's blood type; a result of 0 counts as no
    // texture and ends the start below.
    const u32 art = get_art_id_by_blood_type(record, static_cast<s32>(row->texture_art));
    RwTexture* texture = art ? load_tga(get_shared_art_section_for_plyr_pdata(record), art) : nullptr;
    // The model's DECALBOX material is the place where the real texture goes. Without either of
    // the two the loaded model has no use and is destroyed here.
    RpMaterial* material = obj_find_material_with_texture(decal, "DECALBOX");
    if (!texture || !material) {
        qxhdr_destroy(&decal->header);
        return nullptr;
    }
    RpMaterialSetTexture(material, texture);
    obj_create_sobjs(decal);
    if (qxsobj* first = obj_first_sobj(decal)) {
        // Decals lie flat at the same height, so they must not write depth or they would cut into
        // each other.
        first->render_flags |= QXSOBJ_NO_ZWRITE;
        // Each decal gets a bias one lower than the last, which gives overlapping ones a fixed
        // order: with the ticker at 3 a normal decal gets -503 and a gore decal -523.
        first->sort_bias = -500.0f - blood_pool_ticker - (kind == YZU_GORE_DECAL ? 20.0f : 0.0f);
    }
    blood_pool_ticker += 1.0f;
    // The height of the given position is ignored; the decal always lies just above height 0.
    decal->pos = {position->x, 0.002f, position->z};
    decal->ang.y = angle;
    decal->scale = {row->global_size, row->global_size, row->global_size};
    decal->light_mask = 1;
    decal->motion_flags |= QXOBJ_POS_ALWAYS | QXOBJ_ANG_ALWAYS | QXOBJ_SCALE;
    insert_fgnd_qxobj(decal);
    return decal;
}

// ---- glows along a bone ----

pfx* start_qxpfx_plyr_size_alpha(qxobj* obj, s32 kind, s32 bone, s32 emission_time, s32 mode) {
    const pfx_template* row = yzu_row(kind);
    // Rows with a flip-book sheet are refused, since neither this starter nor its routine sets one
    // up.
    if (!row || row->fb_sheet || !obj) return nullptr;
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row->capacity, row->render_mask, row->prop_mask, nullptr,
                                 PID_YZU_GLOW, p_qxpfx_plyr_size_alpha, &e) ||
        !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    if (bone == -1)
        set_pfx_texture(inst, ANY_SECTION_SLOT, row->texture_art);
    else
        set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(plyr_pdata), row->texture_art);
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    inst->spawn.birth_rate = row->birth_rate;
    e->sort_bias = -2000.0f;
    e->user[YZU_LIFE].i = row->lifetime;
    e->ticks_lived = 0.0f;
    e->user[YZU_SPLAT].i = emission_time;
    // Without a bone the object itself is the emitter.
    if (has_bone(obj, bone))
        pfx_bind_emitter_to_obj_bone(e, obj, bone);
    else
        pfx_bind_emitter_to_obj(e, obj, 0);
    // The builder is optional; the routine copes with missing colour or size tables by leaving
    // those fields alone.
    if (row->builder) row->builder(inst);
    // Age -1 marks every slot as free, so the first tick can give birth in any of them.
    yzu_fill_ages(e, -1.0f);
    e->user[YZU_BONE].i = bone;
    e->user[YZU_GRAVITY].f = row->accel_y;
    e->user[YZU_UP_SPEED].f = static_cast<f32>(mode);
    // The starting point is remembered so that the first tick measures the movement since now, and
    // not from a stale point.
    yzu_set_user_point(e, emitter_point(obj, bone));
    return e;
}

// One walk over the slots does everything: living particles are coloured and aged, and expired or
// free slots are either reborn or parked. The emitter's point of the last tick is kept in the user
// words to fill the gap that a fast bone would leave.
f32 p_qxpfx_plyr_size_alpha() {
    pfx* e = apfx;
    qxobj* o = obj_of(e->emitter_obj);
    if (!o) return -1.0f;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    if (!w.usable()) return -1.0f;
    const u32* colours = yzu_colours(e);
    const f32* sizes = user_floats(e, YZU_VECTORS);
    const s32 life = e->user[YZU_LIFE].i;
    const s32 emission = e->user[YZU_SPLAT].i;
    const bool stay = e->user[YZU_UP_SPEED].f != 0.0f;
    const f32 speed = game_speed;
    const s32 births = pfx_emitter_get_birthcount(inst, speed);
    // With no births the share is set to 1 merely to avoid dividing by zero.
    const f32 s = births ? 1.0f / static_cast<f32>(births) : 1.0f;
    const RwV3d point = emitter_point(o, e->user[YZU_BONE].i);
    const RwV3d before = yzu_user_point(e);
    const RwV3d step = {point.x - before.x, point.y - before.y, point.z - before.z};
    // A negative emission time never satisfies this, so births go on for as long as the object
    // lives.
    const bool over = emission >= 0 && e->time_lived >= static_cast<f32>(emission);
    // Particles that follow the bone need no spreading, and the others start it only after 3
    // ticks.
    const bool spread = !stay && e->time_lived >= 3.0f;

    s32 born = 0, live = 0, dead = 0;
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = w.age_of(i);
        if (a >= 0.0f && a < static_cast<f32>(life)) {
            *w.at(i) = stay ? point : *w.at0(i);
            // The cell is picked before the age advances, with life - 1 as the last index, so the
            // tables need a cell for each tick of the row's lifetime.
            const s32 k = yzu_age_index(a, life - 1);
            if (colours) w.set_colour(i, colours[k]);
            if (sizes) w.set_size(i, sizes[k]);
            a += speed;
            ++live;
            continue;
        }
        if (over || born >= births) {
            a = -1.0f;
            w.park(i);
            ++dead;
        } else {
            // Newborns are spread back along the last movement: with 4 births and a step of 0.4 in
            // x they lie 0, 0.1, 0.2 and 0.3 behind the bone and not in one heap.
            const f32 back = spread ? s * static_cast<f32>(born) : 0.0f;
            *w.at(i) = {point.x - step.x * back, point.y - step.y * back, point.z - step.z * back};
            // Cell 0 is used right here at birth, so the age starts at 1 for the next tick.
            a = 1.0f;
            if (colours) w.set_colour(i, colours[0]);
            if (sizes) w.set_size(i, sizes[0]);
            ++born;
            ++live;
            if (yzu_walk_full(births, live, e->time_lived, speed)) break;
        }
    }
    // Only the live ones: a dead particle is born again in its slot, so the emitter's room must
    // count it free.
    inst->live_count = live;
    yzu_set_user_point(e, point);
    // Only parked slots count as dead. A living or newborn particle keeps the count below
    // capacity, and so does leaving the loop early, which happens only after a birth.
    return dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- attractors ----

namespace {

constexpr f32 kSpinStart = 1.1780972f;      // 3/8 of pi
constexpr f32 kElevationStart = 0.39269909f; // pi/8
constexpr f32 kQuarterPi = 0.78539816f;
constexpr f32 kSpinEnd = 150.0f; // ticks of time_lived

} // namespace

s32 start_qxpfx_attract_to_plyr(s32 kind, s32 bone) {
    const pfx_template* row = yzu_row(kind);
    qxobj* obj = plyr_obj;
    if (!row || !obj) return 0;
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row->capacity, row->render_mask, row->prop_mask, nullptr,
                                 PID_YZU_ATTRACT, p_qxpfx_attractor, &e) ||
        !e)
        return 0;
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, get_shared_art_section_for_plyr_pdata(plyr_pdata), row->texture_art);
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    // The excepted row takes a size per particle from its table in the routine; the others share
    // this one size.
    if (kind != YZU_ICE_MAGIC_ZIRVELA) inst->global_size = row->global_size;
    inst->spawn.birth_rate = row->birth_rate;
    e->sort_bias = -2000.0f;
    pfx_user_item_set(e, YZU_OBJ, &obj->header);
    e->user[YZU_LIFE].i = row->lifetime;
    e->user[YZU_BONE].i = bone;
    // Kept as a live value and not just a record: the routine overwrites it to end the spiral
    // phase.
    e->user[YZU_SPLAT].i = kind;
    e->user[YZU_UP_SPEED].f = kSpinStart;
    e->user[YZU_LEAST_SPEED].f = kElevationStart;
    if (row->builder) row->builder(inst);
    // Every age starts at the full lifetime, so the slots begin as already expired ones.
    return yzu_fill_ages(e, static_cast<f32>(row->lifetime));
}

f32 p_qxpfx_attractor() {
    pfx* e = apfx;
    qxobj* o = yzu_obj(e);
    if (!o) return -1.0f;
    pfx_instance* inst = &e->instance;
    const yzu_particles w(inst);
    if (!w.usable()) return -1.0f;
    const RwV3d target = emitter_point(o, e->user[YZU_BONE].i);
    const f32 speed = game_speed;
    const s32 births = pfx_emitter_get_birthcount(inst, speed);
    // Each tick covers 15% of the remaining way at speed 1: a distance of 1.0 becomes 0.85, then
    // 0.7225, so particles slow down as they arrive.
    const f32 pull = 0.15f * speed;
    f32& spin = e->user[YZU_UP_SPEED].f;
    f32& elevation = e->user[YZU_LEAST_SPEED].f;
    s32& row = e->user[YZU_SPLAT].i;
    bool over = false;
    if (row == YZU_ICE_MAGIC_ZIRVELA) {
        // At speed 1 the spin drops from 1.178 below a quarter of pi after 27 ticks and reaches 0
        // after 79. Until the first of these the elevation is held at a quarter of pi; after it
        // the elevation grows by 0.02 a tick.
        spin -= 0.015f * speed;
        if (spin < 0.0f) spin = 0.0f;
        if (spin < kQuarterPi)
            elevation += 0.02f * speed;
        else
            elevation = kQuarterPi;
        // Changing the row turns off the spiral and the sizing and lets the test below end the
        // births. It must come before that test so that all of this takes effect in the same tick.
        if (e->time_lived >= kSpinEnd) row = 0;
    }
    if (row != YZU_ICE_MAGIC_ZIRVELA)
        over = static_cast<f32>(inst->spawn.birth_rate) * e->time_lived > static_cast<f32>(inst->capacity);
    const bool spiral = row == YZU_ICE_MAGIC_ZIRVELA && spin != 0.0f;
    const bool sized = row == YZU_ICE_MAGIC_ZIRVELA;
    const u32* colours = yzu_colours(e);
    const f32* offsets = user_floats(e, YZU_VECTORS);
    const f32* sizes = user_floats(e, YZU_TABLE3);
    const s32 life = e->user[YZU_LIFE].i;
    const f32 lift = spiral ? gxMathSin(elevation) : 1.0f;

    yzu_counts n;
    for (s32 i = 0; i < inst->capacity; ++i) {
        // The helper deals with slots that hold no living particle and calls the lambda to place a
        // newborn; only living particles reach the code after the two result tests.
        const yzu_rest r = yzu_rest_step(w, i, life, over, births, e->time_lived, speed, &n, [&](s32 k) {
            RwV3d* q = w.at(k);
            *q = target;
            // Three floats per slot, so the table must cover the whole capacity, and a slot is
            // reborn at the same offset each time.
            if (offsets) {
                q->x += offsets[3 * k];
                q->y += offsets[3 * k + 1];
                q->z += offsets[3 * k + 2];
            }
            if (colours) w.set_colour(k, colours[0]);
            if (sized && sizes) w.set_size(k, sizes[0]);
        });
        if (r == YZU_STOP) break;
        if (r == YZU_NEXT) continue;
        f32& a = w.age_of(i);
        const RwV3d p = *w.at0(i);
        RwV3d off = {target.x - p.x, target.y - p.y, target.z - p.z};
        if (spiral) {
            // Turning the pull sideways bends the path into a spiral; as the spin shrinks to 0 the
            // path straightens towards the bone.
            rotate_xz(&off, &off, spin);
            off.y *= lift;
        }
        *w.at(i) = {p.x + pull * off.x, p.y + pull * off.y, p.z + pull * off.z};
        const s32 k = yzu_age_index(a, life - 1);
        if (sized && sizes) w.set_size(i, sizes[k]);
        if (colours) w.set_colour(i, colours[k]);
        a += speed;
        ++n.live;
    }
    inst->live_count = n.live + n.dead;
    return n.dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- alpha by depth ----

void set_alpha_from_pos(pfx_instance* inst, const u8* positions, s32 stride, const u8 colour[4],
                        s32 mode, f32 near_z, f32 far_z, f32 near_factor, f32 far_factor) {
    u8* frame0 = pfx_get_field(inst, 0, PFXRF_COLOR);
    if (!frame0 || !positions || !colour) return;
    const s32 rs = pfx_get_struct_size(inst, PFXRF_COLOR);
    const f32 alpha = static_cast<f32>(colour[3]);
    // The two alpha levels: colour alpha 200 with factors 0.25 and 1.0 gives a1 = 50, a2 = 200 and
    // d = 150.
    const s32 a1 = f32_to_s32(near_factor * alpha);
    const s32 a2 = f32_to_s32(far_factor * alpha);
    const s32 d = a2 - a1;
    for (s32 i = 0; i < inst->capacity; ++i) {
        // The positions may sit inside larger records, so they are walked by byte stride; the
        // third float is the depth.
        const f32 z = reinterpret_cast<const f32*>(positions + static_cast<std::ptrdiff_t>(i) * stride)[2];
        s32 v;
        if (z < near_z)
            v = mode == 1 ? a2 : a1;
        else if (z < far_z)
            v = mode == 1 ? a1 : a2;
        else if (z == near_z) // far at near: no fall to scale
            v = mode == 1 ? a1 : a2;
        else if (mode == 1)
            v = a1 + f32_to_s32(static_cast<f32>(d) / (z - near_z));
        else
            v = a2 - f32_to_s32(static_cast<f32>(d) / (z - near_z));
        // The quotient exceeds d when z is less than 1 from near_z: 150 / 0.5 is 300, and 50 + 300
        // is cut to 200. The lower limit is applied last, so near_factor must not exceed
        // far_factor, or every particle ends at a1.
        if (v > a2) v = a2;
        if (v < a1) v = a1;
        v = v < 0 ? 0 : v > 255 ? 255 : v; // factors above 1 or below 0 stay a byte
        u8* c = frame0 + static_cast<std::ptrdiff_t>(i) * rs;
        c[0] = colour[0];
        c[1] = colour[1];
        c[2] = colour[2];
        c[3] = static_cast<u8>(v);
    }
    // The colours are copied to the other two frames too, so that no frame shows an older alpha; a
    // frame without the field is skipped.
    for (s32 f = 1; f <= 2; ++f) {
        u8* to = pfx_get_field(inst, f, PFXRF_COLOR);
        for (s32 i = 0; to && i < inst->capacity; ++i)
            std::memcpy(to + static_cast<std::ptrdiff_t>(i) * rs, frame0 + static_cast<std::ptrdiff_t>(i) * rs, 4);
    }
}
