/*
 * Holds the template table with the builders it names, fills registered tables with value
 * profiles, and runs the fireball explosion and the diamond sparkle as processes. A starter
 * creates the process from a template row and prepares its emitter object and user words. The
 * routine then works on apfx, returning 1.0 to run again after a tick and -1.0 to end. The
 * explosion moves its particles by hand through the field arrays, while the sparkle uses the
 * generic update. Both end once their emitter object is gone.
 */
#include "pfx/fx.h"

#include <cmath>

#include "effects/zyp_vomit.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"

namespace {

// One row: the columns the table shows, every other word 0.
constexpr pfx_template row(u32 render, u32 props, f32 accel_y, f32 size, f32 r, f32 g, f32 b,
                           f32 a, s32 rate, s32 cap, u32 art, s32 sheet, s32 cw, s32 ch,
                           s32 cells, f32 ticks, s32 loop, s32 lifetime, pfx_builder_fn builder) {
    pfx_template t{};
    // Every row asks for an emitter object of its own. The explosion places that object, while the
    // sparkle destroys it when it binds to the caller's.
    t.flags = PFXT_NEW_EMITTER_OBJ;
    t.render_mask = render;
    t.prop_mask = props;
    t.accel_y = accel_y;
    t.global_size = size;
    t.red = r;
    t.green = g;
    t.blue = b;
    t.alpha = a;
    t.birth_rate = rate;
    t.capacity = cap;
    t.texture_art = art;
    t.fb_sheet = sheet;
    t.fb_cell_w = cw;
    t.fb_cell_h = ch;
    t.fb_frames = cells;
    t.fb_ticks = ticks;
    t.fb_loop = loop;
    t.lifetime = lifetime;
    t.builder = builder;
    return t;
}

// Works on a copy of the row, so the call can wrap row() inside the table's initialiser.
constexpr pfx_template with_kill_y(pfx_template t, f32 y) {
    t.kill_y_on = 1;
    t.kill_y = y;
    return t;
}

} // namespace

// Lifetime rows spawn AGE 0 (age_min = age_max = 0).
const pfx_template pfx_table[PFX_TABLE_ROWS] = {
    row(0x2, 0x0, -0.003f, 0.01f, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        qxpfx_spawnupdate_template),
    row(0x232, 0x2, 0, 4.0f, 0, 0, 0, 0, 1, 60, 0x10011, 128, 42, 64, 6, 10, 1, 0,
        qxpfx_build_holmvar_lava_smoke),
    row(0x232, 0x3, 0, 1.0f, 255, 255, 255, 255, 1, 65, 0x10011, 128, 42, 64, 6, 5, 1, 50,
        nullptr),
    row(0x202, 0x3, 0, 0.3f, 255, 255, 255, 255, 1, 40, 0x10013, 64, 16, 21, 12, 3, 0, 36,
        nullptr),
    with_kill_y(row(0x1002, 0x0, -0.008f, 0.02f, 90, 90, 150, 225, 20, 1500, 0, 0, 0, 0, 0, 0,
                    0, 0, qxpfx_spawnupdate_test_fountain),
                -1.0f),
    row(0x202, 0x2, -0.003f, 0.2f, 255, 255, 255, 255, 1, 5, 0x1080015, 128, 32, 32, 16, 1, 1,
        20, qxpfx_spawnupdate_hgv_diamond),
    row(0x22, 0x2, 0, 0, 255, 255, 255, 175, 6, 240, 0xFB0001, 0, 0, 0, 0, 0, 0, 0,
        qxpfx_build_buddah_barf),
    row(0x272, 0x2, 0, 0, 255, 255, 255, 255, 1, 120, 0xFB0002, 64, 32, 32, 4, 2, 0, 0,
        qxpfx_build_buddah_barf_splat),
    row(0x232, 0x2, 0, 0, 255, 255, 255, 255, 1, 60, 0x1040005, 128, 42, 64, 6, 5, 1, 60,
        nullptr),
    row(0x232, 0x2, 0, 0, 255, 255, 255, 255, 6, 120, 0x10075, 64, 16, 16, 16, 2, 0, 20,
        pfx_build_fireball_particles),
    row(0x232, 0x2, 0, 0, 255, 255, 255, 255, 25, 80, 0x10075, 64, 16, 16, 16, 2, 0, 45,
        pfx_build_fireball_explosion),
    row(0x232, 0x2, 0, 0, 255, 255, 255, 255, 1, 30, 0x10011, 128, 42, 64, 6, 3, 0, 30,
        pfx_build_fireball_smoke),
    row(0x232, 0x3, 0, 0.5f, 255, 255, 255, 255, 1, 65, 0x10011, 128, 42, 64, 6, 5, 1, 50,
        nullptr),
    row(0x202, 0x3, 0, 0.1f, 255, 255, 255, 255, 1, 40, 0x10013, 64, 16, 21, 12, 3, 0, 36,
        nullptr),
};

