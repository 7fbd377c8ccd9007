/*
 * Three cold-mist effects hang on a fighter's bone. The builders fill the size and colour tables
 * that the particles read by age; the starters create an effect, bind it to its bone and store the
 * fighter's object in its user words. The per-tick routines pick up the running effect from apfx,
 * fetch that object again and end with -1 once it is gone. The two body mists move their wisps by
 * hand and add new ones through the bone's matrix, while the breath leaves movement and emission
 * to the engine and only times the puffs.
 */
#include "effects/zyp_mist.h"

#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "fight/move_primitives.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "rig/bones.h"
#include "rig/plyr.h"

#include <cmath>

// One entry for each whole age from 0 to the life inclusive, hence the + 1 in every size. The
// tables are global, so all running mists of a kind read the same values.
f32 volkrashette_mist_sizes[VOLKRASHETTE_MIST_LIFE + 1] = {};
u32 volkrashette_mist_alphas[VOLKRASHETTE_MIST_LIFE + 1] = {};
f32 volkrash_mist_sizes[VOLKRASH_MIST_LIFE + 1] = {};
u32 volkrash_mist_alphas[VOLKRASH_MIST_LIFE + 1] = {};
f32 volkrash_breath_mist_sizes[BREATH_MIST_LIFE + 1] = {};
u32 volkrash_breath_mist_alphas[BREATH_MIST_LIFE + 1] = {};
const pfx_reg_table volkrash_breath_mist_alpha_table = {PFX_TYPE_COLOR, BREATH_MIST_LIFE + 1,
                                                        volkrash_breath_mist_alphas};
const pfx_reg_table volkrash_breath_mist_size_table = {PFX_TYPE_FLOAT, BREATH_MIST_LIFE + 1,
                                                       volkrash_breath_mist_sizes};

