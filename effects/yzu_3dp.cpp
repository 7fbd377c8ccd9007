// Trails of moving objects: particles born at an object or one of its bones, flying on fixed
// velocities, falling, coloured and sized by age, splatting where they lie on the floor; the
// flip-book variant turns its cells on tick counters. Dummy objects carry trails, blood trails
// and spurts at a point.
#include "effects/yzu_ice.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/yzu_walk.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"
#include "platform/kit3d/RwFrame.h"
#include "rig/bone_hierarchy.h"
#include "rig/bones.h"
#include "rig/plyr.h"

namespace {

// Guards the calls into the skeleton: an object without bones, or an index outside 0 to num_bones
// - 1 such as the -1 that stands for no bone, answers false.
bool has_bone(const qxobj* o, s32 bone) {
    return o && o->bones && bone >= 0 && bone < o->num_bones;
}

void destroy_effect(pfx* e) {
    if (qxhdr* p = qxitem_get(&e->proc)) qxhdr_destroy(p);
}

// The trail's texture: with kill_y_on a top-bit art id from the shared art of the fighter whose
// code runs, or a blood kind of the record; without it an art id of slot 18.
void set_trail_texture(pfx* e, const pfx_template& row, const qxpdata_plyr* record) {
    if (!yzu_blood_kind_art(row))
        zol_pfx_set_texture(&e->instance, row.texture_art);
    else if (row.texture_art & 0x80000000u)
        set_pfx_texture(&e->instance, get_shared_art_section_for_plyr_pdata(plyr_pdata), row.texture_art);
    else
        yzu_set_row_texture(e, row, record);
}

bool has_field(pfx_instance* inst, u32 field) {
    return pfx_get_field(inst, -2, field) != nullptr;
}

// The tables a trail's walk reads: colours unless its cells carry their own (a flip-book row
// without a colour table keeps the row's colour), sizes when it draws sizes, velocities when it
// places through the frame.
bool trail_tables_present(pfx* e, bool flip_book) {
    pfx_instance* inst = &e->instance;
    // The plain walk indexes the colours without asking, so it cannot do without them; the
    // flip-book walk tests the pointer before each use.
    if (!e->user[YZU_COLOURS].p && !flip_book) return false;
    if (has_field(inst, PFXRF_SIZE) && !e->user[YZU_3DP_SIZES].p) return false;
    if (e->user[YZU_3DP_FRAME].f == 1.0f && !e->user[YZU_3DP_VELOCITY].p) return false;
    return true;
}

u8 byte_of(f32 v) {
    return static_cast<u8>(static_cast<s32>(v));
}

// A splat of the splat row at the point, its art a blood kind of the record or (as_art_id) the
// row's art id.
void trail_splat(const pfx* e, const pfx_template& splat, const RwV3d* at, bool as_art_id) {
    qxpdata_plyr* record = static_cast<qxpdata_plyr*>(e->user[YZU_RECORD].p);
    const u8 colour[4] = {byte_of(splat.red), byte_of(splat.green), byte_of(splat.blue),
                          byte_of(splat.alpha)};
    const u32 art = as_art_id ? splat.texture_art
                              : get_art_id_by_blood_type(record, static_cast<s32>(splat.texture_art));
    spawn_bld_splat(art, record, at, colour, 32 + randu0(160), yzu_splat_start_size(splat),
                    yzu_splat_target_size(splat), 0.15f);
}

// What both walks read each tick.
struct trail_walk {
    // Built afresh at each run of a walk. Members are initialised in the order they are declared,
    // so e and inst must stay above those that are read from them.
    pfx* e;
    pfx_instance* inst;
    yzu_particles w;
    // The free vectors are reached through the property pointers only.
    u8* offsets;  // 0x303
    u8* velocity; // 0x304
    // One stride, measured at the age, steps through the offsets, the velocities and the
    // flip-book's counters, so all of them must lie in the same per-particle record.
    s32 ps;
    const u32* colours;
    const f32* sizes;
    const RwV3d* table;
    qxobj* o;
    // Stays false until place_emitter finds a place for births; a walk that sees false kills its
    // spent particles instead of keeping them for rebirth.
    bool emitter = false;
    RwV3d point = {0.0f, 0.0f, 0.0f};
    // Null also when the object has no frame; place_newborn then falls back to the point plus the
    // offset.
    const RwMatrix* frame = nullptr; // the object's, in frame placement
    const pfx_template* splat;
    s32 spacing;
    f32 gravity, speed;
    s32 births;