// ---- builders ----

void qxpfx_spawnupdate_template(pfx_instance*) {}

// The row that names this builder supplies the downward accel_y of -0.008 and a kill_y of -1,
// below the spawn point at y = 1.
void qxpfx_spawnupdate_test_fountain(pfx_instance* inst) {
    inst->name = "fountain";
    pfxvm_spawn_point(&inst->spawn, PFXRF_POSITION, 0, 1, 0);
    pfxvm_spawn_cone(&inst->spawn, PFXPP_VELOCITY, 0, 0, 0, 10.0f, 0.06f);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_add(&inst->program, PFXPP_VELOCITY, PFXEF_ACCEL);
}

// The smoke's routine moves particles by hand and ends at once if there is no velocity array, so
// the property must be asked for here.
void qxpfx_build_holmvar_lava_smoke(pfx_instance* inst) {
    inst->prop_mask |= PFXPM_VELOCITY;
}

namespace {
// The explosion routine quits when a field it uses is missing, hence the velocity bit. The white
// colour spawn also means pfxvm_compile finds one and adds no default.
void build_fireball(pfx_instance* inst) {
    inst->prop_mask |= PFXPM_VELOCITY;
    pfxvm_spawn_point_color(&inst->spawn, PFXRF_COLOR, 255, 255, 255, 255);
}
} // namespace

void pfx_build_fireball_particles(pfx_instance* inst) {
    build_fireball(inst);
}
void pfx_build_fireball_explosion(pfx_instance* inst) {
    build_fireball(inst);
}
void pfx_build_fireball_smoke(pfx_instance* inst) {
    build_fireball(inst);
}

void qxpfx_spawnupdate_hgv_diamond(pfx_instance* inst) {
    pfxvm_spawn_box(&inst->spawn, PFXRF_POSITION, -0.38f, -0.11f, -0.05f, 0.75f, 0.1f, 0.1f);
    // The frames rotate, so even a sparkle that stands still needs its position carried into the
    // new one.
    pfxvm_update_copy(&inst->program, PFXRF_POSITION);
}

// ---- generators ----

