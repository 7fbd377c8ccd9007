/*
 * Carries the common groundwork for hand-driven particle effects. A starter makes an effect from a
 * table row, textures it and sets its birth rate. Each tick its routine takes the running effect
 * from apfx, lays a zol_particles view over the particle memory, walks the live particles, adds
 * births at the end of the packed array and returns 1.0 to go on or -1.0 to stop. Live particles
 * fill slots 0 to live_count - 1, and both removal and birth rely on that. The last part maps
 * numeric ids to starters.
 */
#include "effects/zol.h"

#include "effects/zol_smoke.h"
#include "effects/zol_bomb.h"
#include "effects/zol_eye.h"
#include "effects/zol_bolts.h"
#include "effects/zol_kick_acid.h"
#include "effects/zol_soul_fireball.h"
#include "effects/zol_telekinesis.h"
#include "effects/zol_boss.h"
#include "effects/zol_surf.h"
#include "effects/zol_vomit.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "finishing/weapon.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/utils.h"
#include "kernel/qx_obj.h"
#include "platform/kit3d/RwFrame.h"
#include "kernel/qx_math.h"
#include "kernel/qx_proc.h"
#include "pfx/texture_anim.h"
#include "platform/os/OSReport.h"
#include "rig/bones.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---- user words ----

qxobj* user_obj(const pfx* e) {
    // The item may hold another kind of object, so the vtable is compared before the cast; an
    // empty or foreign item gives null.
    qxhdr* o = pfx_user_item_get(e, PFX_USER_OBJ);
    return o && o->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(o) : nullptr;
}

void set_user_obj(pfx* e, qxobj* obj) {
    pfx_user_item_set(e, PFX_USER_OBJ, obj ? &obj->header : nullptr);
}

// ---- the particle loop ----

namespace {

// The mask bit a render or property field needs.
struct field_need {
    u32 field;
    u32 bit;
    bool render;
};
// The order must match the cur and prev arrays in the zol_particles constructor, which pairs them
// with this table by index. The same holds for kPropNeeds and props.
constexpr field_need kRenderNeeds[] = {{PFXRF_POSITION, PFXRM_POSITION, true},
                                       {PFXRF_COLOR, PFXRM_COLOR, true},
                                       {PFXRF_SIZE, PFXRM_SIZE, true},
                                       {PFXRF_ROTATION, PFXRM_ROTATION, true}};
constexpr field_need kPropNeeds[] = {{PFXPP_VELOCITY, PFXPM_VELOCITY, false},
                                     {PFXPP_AGE, PFXPM_AGE, false},
                                     {PFXPP_FLOAT5, PFXPM_FLOAT5, false},
                                     {PFXPP_FLOAT6, PFXPM_FLOAT6, false},
                                     {PFXPP_INT7, PFXPM_INT7, false},
                                     {PFXPP_INT8, PFXPM_INT8, false}};

} // namespace

// Render fields are fetched twice, once with -2 for the copy written this tick and once with -1
// for the copy read from; properties have one copy. A field the caller did not ask for may stay
// null without clearing ok, so a routine must name in its masks each field it touches.
zol_particles::zol_particles(pfx_instance* i, u32 need_render, u32 need_props)
    : inst(i), pos(nullptr), pos0(nullptr), col(nullptr), col0(nullptr), size(nullptr),
      size0(nullptr), rot(nullptr), rot0(nullptr), vel(nullptr), age(nullptr), f5(nullptr),
      f6(nullptr), i7(nullptr), i8(nullptr), rs(0), ps(0), ok(true) {
    u8** cur[] = {&pos, &col, &size, &rot};
    u8** prev[] = {&pos0, &col0, &size0, &rot0};
    for (s32 k = 0; k < 4; ++k) {
        *cur[k] = pfx_get_field(i, -2, kRenderNeeds[k].field);
        *prev[k] = pfx_get_field(i, -1, kRenderNeeds[k].field);
        if ((need_render & kRenderNeeds[k].bit) && (!*cur[k] || !*prev[k])) ok = false;
    }
    u8** props[] = {&vel, &age, &f5, &f6, &i7, &i8};
    for (s32 k = 0; k < 6; ++k) {
        *props[k] = pfx_get_field(i, -2, kPropNeeds[k].field);
        if ((need_props & kPropNeeds[k].bit) && !*props[k]) ok = false;
    }
    // One stride serves all the render fields and another all the properties, since each set is
    // interleaved in one record per particle.
    rs = pfx_get_struct_size(i, PFXRF_POSITION);
    ps = pfx_get_struct_size(i, PFXPP_VELOCITY);
    // Routines still test ok after this and leave before using a pointer that may be null.
    if (!ok) pfx_halt("Effect routine needs a field its row lacks");
}