    explicit trail_walk(pfx* effect)
        : e(effect), inst(&effect->instance), w(inst),
          offsets(inst->prop_ptr[PFXPP_VEC3 - PFXPP_VELOCITY]),
          velocity(inst->prop_ptr[PFXPP_VEC4 - PFXPP_VELOCITY]),
          ps(pfx_get_struct_size(inst, PFXPP_AGE)),
          colours(static_cast<const u32*>(effect->user[YZU_COLOURS].p)),
          sizes(static_cast<const f32*>(effect->user[YZU_3DP_SIZES].p)),
          table(static_cast<const RwV3d*>(effect->user[YZU_3DP_VELOCITY].p)), o(yzu_obj(effect)) {
        const s32 splat_row = e->user[YZU_SPLAT].i;
        splat = splat_row ? yzu_row(splat_row) : nullptr;
        spacing = splat ? yzu_splat_spacing(*splat) : 0;
        gravity = e->user[YZU_GRAVITY].f;
        speed = game_speed;
        births = pfx_emitter_get_birthcount(inst, speed);
        if (e->user[YZU_3DP_FRAME].f == 1.0f && o && o->frame) frame = RwFrameGetMatrix(o->frame);
    }
    bool usable() const { return colours && w.usable(); }
    // Decides whether this tick can give birth, and where. A bone of 0 or more emits only while
    // its window is open; a negative one emits from the object's position for as long as there is
    // an object. A bone the object lacks falls back to that position too.
    void place_emitter(s32 bone, bool bone_window_open) {
        if (!o) return;
        if (bone >= 0) {
            if (!bone_window_open) return;
            point = o->pos;
            if (has_bone(o, bone)) get_bone_world_pos(o, bone, &point);
        } else {
            point = o->pos;
        }
        emitter = true;
    }
    RwV3d offset_of(s32 i) const {
        return offsets ? *reinterpret_cast<const RwV3d*>(pfx_f32_at(offsets, ps, i)) : RwV3d{0, 0, 0};
    }
    RwV3d* velocity_of(s32 i) const {
        return velocity ? reinterpret_cast<RwV3d*>(pfx_f32_at(velocity, ps, i)) : nullptr;
    }
    // A new particle's place (and, in frame placement, its velocity from the table).
    void place_newborn(s32 i) const {
        // The velocity is turned by the frame's axes once, at birth, and without the frame's
        // translation, so an object that turns later does not bend particles already flying. A
        // table entry of (0, 0, 1) becomes the frame's at axis. The table is read by particle
        // index and needs an entry for each. In point placement the velocity is not touched.
        const RwV3d s = offset_of(i);
        RwV3d* q = w.at(i);
        if (frame) {
            RwV3d p;
            transform_point(&p, &s, frame);
            *q = p;
            if (RwV3d* v = velocity_of(i); v && table) {
                const RwV3d t = table[i];
                *v = {frame->right.x * t.x + frame->up.x * t.y + frame->at.x * t.z,
                      frame->right.y * t.x + frame->up.y * t.y + frame->at.y * t.z,
                      frame->right.z * t.x + frame->up.z * t.y + frame->at.z * t.z};
            }
        } else {
            *q = {point.x + s.x, point.y + s.y, point.z + s.z};
        }
    }
    static void transform_point(RwV3d* out, const RwV3d* p, const RwMatrix* m) {
        *out = {m->right.x * p->x + m->up.x * p->y + m->at.x * p->z + m->pos.x,
                m->right.y * p->x + m->up.y * p->y + m->at.y * p->z + m->pos.y,
                m->right.z * p->x + m->up.z * p->y + m->at.z * p->z + m->pos.z};
    }
};

} // namespace