namespace {

// What both generators share: lo and hi are base times low and high, and no stored value leaves
// that range.
struct table_target {
    const pfx_template* t;
    pfx_reg_table* table;
    s32 kind;
    f32 base;
    f32 lo, hi;
};

// False when the kind writes nothing into this table.
bool open_target(table_target* g, const pfx_template* t, pfx_reg_table* table, s32 kind,
                 f32 low, f32 high) {
    // Refuses a missing or empty table before anything is written. The base is the global size for
    // kind 1 and the alpha for kind 0: alpha 200 with low 0.25 and high 0.5 gives the range 50 to
    // 100.
    if (!t || !table || !table->data || table->count == 0) return false;
    if (kind == 1) {
        g->base = t->global_size;
    } else if (kind == 0) {
        g->base = t->alpha;
    } else {
        return false;
    }
    g->t = t;
    g->table = table;
    g->kind = kind;
    g->lo = g->base * low;
    g->hi = g->base * high;
    return true;
}

void store(const table_target& g, u32 i, f32 v) {
    // The ramps can overshoot by a step at their ends, and this clamp cuts them back. It also
    // keeps rounding errors out of the table.
    v = std::fmax(g.lo, std::fmin(g.hi, v));
    void* data = const_cast<void*>(g.table->data);
    if (g.kind == 1)
        static_cast<f32*>(data)[i] = v;
    else
        pfx_native_set_rgba(&static_cast<u32*>(data)[i], g.t->red, g.t->green, g.t->blue, v);
}

// The change per entry over a span of entries; 0 for an empty span, whose entries step to the
// end value instead.
f32 per_entry(f32 delta, f32 span) {
    return span != 0.0f ? delta / span : 0.0f;
}

} // namespace

void qxpfx_generate_linear_table_data(const pfx_template* tmpl, pfx_reg_table* table,
                                      s32 descending, s32 kind, f32 low, f32 high, f32 start,
                                      f32 length) {
    table_target g;
    if (!open_target(&g, tmpl, table, kind, low, high)) return;
    // A length of 0 means up to the end of the table: a start of 0.25 gives 0.75.
    if (length == 0.0f) length = 1.0f - start;
    const f32 n = static_cast<f32>(table->count);
    const f32 span = n * length;
    const f32 slope = per_entry(g.base * (high - low), span);
    const f32 a = n * start;
    const f32 b = n * (start + length);
    // The 1 + makes the first entry of the ramp take a full step. With 10 entries, base 1, low 0,
    // high 1, start 0.2 and length 0.5, the slope is 0.2: entry 2 gets 0.2, entry 6 gets 1, and
    // entry 7 is held at 1.
    for (u32 e = 0; e < table->count; ++e) {
        const f32 i = static_cast<f32>(e);
        f32 v;
        if (!descending)
            v = i < a ? g.lo : i > b ? g.hi : span == 0.0f ? g.hi : slope * (1.0f + (i - a));
        else
            v = i < a ? g.hi : i > b ? g.lo : span == 0.0f ? g.lo : g.hi - slope * (1.0f + (i - a));
        store(g, e, v);
    }
}

void qxpfx_generate_band_table_data(const pfx_template* tmpl, pfx_reg_table* table,
                                    s32 inverted, s32 kind, f32 low, f32 high, f32 rise_start,
                                    f32 rise_length, f32 fall_start, f32 fall_length) {
    table_target g;
    if (!open_target(&g, tmpl, table, kind, low, high)) return;
    // Zeros stand for defaults, and the order matters, since both lengths are worked out from
    // fall_start. With all four at 0 the fall starts at 0.5, and the rise and the fall are each
    // 0.5 long.
    if (fall_start == 0.0f) fall_start = (1.0f - rise_start) * 0.5f;
    if (rise_length == 0.0f) rise_length = fall_start - rise_start;
    if (fall_length == 0.0f) fall_length = 1.0f - fall_start;
    const f32 n = static_cast<f32>(table->count);
    const f32 up = per_entry(g.base * (high - low), n * rise_length);
    const f32 down = per_entry(g.base * (high - low), n * fall_length);
    const f32 a = n * rise_start;
    const f32 b = n * (rise_start + rise_length);
    const f32 c = n * fall_start;
    const f32 d = n * (fall_start + fall_length);
    const f32 outside = inverted ? g.hi : g.lo;
    const f32 inside = inverted ? g.lo : g.hi;
    // The rise is tested before the fall, so it wins where the two overlap. With 10 entries, low
    // 0, high 1 and the default positions, entry 4 reaches 1, entry 5 holds it, entry 6 drops to
    // 0.6 and entry 9 to 0.
    for (u32 e = 0; e < table->count; ++e) {
        const f32 i = static_cast<f32>(e);
        f32 v;
        if (i < a || i > d)
            v = outside;
        else if (i < b)
            v = inverted ? g.hi - up * (1.0f + (i - a)) : up * (1.0f + (i - a));
        else if (i > c)
            v = inverted ? down * (1.0f + (i - c)) : g.hi - down * (1.0f + (i - c));
        else
            v = inside;
        store(g, e, v);
    }
}