void zol_particles::set_at(s32 i, const RwV3d& p) const {
    f32* to = at(i);
    to[0] = p.x, to[1] = p.y, to[2] = p.z;
}

// Reads the previous position and writes the current one, so a change of velocity made before the
// call counts in the same tick. From y 2.0 with velocity -0.1 and k 1, the new y is 1.9.
void zol_particles::advance(s32 i, f32 k) const {
    const f32* from = at0(i);
    const f32* v = velocity(i);
    f32* to = at(i);
    for (s32 a = 0; a < 3; ++a)
        to[a] = from[a] + v[a] * k;
}

// Fades are applied to the previous colour, so this copy is what brings the lowered alpha into the
// current record.
void zol_particles::colour_forward(s32 i) const {
    std::memcpy(colour(i), colour0(i), 4);
}

void zol_particles::set_colour(s32 i, u8 r, u8 g, u8 b, u8 a) const {
    u8* c = colour(i);
    c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}

// Fills a slot handed out by zol_births. The float and int user properties are not touched and may
// hold a former particle's values, so a routine that uses them sets them itself.
void zol_particles::born(s32 i, const RwV3d& p, const RwV3d& v, const u8* rgba, f32 s) const {
    set_at(i, p);
    f32* to = velocity(i);
    to[0] = v.x, to[1] = v.y, to[2] = v.z;
    set_colour(i, rgba[0], rgba[1], rgba[2], rgba[3]);
    size_of(i) = s;
    age_of(i) = 0.0f;
}

void zol_particles::set_velocity(s32 i, const RwV3d& v) const {
    f32* p = velocity(i);
    p[0] = v.x, p[1] = v.y, p[2] = v.z;
}

// Copies the previous render record and the properties, but not the current render record, which
// must still be written for slot i afterwards. The early return also keeps memcpy from being given
// overlapping ranges.
void zol_particles::copy_into(s32 i, s32 last) const {
    if (i == last) return;
    // Position leads the render record, so its pointer is the record's start.
    std::memcpy(pos0 + static_cast<std::ptrdiff_t>(i) * rs,
                pos0 + static_cast<std::ptrdiff_t>(last) * rs, static_cast<size_t>(rs));
    if (inst->prop_memory && ps > 0)
        std::memcpy(inst->prop_memory + static_cast<std::ptrdiff_t>(i) * ps,
                    inst->prop_memory + static_cast<std::ptrdiff_t>(last) * ps,
                    static_cast<size_t>(ps));
}

// Fills the hole with the last particle, so order is not kept. With 5 live, removing 1 copies
// particle 4 into slot 1 and leaves 4 live; a forward loop must then look at slot 1 again. With
// none live, last is -1 and the call does nothing.
void zol_remove(const zol_particles& w, s32 i) {
    const s32 last = w.inst->live_count - 1;
    if (i < 0 || i > last) return;
    w.copy_into(i, last);
    w.inst->live_count = last;
}

// The start forms count the particles live before the walk, so slots freed this tick are not yet
// available; the others count those live now. The test is strict: with capacity 100 and 90
// counted, 9 births pass and 10 do not, while the plus1 forms let 10 through.
bool zol_room(const pfx_instance* inst, zol_room_form form, s32 n0, s32 births) {
    const bool at_start = form == ZOL_ROOM_START || form == ZOL_ROOM_START_PLUS1;
    const bool plus1 = form == ZOL_ROOM_START_PLUS1 || form == ZOL_ROOM_AFTER_PLUS1;
    const s32 count = at_start ? n0 : inst->live_count;
    return births < inst->capacity - count + (plus1 ? 1 : 0);
}

// All or nothing: if n does not fit, live_count stays as it was and -1 comes back. Otherwise the
// slots from the returned index on are already live but unfilled, so the caller must write them at
// once.
s32 zol_births(pfx_instance* inst, s32 n) {
    if (n < 0 || n > inst->capacity - inst->live_count) return -1;
    const s32 first = inst->live_count;
    inst->live_count += n;
    return first;
}