// First half of starting a trail: the caller then sets texture, record, placement and splat row,
// and ends with yzu_3dp_finish, which runs the builder and fills the ages. A flip-book of 8 cells
// at 2 ticks gets a life of 8 * 2 - 1 = 15.
pfx* yzu_3dp_make(s32 kind, qxobj* obj) {
    const pfx_template* row = yzu_row(kind);
    if (!row) return nullptr;
    const bool anim = row->fb_sheet != 0;
    pfx* e = nullptr;
    if (!pfx_create_raw_userdata(0, 0, row->capacity, row->render_mask, row->prop_mask, nullptr,
                                 PID_YZU_3DP, anim ? p_qxpfx_3dp_trails_anim : p_qxpfx_3dp_trails,
                                 &e) ||
        !e)
        return nullptr;
    pfx_instance* inst = &e->instance;
    if (anim) {
        pfx_texture_animate(inst, row->fb_sheet, row->fb_cell_w, row->fb_cell_h, row->fb_frames, 1.0f);
        inst->flipbook.loop = row->fb_loop;
    }
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    inst->global_size = row->global_size;
    inst->spawn.birth_rate = row->birth_rate;
    e->sort_bias = -2000.0f;
    // A flip-book row lives one run of its cells.
    e->user[YZU_LIFE].i = anim ? static_cast<s32>(static_cast<f32>(row->fb_frames) * row->fb_ticks - 1.0f)
                               : row->lifetime;
    e->ticks_lived = 0.0f;
    pfx_user_item_set(e, YZU_OBJ, obj ? &obj->header : nullptr);
    return e;
}

// Takes an effect from yzu_3dp_make, so kind has already been accepted as a row. On failure the
// effect is destroyed here and null returned.
pfx* yzu_3dp_finish(pfx* e, s32 kind, s32 bone) {
    const pfx_template& row = pfx_yzu_table[kind];
    // The builder runs before the gravity is set and the tables are checked: it supplies tables,
    // and it may replace what the caller stored, as qxpfx_spawnupdate_qz_irbeth_vomit does with
    // the splat row.
    if (row.builder) row.builder(&e->instance);
    if (row.fb_sheet) {
        // Ages start at the end of the run, so the particles begin spent and wait for their birth.
        yzu_fill_ages(e, static_cast<f32>(row.fb_frames));
        // A flip-book does not use its bone argument: the slot holds the ticks per cell instead,
        // cut to a whole number, so 2.5 counts as 2.
        e->user[YZU_BONE].i = static_cast<s32>(row.fb_ticks);
    } else {
        e->user[YZU_BONE].i = bone;
        yzu_fill_ages(e, static_cast<f32>(e->user[YZU_LIFE].i));
    }
    e->user[YZU_GRAVITY].f = row.accel_y;
    // A table whose allocation failed: no effect rather than a walk over nothing.
    if (!trail_tables_present(e, row.fb_sheet != 0)) {
        destroy_effect(e);
        return nullptr;
    }
    return e;
}

pfx* start_qxpfx_3dp_efx(qxobj* obj, s32 kind, s32 bone, qxpdata_plyr* record) {
    pfx* e = yzu_3dp_make(kind, obj);
    if (!e) return nullptr;
    const pfx_template& row = pfx_yzu_table[kind];
    set_trail_texture(e, row, record);
    e->user[YZU_RECORD].p = record;
    // Must be set before yzu_3dp_finish, whose table check reads it.
    e->user[YZU_3DP_FRAME].f = row.kill_z_on ? 1.0f : 0.0f;
    e->user[YZU_SPLAT].i = yzu_splat_row(row);
    return yzu_3dp_finish(e, kind, bone);
}