// ---- fireball explosion ----

namespace {

// The handle can come back null, and the item's vtable is compared before the cast, so anything
// but a qxobj also gives null.
qxobj* emitter_object(pfx* e) {
    qxhdr* h = qxitem_get(&e->emitter_obj);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

} // namespace

pfx* make_fireball_explosion(const RwV3d* position, const RwV3d* velocity,
                             const pfx_template* tmpl) {
    pfx* e = nullptr;
    if (!create_pfx(0x2046, 0x2036, pfx_fireball_explode_proc, &e, tmpl) || !e) return nullptr;
    // A null position or velocity leaves the object's own value. The routine reads both from the
    // object for every new particle, so moving the object moves the source of the blast.
    if (qxobj* o = emitter_object(e)) {
        if (position) o->pos = *position;
        if (velocity) o->vel = *velocity;
        o->motion_flags |= QXOBJ_POS_ALWAYS;
        update_qxobj(o);
    }
    // Time left to emit: the routine takes game speed off it each tick, so births go on for 45
    // ticks at speed 1. The next word keeps the fraction of the alpha fade.
    e->user[PFX_USER_FLOAT].f = 45.0f;
    e->user[PFX_USER_FLOAT + 1].f = 0.0f;
    e->user[3].i = 3;
    return e;
}

f32 pfx_fireball_explode_proc() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    // Raising the factor to the game speed makes two ticks at 0.5 shrink a particle as much as one
    // at 1.
    const f32 shrink = std::pow(0.95f, game_speed);
    // Dividing by the factor stops the shrinking in time: at speed 1 the bound is 0.07, and a size
    // just above it shrinks to about 0.0665 and then stays.
    const f32 smallest = 0.0665f / shrink;
    // Must be read before emitting: the loop below knows the new particles by an index of at least
    // this.
    const s32 old = inst->live_count;
    f32& emitting = e->user[PFX_USER_FLOAT].f;
    if (emitting > 0.0f) {
        pfx_emitter_run_frame(inst);
        emitting -= game_speed;
    }
    qxobj* emitter = emitter_object(e);
    // Tested after emitting, so the first tick lives on only if it bears a particle. The emitter
    // object goes with the effect here, once the last particle has gone.
    if (inst->live_count == 0) {
        if (emitter) qxhdr_destroy(&emitter->header);
        return -1.0f;
    }
    if (!emitter) return -1.0f;
    f32& fade = e->user[PFX_USER_FLOAT + 1].f;
    fade += game_speed;
    // Alpha is a whole number, so only whole steps are taken off and the fraction waits: at speed
    // 0.5, k runs 0, 1, 0, 1.
    const s32 k = static_cast<s32>(fade);
    fade -= static_cast<f32>(k);