// Truncates towards zero: 20 at game speed 0.5 gives 10, but 1 at 0.5 gives 0 and so no fade at
// all.
s32 zol_step(f32 k) {
    const f32 v = k * game_speed;
    return static_cast<s32>(v);
}

// True means the particle has faded out, and alpha is then left unwritten. With step 20 and floor
// 29, alpha 60 becomes 40, while 45 would become 25 and returns true. The sum is done in s32 so it
// cannot wrap below zero; the clamp matters for a negative step.
bool zol_fade(u8& alpha, s32 step, s32 floor) {
    const s32 a = static_cast<s32>(alpha) - step;
    if (a <= floor) return true;
    alpha = static_cast<u8>(a > 255 ? 255 : a);
    return false;
}

RwV3d zol_unit(const RwV3d& v) {
    const f32 l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated test so that a NaN length also gives the zero vector.
    if (!(l2 > 0.0f)) return {0.0f, 0.0f, 0.0f};
    const f32 r = 1.0f / std::sqrt(l2);
    return {v.x * r, v.y * r, v.z * r};
}

RwV3d zol_bone_pos(qxobj* obj, s32 bone) {
    RwV3d p = {0.0f, 0.0f, 0.0f};
    if (obj) get_bone_world_pos(obj, bone, &p);
    return p;
}

// Never returns null. A found bone's matrix is returned in place, not copied, so the pointer is
// good only as long as the bone is.
const RwMatrix* zol_bone_matrix(qxobj* obj, s32 bone) {
    static const RwMatrix kIdentity = {{1, 0, 0}, 0, {0, 1, 0}, 0, {0, 0, 1}, 0, {0, 0, 0}, 0};
    qxbone* b = obj ? qxobj_bone_with_matrix(obj, bone) : nullptr;
    return b ? &b->world : &kIdentity;
}

// The timer can rest below zero for one call: 0.5 at speed 1 goes to -0.5, then to 0. Test it with
// > 0 rather than for equality with zero.
void zol_count_down(f32& timer) {
    if (timer > 0.0f)
        timer -= game_speed;
    else
        timer = 0.0f;
}

// Life is user word 0. An empty effect returns false without spending any life.
bool zol_life_runs(pfx* e) {
    if (e->instance.live_count == 0) return false;
    f32& life = user_float<0>(e);
    if (!(life > 0.0f)) return false;
    life -= game_speed;
    return true;
}

// Fits the splat hook of zol_drip_trail and zol_splash. It reads the drop's position and colour
// from its slot, so it must run before the slot is refilled by a removal. The height is set just
// above the floor before the position is taken for the splat.
void zol_land_blood_drop(pfx* e, const zol_particles& w, s32 i) {
    f32* p = pfx_f32_at(w.pos0, w.rs, i);
    p[1] = 0.01f;
    const RwV3d at = {p[0], p[1], p[2]};
    qxpdata_plyr* rec = user_rec(e);
    spawn_bld_splat(get_art_id_by_blood_type(rec, 8), rec, &at, w.colour0(i), 150, 0.1f, 0.5f,
                    0.1f);
}

// ---- starting steps ----

pfx* zol_create(u32 id, f32 (*routine)(), s32 row) {
    // A bad row or a failed creation gives null, so starters must check the result before they
    // texture or bind it.
    if (row < 0 || row >= IZK_PFX_ROWS) return nullptr;
    pfx* e = nullptr;
    if (!create_pfx(id, id, routine, &e, &izk_pfx_table[row])) return nullptr;
    if (e) e->sort_bias = -1000.0f;
    return e;
}

namespace {

// Art ids already reported missing; a missing art is told once.
constexpr s32 kReportedKept = 32;
u32 g_reported[kReportedKept];
s32 g_reported_count = 0;

void report_missing_art(u32 art) {
    for (s32 k = 0; k < g_reported_count; ++k)
        if (g_reported[k] == art) return;
    // When the list is full a new id is still printed but not remembered, so it prints again at
    // its next report.
    if (g_reported_count < kReportedKept) g_reported[g_reported_count++] = art;
    OSReport("Effect art %08X missing: drawn untextured\n", art);
}

} // namespace

void zol_texture(pfx* e, s32 slot, u32 art, const zol_flipbook* fb) {
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, slot, art);
    if (!inst->texture) report_missing_art(art);
    if (fb) {
        pfx_texture_animate(inst, fb->sheet, fb->cell_w, fb->cell_h, fb->frames, fb->ticks);
        // Cleared after the animate call, so that no loop setting made there can stand.
        inst->flipbook.loop = 0;
    }
}