namespace {

constexpr s32 kMouthBone = 16, kHeadBone = 13;
constexpr s32 kLeftArmBone = 20, kRightArmBone = 21;
constexpr s32 kVolkrash = 19;

u32 mist_white(f32 alpha) {
    u32 c = 0;
    pfx_native_set_rgba(&c, 255.0f, 255.0f, 255.0f, alpha);
    return c;
}

// The vtable compare guards the cast: the item comes back as a plain qxhdr, and one that is not a
// qxobj is treated like a reference that has emptied.
qxobj* bound_obj(const pfx* e) {
    qxhdr* h = pfx_user_item_get(e, MIST_OBJ);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// An object without bones, or with too few to have this one, counts as not hidden, so the mist
// goes on.
bool bone_hidden(const qxobj* o, s32 b) {
    return o->bones && b < o->num_bones && (o->bones[b].vis_flags & BONE_HIDDEN);
}

// The head or the mouth hidden: a finishing move has taken them.
bool head_hidden(const qxobj* o) {
    return bone_hidden(o, kHeadBone) || bone_hidden(o, kMouthBone);
}

// A fade-in over the first `rise` entries, then a fade-out to the last, at most alpha 100.
void fill_wisps(f32* sizes, u32* colours, s32 last, s32 rise) {
    // n is one more than the last index, so neither fade reaches zero inside the table. With last
    // 70 and rise 10, alpha is 0 at entry 0, about 81.8 at entry 9 (900 / 11), 100 at entry 10 and
    // about 1.6 at entry 70, while the size shrinks from 0.1 to about 0.0014.
    const f32 n = static_cast<f32>(last + 1);
    for (s32 i = 0; i <= last; ++i) {
        const f32 fi = static_cast<f32>(i);
        sizes[i] = 0.1f * (1.0f - fi / n);
        const f32 a =
            i < rise
                ? 100.0f * fi / static_cast<f32>(rise + 1)
                : 100.0f * (1.0f - (fi - static_cast<f32>(rise)) / (n - static_cast<f32>(rise)));
        colours[i] = mist_white(a);
    }
}

// Gives null when the effect could not be created, so a starter must test the result before it
// writes further user words. Storing the object here is what lets bound_obj find it on later
// ticks.
pfx* bound_mist(u32 pid, f32 (*routine)(), s32 row, qxobj* obj, s32 bone) {
    pfx* e = nullptr;
    if (!create_pfx(pid, pid, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    pfx_bind_emitter_to_obj_bone(e, obj, bone);
    e->sort_bias = -1000.0f;
    pfx_user_item_set(e, MIST_OBJ, &obj->header);
    return e;
}

// The body mists' walk: removal past life (the moved particle tested next), the velocity before
// gravity, size and colour by the age before it grows.
void drift(const zyp_particles& w, const f32* sizes, const u32* colours, s32 life) {
    const f32 speed = game_speed;
    const f32 g = 0.0002f * speed;
    const zyp_age_tables t = {sizes, colours, life, false};
    // Removal needs an age strictly above the life, so a wisp of exactly that age still shows the
    // last table entry. Speed, gravity and ageing all scale with game_speed, which keeps the path
    // alike when the game is slowed.
    zyp_hand_walk(
        w, ZYP_MOVED_RETESTED, [&](s32 i) { return w.age_of(i) > f32(life); },
        [&](s32 i) {
            w.advance(i, speed);
            w.velocity(i)[1] -= g;
            zyp_age_step(w, i, t, speed);
        });
}

// A new wisp at the point and velocity in the bone's frame.
void add_wisp(const zyp_particles& w, const RwMatrix* m, const RwV3d& at, const RwV3d& vel) {
    // A wisp is born with alpha 0 and size 0.1, the same as entry 0 of its tables, so it fades in
    // without a flash before drift first colours it.
    const s32 i = w.add();
    RwV3d p, v;
    // The point must take on the bone's position and the velocity only its orientation, so the two
    // go through different transforms.
    p3_x_mat(&p, &at, m);
    v3_x_mat(&v, &vel, m);
    w.set_at(i, p.x, p.y, p.z);
    f32* pv = w.velocity(i);
    pv[0] = v.x, pv[1] = v.y, pv[2] = v.z;
    w.age_of(i) = 0.0f;
    w.set_size(i, 0.1f);
    u32 c = 0;
    pfx_native_set_rgba(&c, 200.0f, 200.0f, 200.0f, 0.0f);
    w.set_colour(i, c);
}

} // namespace

// A null object counts as dead, so callers stop emitting. With no fighter record the state test is
// skipped and the hidden flag alone decides.
s32 player_is_dead_or_hidden(const qxobj* obj) {
    if (!obj) return 1;
    const qxpdata_plyr* r = obj == p1_obj ? p1_pdata : p2_pdata;
    if (r && (r->state == ST_LYING || r->state == ST_DIZZY)) return 1;
    return (obj->state_flags & QXOBJ_HIDDEN) ? 1 : 0;
}

// ---- builders ----

void qxpfx_spawnupdate_mist_volkrashette(pfx_instance* inst) {
    fill_wisps(volkrashette_mist_sizes, volkrashette_mist_alphas, VOLKRASHETTE_MIST_LIFE, 10);
    // drift moves the wisps by their velocity and add_wisp writes it, so the particles must carry
    // that field.
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_mist_volkrash(pfx_instance* inst) {
    fill_wisps(volkrash_mist_sizes, volkrash_mist_alphas, VOLKRASH_MIST_LIFE, 5);
    pfxvm_require_field(inst, PFXPP_VELOCITY);
}

void qxpfx_spawnupdate_mist_volkrash_breath(pfx_instance* inst) {
    // The breath runs opposite to the wisps in size: it swells from 0 to about 0.098 (0.1 * 45 /
    // 46) while its alpha falls from 100 to about 2.2.
    const f32 n = static_cast<f32>(BREATH_MIST_LIFE + 1);
    for (s32 i = 0; i <= BREATH_MIST_LIFE; ++i) {
        const f32 u = static_cast<f32>(i) / n;
        volkrash_breath_mist_sizes[i] = 0.1f * u;
        volkrash_breath_mist_alphas[i] = mist_white(100.0f * (1.0f - u));
    }
    // Slots 0 and 1 are the numbers the table links below refer to: 0 for colour, 1 for size.
    // Change them together.
    pfx_register_table(inst, 0, &volkrash_breath_mist_alpha_table);
    pfx_register_table(inst, 1, &volkrash_breath_mist_size_table);
    // The mouth of the fighter whose set-up runs.
    const bool volkrash = plyr_pdata && plyr_pdata->fighter_id == kVolkrash;
    pfx_spawn_block* s = &inst->spawn;
    // With no fighter record set, the other fighter's mouth point is used.
    if (volkrash)
        pfxvm_spawn_point(s, PFXRF_POSITION, 0.0f, 0.025f, 0.12f);
    else
        pfxvm_spawn_point(s, PFXRF_POSITION, 0.0f, 0.05f, 0.13f);
    // Forward out of the mouth, slightly downward.
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.001f, -0.004f, 0.004f, 0.002f, -0.002f, 0.002f);
    // The links are made twice: the spawn block gives a particle its values at birth, the update
    // program those of each later tick.
    pfxvm_spawn_link_to_table(s, PFXRF_COLOR, 0, PFXPP_AGE);
    pfxvm_spawn_link_to_table(s, PFXRF_SIZE, 1, PFXPP_AGE);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_link_to_table(&inst->program, PFXRF_COLOR, 0, PFXPP_AGE);
    pfxvm_update_link_to_table(&inst->program, PFXRF_SIZE, 1, PFXPP_AGE);
}

// ---- starters ----

void start_pfx_mist_volkrashette(qxobj* obj) {
    if (!obj) return;
    bound_mist(PID_VOLKRASHETTE_MIST, pfx_volkrashette_mist_run, TRUV_MIST_VOLKRASHETTE, obj,
               kMouthBone);
}

void start_pfx_mist_volkrash(qxobj* obj) {
    if (!obj) return;
    // The arm mist's routine takes its directions from soul_sine, so the table must be built
    // before the first tick.
    build_sine_table();
    pfx* left =
        bound_mist(PID_VOLKRASH_MIST, pfx_volkrash_mist_run, TRUV_MIST_VOLKRASH, obj, kLeftArmBone);
    // If the first arm fails the second is not tried; if only the second fails, the first arm's
    // mist runs on alone.
    if (!left) return;
    left->user[MIST_SIDE].i = 1;
    pfx* right = bound_mist(PID_VOLKRASH_MIST, pfx_volkrash_mist_run, TRUV_MIST_VOLKRASH, obj,
                            kRightArmBone);
    if (!right) return;
    right->user[MIST_SIDE].i = 0;
}

void start_pfx_breath_mist(qxobj* obj) {
    if (!obj) return;
    pfx* e = bound_mist(PID_BREATH_MIST, pfx_volkrash_breath_mist_run, TRUV_MIST_VOLKRASH_BREATH,
                        obj, kMouthBone);
    if (!e) return;
    // No pause and a full breath timer make the first puff start at once.
    e->user[BREATH_PAUSE_TIMER].f = 0.0f;
    e->user[BREATH_TIMER].f = BREATH_TICKS;
}

// ---- per-tick routines ----

f32 pfx_volkrashette_mist_run() {
    pfx* e = apfx;
    const qxobj* o = bound_obj(e);
    if (!o) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    // The old wisps are moved before the hidden test, so they drift on and fade out even while no
    // new ones may be born.
    drift(w, volkrashette_mist_sizes, volkrashette_mist_alphas, VOLKRASHETTE_MIST_LIFE);
    const RwMatrix* m = e->instance.spawn.emitter_matrix;
    if (player_is_dead_or_hidden(o) || head_hidden(o) || !m) return 1.0f;
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        f32 p[3];
        const f32 origin[3] = {0.0f, 0.0f, 0.0f};
        // The absolute values fold the random point into the part above and behind the bone:
        // (0.05, -0.06, 0.08) becomes (0.05, 0.21, -0.08).
        rnd_sphere(p, origin, 0.1f, 0.1f, 0);
        // Above the bone and behind it.
        const RwV3d at = {p[0], std::fabs(p[1]) + 0.15f, -std::fabs(p[2])};
        const f32 vx = sfrand(0.0025f);
        const f32 vy = frand(0.004f);
        const f32 vz = -frand(0.007f);
        add_wisp(w, m, at, {vx, vy, vz});
    }
    return 1.0f;
}

f32 pfx_volkrash_mist_run() {
    pfx* e = apfx;
    const qxobj* o = bound_obj(e);
    if (!o) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return 1.0f;
    drift(w, volkrash_mist_sizes, volkrash_mist_alphas, VOLKRASH_MIST_LIFE);
    const RwMatrix* m = e->instance.spawn.emitter_matrix;
    if (player_is_dead_or_hidden(o) || !m) return 1.0f;
    // The two arms mirror each other along the bone's x axis: side 1 places wisps from 0.03 to
    // 0.33, side 0 from -0.03 to -0.33.
    const bool outward = e->user[MIST_SIDE].i == 1;
    const s32 n = zyp_engine_births(w);
    for (s32 b = 0; b < n; ++b) {
        const f32 along = 0.03f + frand(0.3f);
        // One random index serves both velocity parts. The z part reads 256 entries further on,
        // and the modulo wraps it back to the start of the table. With x left at 0, a wisp leaves
        // across the arm and not along it.
        const s32 a = s32(randu0(SOUL_SINE_STEPS));
        const RwV3d at = {outward ? along : -along, 0.01f, 0.0f};
        add_wisp(w, m, at,
                 {0.0f, 0.003f * soul_sine[a], 0.003f * soul_sine[(a + 256) % SOUL_SINE_STEPS]});
    }
    return 1.0f;
}

f32 pfx_volkrash_breath_mist_run() {
    pfx* e = apfx;
    const qxobj* o = bound_obj(e);
    if (!o) return -1.0f;
    f32& pause = e->user[BREATH_PAUSE_TIMER].f;
    f32& breath = e->user[BREATH_TIMER].f;
    // Warm-up steps are run as extra passes within one tick, then cleared so that they are not
    // repeated: 10 steps give 11 passes now and one on the next tick.
    const s32 passes = e->instance.spawn.warmup_steps + 1;
    e->instance.spawn.warmup_steps = 0;
    for (s32 k = 0; k < passes; ++k) {
        pfx_generic_update(e);
        pfx_generic_kill(e);
        // Particles already out have been updated and killed by now, so they still age. Both
        // timers stand still until the fighter can breathe again, and any warm-up passes left are
        // dropped.
        if (player_is_dead_or_hidden(o) || head_hidden(o)) return 1.0f;
        // At game speed 1, 45 passes emit and the last of them sets the pause to 60. The next 60
        // passes only count it down, each refilling the breath timer, so a full puff follows: a
        // cycle of 105 ticks.
        if (pause <= 0.0f) {
            pfx_emitter_run_frame(&e->instance);
            breath -= game_speed;
            if (breath <= 0.0f) pause = BREATH_PAUSE;
        } else {
            breath = BREATH_TICKS;
            pause -= game_speed;
        }
    }
    return 1.0f;
}