// Each particle's age is also its state: below 0 it is dead for good, from life upwards it is
// spent and waiting, between them it flies. With a life of 30 at speed 1 it is born at 1 and can
// be born again once it reaches 30.
f32 p_qxpfx_3dp_trails() {
    trail_walk t(apfx);
    if (!t.usable()) return -1.0f;
    pfx* e = t.e;
    const yzu_particles& w = t.w;
    const s32 life = e->user[YZU_LIFE].i;
    // With a bone the births stop after one life; the spent particles then die one by one and the
    // effect ends. With bone -1 they go on until the object is gone.
    t.place_emitter(e->user[YZU_BONE].i, e->time_lived < static_cast<f32>(life));
    const f32 speed = t.speed;
    const s32 last = life > 0 ? life - 1 : 0;

    yzu_counts n;
    for (s32 i = 0; i < t.inst->capacity; ++i) {
        f32& a = w.age_of(i);
        if (a < 0.0f || (a >= static_cast<f32>(life) && !t.emitter)) {
            a = -1.0f;
            w.park(i);
            w.set_size(i, 0.0f);
            ++n.dead;
            continue;
        }
        if (a >= static_cast<f32>(life)) {
            if (n.born < t.births) {
                ++n.born;
                ++n.live;
                t.place_newborn(i);
                a = 1.0f;
                w.set_colour(i, t.colours[0]);
                if (t.sizes) w.set_size(i, t.sizes[0]);
            } else {
                w.park(i);
            }
            if (yzu_walk_full(t.births, n.live, e->time_lived, speed)) break;
            continue;
        }
        const RwV3d p = *w.at0(i);
        RwV3d* q = w.at(i);
        if (p.y <= 0.001f) {
            // On the floor: it stays, and a splat index splats every tick it lies there.
            *q = {p.x, 0.001f, p.z};
            // With a spacing of 4 only particles 0, 4, 8 and so on leave splats; the test for more
            // than 0 also guards the modulo.
            if (t.splat && t.spacing > 0 && i % t.spacing == 0) trail_splat(e, *t.splat, q, false);
        } else if (const RwV3d* v = t.velocity_of(i)) {
            *q = {p.x + v->x * speed, p.y + v->y * speed, p.z + v->z * speed};
            // The fall grows with the time the whole effect has lived, not the particle's age: at
            // gravity -0.001 and speed 1, tick 20 lowers each flying particle by a further 0.02.
            q->y += speed * t.gravity * e->time_lived;
        } else {
            *q = p;
        }
        const s32 k = yzu_age_index(a, last);
        w.set_colour(i, t.colours[k]);
        if (t.sizes) w.set_size(i, t.sizes[k]);
        a += speed;
        ++n.live;
    }
    t.inst->live_count = n.live + n.dead;
    return n.dead >= t.inst->capacity ? -1.0f : 1.0f;
}