s32 zol_shared_slot(const qxobj* obj) {
    if (obj && obj->oid == 0x1001) return 3;
    if (obj && obj->oid == 0x1002) return 9;
    return 18;
}

// Capacity can only be lowered: with 200 in the row, asking for 50 gives 50 and asking for 300
// leaves 200. Lowered below the live count, it makes zol_births refuse until enough particles are
// gone.
void zol_set_rates(pfx* e, s32 births, s32 capacity) {
    e->instance.spawn.birth_rate = births;
    if (capacity < e->instance.capacity) e->instance.capacity = capacity;
}

void zol_bind_to_obj(pfx* e, qxobj* obj) {
    pfx_bind_emitter_to_obj(e, obj, 0);
}

qxobj* zol_emitter_obj(const pfx* e) {
    qxhdr* h = qxitem_get(&e->emitter_obj);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// Destroys whatever the emitter handle holds without looking at the ownership flag, so call it
// only for an effect that made its own object. Handle and flag are cleared afterwards so the
// object is not released twice.
void zol_destroy_own_obj(pfx* e) {
    if (qxhdr* o = qxitem_get(&e->emitter_obj)) qxhdr_destroy(o);
    qxitem_clear(&e->emitter_obj);
    e->flags &= static_cast<u8>(~PFX_OWNS_EMITTER_OBJ);
}

// Routines with an object of their own should leave through here on every path, failures included,
// or the object outlives the effect.
f32 zol_result_own(pfx* e, bool go_on) {
    if (go_on) return 1.0f;
    zol_destroy_own_obj(e);
    return -1.0f;
}

void zol_place_own_obj(pfx* e, const RwV3d& at) {
    if (qxobj* o = zol_emitter_obj(e)) {
        o->pos = at;
        update_qxobj(o);
    }
}

// Takes x and z from the struck object and the height from the projectile: struck at (1, 0, 2) and
// projectile at (5, 1.5, 5) give (1, 1.5, 2). If one is null the other supplies everything; if
// both are, the origin.
RwV3d zol_strike_point(const qxobj* struck, const qxobj* proj) {
    const RwV3d s = struck ? struck->pos : proj ? proj->pos : RwV3d{0.0f, 0.0f, 0.0f};
    return {s.x, proj ? proj->pos.y : s.y, s.z};
}

// Unlike zol_life_unless_empty, this spends life even on the tick it finds no particles.
bool zol_life_while_live(pfx* e, f32& life) {
    if (!(life > 0.0f)) return false;
    life -= game_speed;
    return e->instance.live_count > 0;
}

bool zol_life_unless_empty(pfx* e, f32& life) {
    if (e->instance.live_count == 0 || !(life > 0.0f)) return false;
    life -= game_speed;
    return true;
}

// User word 0 is the life and word 2 a start delay, during which life is not spent. Particles are
// of two kinds, told apart by int7: smoke that fades, grows old and dies in the air, and drops
// that fall until they pass the floor and splat.
f32 zol_run_drip_trail(const zol_drip_trail& k, qxobj* source) {
    constexpr s32 kDrop = 1;
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE,
                          PFXPM_VELOCITY | PFXPM_AGE | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    const s32 fade = zol_step(20.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            const bool drop = w.i7_of(i) == kDrop;
            if (!drop && zol_fade(w.colour0(i)[3], fade, 29)) return true;
            if (drop && w.at0(i)[1] < 0.0f) {
                k.splat(e, w, i);
                return true;
            }
            // In effect a limit for smoke only, since drops are born at age 0 and the step below
            // never ages them.
            return w.age_of(i) > 120.0f;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_of(i) = std::min(w.size0_of(i) + 0.01f * game_speed, k.size_cap);
            if (w.i7_of(i) == kDrop)
                w.velocity(i)[1] -= 0.005f * game_speed;
            else
                for (s32 n = 0; n < k.ages; ++n)
                    w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    if (source && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        // The centre trails the source against its velocity: moving 0.5 a tick along z with behind
        // at 2, births are centred 1.0 back.
        const RwV3d c = {source->pos.x - source->vel.x * k.behind,
                         source->pos.y - source->vel.y * k.behind,
                         source->pos.z - source->vel.z * k.behind};
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d at;
            generate_sphere_table(1, &c, 1, &at, 0.1f, 0.14f);
            // Points from the new particle to the centre, so the puff drifts inwards at 0.01 a
            // tick.
            const RwV3d in = zol_unit({c.x - at.x, c.y - at.y, c.z - at.z});
            RwV3d v = {in.x * 0.01f, in.y * 0.01f, in.z * 0.01f};
            s32 kind = 0;
            if (randu0(100) < 2) {
                // Only the vertical part is replaced; a drop keeps its inward drift in x and z.
                v.y = -0.01f;
                kind = kDrop;
            }
            w.born(i, at, v, k.colour, k.size);
            // Needed for smoke as well, because born leaves int7 alone and the slot may still
            // carry a former drop's mark.
            w.i7_of(i) = kind;
        }
    }
    // Checked after the births, so an effect that starts empty gets its first particles before
    // emptiness can end it. With no source nothing is born and the trail runs out.
    return zol_life_unless_empty(e, user_float<0>(e)) ? 1.0f : -1.0f;
}

// The age field is used here as a mark, not a time: nothing advances it, so the exact comparison
// with kSplatMark holds. A marked particle leaves a splat where it meets the floor.
f32 zol_run_splash(const zol_splash& k) {
    constexpr f32 kSplatMark = 1.0f;
    pfx* e = apfx;
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE,
                          PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) return zol_result_own(e, false);
    pfx_instance* inst = &e->instance;
    // Taken before the walk removes anything, for the room forms that count from the start of the
    // tick.
    const s32 n0 = inst->live_count;
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            if (!(w.at0(i)[1] <= 0.0f)) return false;
            if (w.age_of(i) == kSplatMark)
                k.splat(e, w, i);
            else
                pfx_f32_at(w.pos0, w.rs, i)[1] = 0.01f;
            return true;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_forward(i);
            w.velocity(i)[1] -= 0.008f * game_speed;
            w.advance(i, game_speed);
        });
    qxobj* own = zol_emitter_obj(e);
    const s32 births = inst->spawn.birth_rate;
    if (own && zol_room(inst, k.room, n0, births)) {
        const RwMatrix* m = RwFrameGetMatrix(own->frame);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d local;
            local.x = sfrand(0.1f);
            local.y = 0.05f + sfrand(0.15f);
            local.z = sfrand(0.1f);
            RwV3d v;
            // The random velocity is drawn in the object's own frame and turned by its matrix, so
            // the spray follows the way the object faces.
            v3_x_mat(&v, &local, m);
            w.born(i, own->pos, v, k.colour, 0.15f);
            // Must come after born, which sets the age to 0.
            w.age_of(i) = randu0(100) < 10 ? kSplatMark : 0.0f;
        }
    }
    return zol_result_own(e, zol_life_unless_empty(e, user_float<0>(e)));
}

