#include "effects/zol_flames.h"

#include "effects/zol.h"
#include "fight/move_primitives.h" // ST_FROZEN
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <algorithm>
#include <bit>
#include <cstring>

const s32 torch_start_bone_id[2 * TORCH_SEGMENTS] = {24, 7, 7, 4, 10, 17, 8, 8, 5, 11,
                                                     15, 4, 4, 1, 10, 21, 8, 8, 5, 11};
const s32 torch_end_bone_id[2 * TORCH_SEGMENTS] = {20, 4, 4, 1, 7, 21, 5, 5, 2, 8,
                                                   20, 7, 7, 4, 7, 25, 5, 5, 2, 8};
const f32 torch_radius_table[TORCH_SEGMENTS] = {0.12f, 0.14f, 0.14f, 0.14f, 0.12f,
                                                0.12f, 0.14f, 0.14f, 0.14f, 0.12f};

namespace {

constexpr zol_flipbook kFlameBook = {64, 16, 16, 16, 2.0f};
constexpr s32 kHeadBone = 16;
constexpr s32 kNeckBone = 13;

struct flame_kind {
    u32 id;
    s32 row, births, bone;
    u32 art;
    s32 fade_out, floor; // alpha falls by trunc(fade_out x game_speed); removed below floor
    f32 rise;            // height (field 0x305) up to which a tongue only rises
    bool head;
};
constexpr flame_kind kLimbs = {TORCH_LIMB_FLAMES_ID, 21, 10, 0, 0x80EA000C, 15, 25, 0.14f, false};
constexpr flame_kind kHead = {VEZHRAK_HEAD_FLAMES_ID, 20, 5, kHeadBone, 0x80820014, 20, 30, 0.2f,
                              true};

void start_flames(const flame_kind& k, f32 (*routine)()) {
    qxobj* me = plyr_obj;
    if (!me) return;
    pfx* e = zol_create(k.id, routine, k.row);
    if (!e) return;
    zol_texture(e, zol_shared_slot(me), k.art, &kFlameBook);
    pfx_bind_emitter_to_obj_bone(e, me, k.bone);
    user_float<0>(e) = 0.0f;
    zol_set_rates(e, k.births, e->instance.capacity);
    set_user_obj(e, me);
    if (!k.head) user_int<0>(e) = 0;
}

bool hidden_in_effect(const qxobj* o, s32 bone) {
    return o->bones && bone < o->num_bones && (o->bones[bone].vis_flags & BONE_HIDDEN_IN_EFFECT);
}

// No tongues are born while the fighter is hidden or frozen, or his head is hidden.
bool may_emit(const flame_kind& k, const qxobj* me) {
    if (me->state_flags & QXOBJ_HIDDEN) return false;
    if ((p1_pdata && p1_pdata->state == ST_FROZEN) || (p2_pdata && p2_pdata->state == ST_FROZEN))
        return false;
    return !k.head || (!hidden_in_effect(me, kHeadBone) && !hidden_in_effect(me, kNeckBone));
}

// Tongue i of this tick's births at its place; returns its height h above the base point.
f32 place_limb_tongue(const zol_particles& w, s32 i, s32 j, s32 set, qxobj* me) {
    const s32 s = j % TORCH_SEGMENTS;
    const f32 r = torch_radius_table[s];
    const RwV3d a = zol_bone_pos(me, torch_start_bone_id[set * TORCH_SEGMENTS + s]);
    const RwV3d b = zol_bone_pos(me, torch_end_bone_id[set * TORCH_SEGMENTS + s]);
    const f32 t = frand(1.0f);
    const f32 h = frand(r);
    RwV3d p = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    p.x += sfrand(r);
    p.y += h;
    p.z += sfrand(r);
    w.set_at(i, p);
    f32* v = w.velocity(i);
    v[0] = 0.0f, v[1] = 0.007f + frand(0.005f), v[2] = 0.0f;
    w.size_of(i) = h > 0.1f ? 0.06f : h > 0.05f ? 0.09f : 0.12f;
    return h;
}

f32 place_head_tongue(const zol_particles& w, s32 i, const RwV3d& c) {
    const f32 h = frand(0.2f);
    RwV3d p = c;
    p.x += sfrand(0.1f);
    p.y += h;
    p.z += sfrand(0.1f);
    w.set_at(i, p);
    const RwV3d in = zol_unit({c.x - p.x, c.y - p.y, c.z - p.z});
    f32* v = w.velocity(i);
    v[0] = in.x * 0.00053f, v[1] = 0.005f + frand(0.005f), v[2] = in.z * 0.00053f;
    // The thresholds as the flames were tuned: almost every tongue is born at 0.1125.
    w.size_of(i) = h > 1.0f ? 0.075f : h > 0.0f ? 0.1125f : 0.15f;
    return h;
}

// One tick of the live tongues: the family's walk (a removed tongue's slot takes the last one,
// which is tested next) fused into one pass of fade, removal past AGE 120, rise, then move and
// grow or shrink. The colour is read once as a word and written whole into the current frame;
// its alpha also goes back into the previous frame, as the family changes it in place.
void age_tongues(const flame_kind& k, const zol_particles& w) {
    static_assert(std::endian::native == std::endian::little, "alpha is the colour word's top byte");
    // Locals throughout: the byte stores below could alias anything reached through a pointer.
    pfx_instance* const inst = w.inst;
    const f32 gs = game_speed;
    const s32 fade_out = zol_step(f32(k.fade_out));
    const s32 fade_in = zol_step(5.0f);
    const s32 floor = k.floor;
    const f32 rise = k.rise;
    const f32 grow = k.head ? -0.01f * gs : 0.01f * gs;
    const f32 bound = k.head ? 0.05f : 0.2f;
    const bool head = k.head;
    const std::ptrdiff_t rs = w.rs, ps = w.ps;
    u8 *const pos = w.pos, *const pos0 = w.pos0, *const col = w.col, *const col0 = w.col0;
    u8 *const size = w.size, *const size0 = w.size0;
    u8 *const vel = w.vel, *const age = w.age, *const f5 = w.f5, *const i7 = w.i7;
    s32 n = inst->live_count;
    for (s32 i = 0; i < n;) {
        const std::ptrdiff_t r = i * rs, q = i * ps;
        u8* c0 = col0 + r;
        u32 c;
        std::memcpy(&c, c0, 4);
        s32* kind = reinterpret_cast<s32*>(i7 + q);
        const s32 was = *kind;
        // Fading out: alpha falls, and the tongue goes below the floor.
        const s32 a = s32(c >> 24) - fade_out;
        if (was == 0 && a < floor) {
            zol_remove(w, i);
            n = inst->live_count;
            continue;
        }
        s32 alpha = was == 0 ? s32(u8(a)) : s32(c >> 24);
        c0[3] = u8(alpha);
        f32* t = reinterpret_cast<f32*>(age + q);
        if (*t > 120.0f) {
            zol_remove(w, i);
            n = inst->live_count;
            continue;
        }
        // Fading in up to 250; from then on (or once it fades out) kind 0.
        const bool in = was == 1 && alpha < 250;
        alpha = in ? s32(u8(std::min(alpha + fade_in, 255))) : alpha;
        if (!in) *kind = 0;
        c0[3] = u8(alpha);
        c = (c & 0x00FFFFFFu) | (u32(alpha) << 24);
        std::memcpy(col + r, &c, 4);
        *t += gs;
        // Rising straight up to the rise height, then moving with its velocity and changing
        // size.
        const f32* v = reinterpret_cast<const f32*>(vel + q);
        const f32 vy = v[1];
        f32* height = reinterpret_cast<f32*>(f5 + q);
        const f32 h = *height + vy * gs;
        *height = h;
        const bool up = h <= rise;
        const f32 s = *reinterpret_cast<const f32*>(size0 + r);
        const f32* from = reinterpret_cast<const f32*>(pos0 + r);
        f32* to = reinterpret_cast<f32*>(pos + r);
        const f32 x = from[0] + v[0] * gs, z = from[2] + v[2] * gs;
        to[0] = up ? from[0] : x;
        to[1] = from[1] + vy * gs;
        to[2] = up ? from[2] : z;
        const f32 changed = head ? std::max(s + grow, bound) : std::min(s + grow, bound);
        *reinterpret_cast<f32*>(size + r) = up ? s : changed;
        ++i;
    }
}

f32 run_flames(const flame_kind& k) {
    pfx* e = apfx;
    const zol_particles w(&e->instance, PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE,
                          PFXPM_VELOCITY | PFXPM_AGE | PFXPM_FLOAT5 | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    qxobj* me = user_obj(e);
    if (!me) return -1.0f;
    pfx_instance* inst = &e->instance;
    age_tongues(k, w);
    if (!may_emit(k, me)) return 1.0f;

    const s32 births = inst->spawn.birth_rate;
    if (!zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) return 1.0f;
    const s32 first = zol_births(inst, births);
    if (first < 0) return 1.0f;
    const RwV3d head = k.head ? zol_bone_pos(me, kHeadBone) : RwV3d{0, 0, 0};
    s32& set = user_int<0>(e);
    for (s32 j = 0; j < births; ++j) {
        const s32 i = first + j;
        const f32 h = k.head ? place_head_tongue(w, i, head) : place_limb_tongue(w, i, j, set, me);
        w.set_colour(i, 255, 255, 255, 95);
        w.age_of(i) = 0.0f;
        w.f5_of(i) = h;
        w.i7_of(i) = 1;
    }
    if (!k.head) set = set == 1 ? 0 : 1;
    return 1.0f;
}

} // namespace

void start_torch_flaming_limbs() {
    start_flames(kLimbs, pfx_torch_flaming_limbs);
}

void start_vezhrak_head_flames() {
    start_flames(kHead, pfx_vezhrak_head_flames);
}

f32 pfx_torch_flaming_limbs() {
    return run_flames(kLimbs);
}

f32 pfx_vezhrak_head_flames() {
    return run_flames(kHead);
}