    const s32 ps = pfx_get_struct_size(inst, PFXRF_POSITION);
    const s32 cs = pfx_get_struct_size(inst, PFXRF_COLOR);
    const s32 ss = pfx_get_struct_size(inst, PFXRF_SIZE);
    const s32 vs = pfx_get_struct_size(inst, PFXPP_VELOCITY);
    const s32 as = pfx_get_struct_size(inst, PFXPP_AGE);
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    u8* pos0 = pfx_get_field(inst, -1, PFXRF_POSITION);
    u8* col = pfx_get_field(inst, -2, PFXRF_COLOR);
    u8* col0 = pfx_get_field(inst, -1, PFXRF_COLOR);
    u8* size = pfx_get_field(inst, -2, PFXRF_SIZE);
    u8* size0 = pfx_get_field(inst, -1, PFXRF_SIZE);
    u8* vel = pfx_get_field(inst, -2, PFXPP_VELOCITY);
    u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
    if (!pos || !pos0 || !col || !col0 || !size || !size0 || !vel || !age) return -1.0f;
    for (s32 i = 0; i < inst->live_count; ++i) {
        f32* p = pfx_f32_at(pos, ps, i);
        f32* v = pfx_f32_at(vel, vs, i);
        u8* c = col + static_cast<std::ptrdiff_t>(i) * cs;
        f32* s = pfx_f32_at(size, ss, i);
        f32* g = pfx_f32_at(age, as, i);
        // A new particle has no record in the previous frame, so it is set up in full from the
        // emitter, replacing what the spawn program wrote, and skips the motion below.
        if (i >= old) {
            p[0] = emitter->pos.x + sfrand(0.2f);
            p[1] = emitter->pos.y + sfrand(0.2f);
            p[2] = emitter->pos.z + sfrand(0.2f);
            v[0] = emitter->vel.x + sfrand(0.08f);
            v[1] = emitter->vel.y + sfrand(0.08f);
            v[2] = emitter->vel.z + sfrand(0.08f);
            *s = 0.2f;
            *g = 0.0f;
            c[0] = c[1] = c[2] = c[3] = 255;
            continue;
        }
        // Position, colour and size are read from the previous frame and written to the current
        // one, while velocity and age have a single copy that is changed in place.
        const f32* q = pfx_f32_at(pos0, ps, i);
        for (int a = 0; a < 3; ++a)
            p[a] = q[a] + v[a] * game_speed;
        const u8* c0 = col0 + static_cast<std::ptrdiff_t>(i) * cs;
        c[0] = c0[0];
        c[1] = c0[1];
        c[2] = c0[2];
        // The test keeps the byte from wrapping: alpha 1 less 2 would turn into 255.
        c[3] = c0[3] > k ? static_cast<u8>(c0[3] - k) : 0;
        *g += game_speed;
        const f32 s0 = *pfx_f32_at(size0, ss, i);
        *s = s0 > smallest ? s0 * shrink : s0;
    }
    // Particles are removed only after the loop, so old and the field pointers hold for the whole
    // pass.
    pfx_generic_kill(e);
    return 1.0f;
}

// ---- diamond sparkle ----

qxproc* start_hgv_diamond_sparkle(qxobj* obj) {
    pfx* e = nullptr;
    qxproc* p = create_pfx(0x3042, 0x3029, pfx_hgv_sparkle_proc, &e, &pfx_table[5]);
    // Without an object the effect stays on the emitter object its template made, and the sort
    // bias is not set.
    if (!p || !e || !obj) return p;
    e->sort_bias = 15.0f;
    // The frame object the template made is no longer needed once the caller's object carries
    // the emitter.
    if (qxobj* own = emitter_object(e)) qxhdr_destroy(&own->header);
    // Must come after the destroy above: once bound, the effect's emitter is the caller's object,
    // and the same lookup would destroy that instead.
    pfx_bind_emitter_to_obj(e, obj, 0);
    return p;
}

f32 pfx_hgv_sparkle_proc() {
    pfx* e = apfx;
    // The sparkle has no timer of its own: it lasts as long as the object it is bound to.
    if (!qxitem_get(&e->emitter_obj)) return -1.0f;
    pfx_generic_update(e);
    pfx_generic_kill(e);
    // Emits only on ticks when the draw is 0, so the sparkles come irregularly. Coming after the
    // update, new ones are not moved or aged in their first tick.
    if (randu0(10) == 0) pfx_emitter_run_frame(&e->instance);
    return 1.0f;
}

// Ends a process on its first run, without touching any particle.
f32 pfx_hgv_sparkle_die_immediate_proc() {
    return -1.0f;
}