bool zol_life_left(pfx* e) {
    return zol_life_unless_empty(e, user_float<0>(e));
}

// A size already at or over the cap comes back unchanged, not cut down: with cap 1.0, 0.95 plus
// 0.1 gives 1.0, but 1.2 stays 1.2.
f32 zol_grow_to(f32 size, f32 rate, f32 cap) {
    if (size < cap) size = std::min(size + rate * game_speed, cap);
    return size;
}

// Compares squared distances from the origin in the floor plane; height is ignored and the edge
// itself counts as outside.
bool zol_inside_arena(const f32* p) {
    return p[0] * p[0] + p[2] * p[2] < arena_radius * arena_radius;
}

f32 zol_end_own(pfx* e) {
    return zol_result_own(e, zol_life_left(e));
}

// Applies the matrix axes without its position, so it suits directions, not points. For (0, 0, 1)
// the result is m.at.
RwV3d zol_turned(const RwMatrix& m, const RwV3d& v) {
    return {m.right.x * v.x + m.up.x * v.y + m.at.x * v.z,
            m.right.y * v.x + m.up.y * v.y + m.at.y * v.z,
            m.right.z * v.x + m.up.z * v.y + m.at.z * v.z};
}

// Looks only at the first item of the first process found under the pid; if that is not an effect
// the answer is null.
pfx* zol_find(u32 pid) {
    qxproc* p = find_qxproc_pid(pid);
    qxhdr* d = p ? first_qxhdr(&p->data_list) : nullptr;
    return d && d->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(d) : nullptr;
}