// The age here is the cell shown and the counter the ticks spent in it; a counter of -1 marks the
// dead. With 3 ticks per cell the counter runs 1, 2, 3, and the third step after birth sets it to
// 1 again and moves the age on.
f32 p_qxpfx_3dp_trails_anim() {
    trail_walk t(apfx);
    if (!t.w.usable()) return -1.0f;
    pfx* e = t.e;
    pfx_instance* inst = t.inst;
    const yzu_particles& w = t.w;
    u8* counters = pfx_get_field(inst, -2, PFXPP_INT7);
    if (!counters) return -1.0f;
    const s32 cells = inst->flipbook.cells_shown > 0 ? inst->flipbook.cells_shown : 1;
    const s32 per_cell = e->user[YZU_BONE].i;
    t.place_emitter(-1, true);
    const f32 speed = t.speed;
    const bool splat_art_id = e->user[YZU_3DP_ART_ID].f == 1.0f;

    yzu_counts n;
    for (s32 i = 0; i < inst->capacity; ++i) {
        f32& a = w.age_of(i);
        s32& c = *reinterpret_cast<s32*>(pfx_f32_at(counters, t.ps, i));
        // The counter has to be asked first: a dead particle's age is put back to 0, which alone
        // would look like a fresh one.
        if (c == -1 || (a >= static_cast<f32>(cells) && !t.emitter)) {
            c = -1;
            a = 0.0f;
            w.set_size(i, 0.0f);
            *w.at(i) = {-10000.0f, -10000.0f, -10000.0f};
            ++n.dead;
            continue;
        }
        if (a >= static_cast<f32>(cells)) {
            if (n.born < t.births) {
                ++n.born;
                ++n.live;
                t.place_newborn(i);
                a = 0.0f;
                c = 1;
                if (t.sizes) w.set_size(i, t.sizes[0]);
                if (t.colours) w.set_colour(i, t.colours[0]);
            } else {
                w.set_size(i, 0.0f); // spent, waiting to be born again: not drawn
            }
            if (yzu_walk_full(t.births, n.live, e->time_lived, speed)) break;
            continue;
        }
        if (c >= per_cell) {
            c = 1;
            a += speed;
        } else {
            ++c;
        }
        const RwV3d p = *w.at0(i);
        RwV3d* q = w.at(i);
        if (const RwV3d* v = t.velocity_of(i)) {
            *q = {p.x + v->x * speed, p.y + v->y * speed, p.z + v->z * speed};
            q->y += speed * t.gravity * a;
        } else {
            *q = p;
        }
        const s32 k = yzu_age_index(a, cells - 1);
        if (t.sizes) w.set_size(i, t.sizes[k]);
        // The lower limit keeps a particle that has already landed from landing again: it sits
        // near -10000 while its remaining cells run out, then can be reborn.
        if (t.splat && q->y > -100.0f && q->y <= 0.001f) {
            // One splat where it lands, then out of sight.
            if (t.spacing > 0 && i % t.spacing == 0) {
                q->y = 0.001f;
                trail_splat(e, *t.splat, q, splat_art_id);
            }
            q->y = -10000.0f;
        }
        if (t.colours) w.set_colour(i, t.colours[k]);
        ++n.live;
    }
    inst->live_count = n.live + n.dead;
    return n.dead >= inst->capacity ? -1.0f : 1.0f;
}

// ---- dummies ----

namespace {

qxobj* new_dummy(const RwV3d* position) {
    qxobj* d = get_qxobj_frame(OID_YZU_DUMMY, nullptr);
    if (!d) return nullptr;
    if (position) d->pos = *position;
    d->motion_flags |= QXOBJ_POS_DIRTY;
    insert_fgnd_qxobj(d);
    update_qxobj(d);
    return d;
}

} // namespace

// If the trail cannot be made the dummy goes with it. Otherwise the returned object is the
// emitter: with bone -1 births go on until it is destroyed, and nothing here does that.
qxobj* start_qxpfx_3dp_dummy(s32 kind, const RwV3d* position, qxpdata_plyr* record) {
    qxobj* d = new_dummy(position);
    if (!d) return nullptr;
    if (!start_qxpfx_3dp_efx(d, kind, -1, record)) {
        qxhdr_destroy(&d->header);
        return nullptr;
    }
    return d;
}

qxobj* start_qxpfx_3dp_spurt(s32 kind, const RwV3d* position, const RwV3d* direction,
                             qxpdata_plyr* record) {
    if (!blood_gate_open(BLOOD_GATE_SPURTS)) return nullptr;
    qxobj* d = start_qxpfx_3dp_dummy(kind, position, record);
    if (!d) return nullptr;
    if (direction) {
        RwV3d ang;
        v3_to_xy_ang(&ang, direction);
        d->ang.x = ang.x;
        d->ang.y = ang.y;
    }
    d->motion_flags |= QXOBJ_ANG_DIRTY;
    update_qxobj(d);
    return d;
}

qxobj* start_qxpfx_3dp_blood_trail(s32 kind, qxobj* obj, const RwV3d* position,
                                   qxpdata_plyr* record) {
    // A given object keeps its own place and position is ignored. The caller gets back either its
    // own object or a new dummy, and must know which before it destroys anything.
    if (!obj) {
        obj = new_dummy(position);
        if (!obj) return nullptr;
    }
    start_sweatblood_pfx_trail_ext(kind, obj, -1, record, -1.0f, 0.0f, 0.0f);
    return obj;
}