pfx* zol_handle(const qxitem& item) {
    qxhdr* r = qxitem_get(&item);
    return r && r->vtbl == &vtbl_pfx ? reinterpret_cast<pfx*>(r) : nullptr;
}

// Any plyr_obj other than p1_obj, null included, gives p1_obj.
qxobj* zol_other_fighter() {
    return plyr_obj == p1_obj ? p2_obj : p1_obj;
}

// ---- effect by id ----

namespace {

void id5_blood_ball() {
    start_vamp_f_blood_ball();
    if (plyr_pdata) plyr_bleed_mouth(plyr_pdata);
}
void id6_long_bomb() { start_pelskor_bomb(PELSKOR_LONG_THROW); }
void id7_short_bomb() { start_pelskor_bomb(PELSKOR_SHORT_THROW); }
void id8_trails() {
    start_bone_smoke_trail(0);
    start_bone_smoke_trail(1);
}
void id16_trail() { start_bone_smoke_trail(2); }
void id21_trail() { start_bone_smoke_trail(3); }
void id23_trail() { start_bone_smoke_trail(4); }
void id19_body_smoke() { start_body_smoke(plyr_obj, 50.0f); }
void id24_body_smoke() { start_body_smoke(zol_other_fighter(), 90.0f); }
void id29_body_smoke() { start_body_smoke(plyr_obj, 40.0f); }
void id33_body_smoke() { start_body_smoke(plyr_obj, 20.0f); }
void id9_body_bursts() { vordask_body_burst_both(60.0f); }
void id11_body_burst() { vordask_body_burst_self(20.0f); }
void id12_body_bursts() { vordask_body_burst_both(70.0f); }
void id17_supermove() { start_orbelth_supermove(2, plyr_obj, 60.0f); }
void id18_supermove_reaction() { start_orbelth_supermove_reaction(plyr_obj, 20.0f); }
void id20_lift_smoke() { start_orbelth_lift_smoke(20); }
void id26_lift_smoke() { start_orbelth_lift_smoke(26); }
void id27_lift_smoke() { start_orbelth_lift_smoke(27); }

// One entry per id; 0 does nothing until its effect is built.
constexpr void (*kById[VORDASK_IDS])() = {
    /*  0 */ make_fatman_barf,
    /*  1 */ start_pfx_fatman_belly_slam,
    /*  2 */ start_volkrash_charge_mist,
    /*  3 */ start_volkrash_surf,
    /*  4 */ start_vrego_eye_laser,
    /*  5 */ id5_blood_ball,
    /*  6 */ id6_long_bomb,
    /*  7 */ id7_short_bomb,
    /*  8 */ id8_trails,
    /*  9 */ id9_body_bursts,
    /* 10 */ start_okthar_zap,
    /* 11 */ id11_body_burst,
    /* 12 */ id12_body_bursts,
    /* 13 */ start_duskelvehra_skull,
    /* 14 */ start_zehnupavro_hat_throw,
    /* 15 */ start_ulvent_shadowkick,
    /* 16 */ id16_trail,
    /* 17 */ id17_supermove,
    /* 18 */ id18_supermove_reaction,
    /* 19 */ id19_body_smoke,
    /* 20 */ id20_lift_smoke,
    /* 21 */ id21_trail,
    /* 22 */ start_uzgrath_ground_pound,
    /* 23 */ id23_trail,
    /* 24 */ id24_body_smoke,
    /* 25 */ start_uzgrath_throw_bleed,
    /* 26 */ id26_lift_smoke,
    /* 27 */ id27_lift_smoke,
    /* 28 */ start_uzgrath_ball_smoke,
    /* 29 */ id29_body_smoke,
    /* 30 */ start_torch_fire_ball,
    /* 31 */ start_yrvan_soul_steal,
    /* 32 */ nullptr,
    /* 33 */ id33_body_smoke,
};

} // namespace

// Ids past the table and null entries do nothing. As id is unsigned, a negative number passed in
// becomes large and is turned away too.
void vordask_function(u32 id) {
    if (id >= VORDASK_IDS) return;
    if (void (*f)() = kById[id]) f();
}

// Lets a caller tell beforehand whether vordask_function would start something; for id 32 it is
// false.
bool vordask_id_bound(u32 id) {
    return id < VORDASK_IDS && kById[id] != nullptr;
}
