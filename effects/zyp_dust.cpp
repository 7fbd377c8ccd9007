/*
 * Raises dust puffs at feet and drum, blows dust across the drum arena, and shakes the drum. The
 * puff builders share build_puff, which fills the tables and writes the spawn and update programs.
 * Puff effects are created ahead of time into handles and stay idle between uses; firing one sets
 * its birth rate and a timer, and the per-tick routine stops the births when the timer runs out.
 * The arena dust instead runs steadily and ages its particles by hand. Drum shakes may overlap, so
 * they share a record of the drum's rest position.
 */
#include "effects/zyp_dust.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "kernel/qx_sobj.h"
#include "pfx/emitter.h"
#include "pfx/vm_spawn.h"
#include "pfx/vm_update.h"
#include "stage/bgnd.h"
#include "stage/bgnd2.h"

#include <algorithm>
#include <cmath>

// The tables are empty until a builder fills them. The register tables below point at these
// arrays, so they must outlive every effect that uses them.
f32 dust_puff_sizes[DUST_PUFF_LAST + 1] = {};
u32 dust_puff_alphas[DUST_PUFF_LAST + 1] = {};
f32 dust_puff_canvas_sizes[DUST_PUFF_CANVAS_LAST + 1] = {};
u32 dust_puff_canvas_alphas[DUST_PUFF_CANVAS_LAST + 1] = {};
u32 dust_alphas[DUST_AGE_LAST + 1] = {};
const pfx_reg_table dust_puff_size_table = {PFX_TYPE_FLOAT, DUST_PUFF_LAST + 1, dust_puff_sizes};
const pfx_reg_table dust_puff_alpha_table = {PFX_TYPE_COLOR, DUST_PUFF_LAST + 1, dust_puff_alphas};
const pfx_reg_table dust_puff_canvas_size_table = {PFX_TYPE_FLOAT, DUST_PUFF_CANVAS_LAST + 1,
                                                   dust_puff_canvas_sizes};
const pfx_reg_table dust_puff_canvas_alpha_table = {PFX_TYPE_COLOR, DUST_PUFF_CANVAS_LAST + 1,
                                                    dust_puff_canvas_alphas};
const pfx_reg_table dust_alpha_table = {PFX_TYPE_COLOR, DUST_AGE_LAST + 1, dust_alphas};

qxitem dust_puff_proc1_item = {};
qxitem dust_puff_pfx1_item = {};
qxitem dust_puff_proc2_item = {};
qxitem dust_puff_pfx2_item = {};
qxitem drum_dust_proc_item = {};
qxitem drum_dust_pfx_item = {};

namespace {

constexpr s32 kDrumArena = 4;
constexpr s32 kLeftFootBone = 10, kRightFootBone = 11;

// Size s0 + ds i / n and white fading out over n = last + 1 entries.
void fill_puff_tables(f32* sizes, u32* colours, s32 last, f32 s0, f32 ds) {
    const f32 n = f32(last + 1);
    for (s32 i = 0; i <= last; ++i) {
        const f32 u = f32(i) / n;
        sizes[i] = s0 + ds * u;
        pfx_native_set_rgba(&colours[i], 255.0f, 255.0f, 255.0f, 255.0f * (1.0f - u));
    }
}

// A corner and an extent, not a centre: x = -0.5 with dx = 1 covers -0.5 to 0.5.
struct box {
    f32 x, y, z, dx, dy, dz;
};
struct puff_kind {
    const char* name;
    f32* sizes;
    u32* colours;
    const pfx_reg_table* size_table;
    const pfx_reg_table* colour_table;
    s32 last;
    f32 size0, size_span;
    box position, velocity;
};

// The one spawn and update program of every puff.
void build_puff(pfx_instance* inst, const puff_kind& k, bool drift) {
    inst->name = k.name;
    fill_puff_tables(k.sizes, k.colours, k.last, k.size0, k.size_span);
    pfx_register_table(inst, 0, k.size_table);
    pfx_register_table(inst, 1, k.colour_table);
    pfx_spawn_block* s = &inst->spawn;
    const box& p = k.position;
    const box& v = k.velocity;
    pfxvm_spawn_box(s, PFXRF_POSITION, p.x, p.y, p.z, p.dx, p.dy, p.dz);
    pfxvm_spawn_box(s, PFXPP_VELOCITY, v.x, v.y, v.z, v.dx, v.dy, v.dz);
    pfxvm_spawn_link_to_table(s, PFXRF_SIZE, 0, PFXPP_AGE);
    pfxvm_spawn_link_to_table(s, PFXRF_COLOR, 1, PFXPP_AGE);
    pfx_program_block* u = &inst->program;
    pfxvm_update_add(u, PFXRF_POSITION, PFXPP_VELOCITY);
    if (drift) {
        pfxvm_update_add(u, PFXPP_VELOCITY, PFXEF_CONST_VEC);
        const RwV3d w = dust_wind_drift();
        pfx_set_constant_vector(inst, PFXEF_CONST_VEC, w.x, w.y, w.z);
    }
    pfxvm_update_link_to_table(u, PFXRF_SIZE, 0, PFXPP_AGE);
    pfxvm_update_link_to_table(u, PFXRF_COLOR, 1, PFXPP_AGE);
}

constexpr box kSmallVelocity = {-0.01f, 0.0f, -0.01f, 0.02f, 0.001f, 0.02f};
constexpr box kWideVelocity = {-0.02f, 0.0f, -0.02f, 0.04f, 0.001f, 0.04f};
constexpr box kWidePosition = {-0.5f, 0.0f, -0.5f, 1.0f, 0.03f, 1.0f};

// Uses the same arrays as the plain puff. The size range 0.25 + 0.75 must match there too, because
// whichever builder runs last refills the tables for all of them.
puff_kind large_kind(const char* name) {
    return {name, dust_puff_sizes, dust_puff_alphas, &dust_puff_size_table, &dust_puff_alpha_table,
            DUST_PUFF_LAST, 0.25f, 0.75f, kWidePosition, kWideVelocity};
}

// A puff effect into its handles; a failed creation leaves them empty.
pfx* start_puff(u32 id, s32 row, qxitem* proc, qxitem* record) {
    pfx* e = nullptr;
    qxproc* p = create_pfx(id, id, pfx_dust_puff_run, &e, &truv_pfx_table[row]);
    // Set on failure as well, so the handles do not keep an earlier effect.
    zyp_handle_set({proc, record}, p, e);
    return p ? e : nullptr;
}

// The rest position of each drum sub-object while shakes run on it: the first running shake's.
struct drum_rest {
    qxitem drum;
    RwV3d at;
    s32 shakes;
};
constexpr s32 kDrumRests = 4;
drum_rest drum_rests[kDrumRests] = {};

// Returns the record of a drum that is already shaking; otherwise takes a free slot and notes the
// current position. A second shake must not note its own start, since the drum may be off its rest
// height then. A slot is free when its drum is gone or no shake counts on it; with all four taken
// the result is null.
drum_rest* rest_of(qxsobj* s) {
    drum_rest* free_slot = nullptr;
    for (drum_rest& r : drum_rests) {
        qxhdr* held = qxitem_get(&r.drum);
        if (held == &s->header && r.shakes > 0) return &r;
        if (!free_slot && (!held || r.shakes <= 0)) free_slot = &r;
    }
    if (!free_slot) return nullptr;
    qxitem_set(&free_slot->drum, &s->header);
    free_slot->at = s->pos;
    // The caller adds itself to the count before it first sleeps; until then the slot still looks
    // free.
    free_slot->shakes = 0;
    return free_slot;
}

} // namespace

// Length 0.0005, along -x turned by 0.4 about y, the same angle the arena emitter gets: about
// (-0.00046, 0, 0.00019).
RwV3d dust_wind_drift() {
    return {-0.0005f * std::cos(0.4f), 0.0f, 0.0005f * std::sin(0.4f)};
}

// ---- builders ----

void qxpfx_spawnupdate_dust_puff(pfx_instance* inst) {
    const puff_kind k = {"dust_puff", dust_puff_sizes, dust_puff_alphas, &dust_puff_size_table,
                         &dust_puff_alpha_table, DUST_PUFF_LAST, 0.25f, 0.75f,
                         {-0.02f, 0.0f, -0.02f, 0.04f, 0.03f, 0.04f}, kSmallVelocity};
    // The arena is read when the builder runs, so the wind is fixed into the program at that
    // moment.
    build_puff(inst, k, current_bgnd == kDrumArena);
}

void qxpfx_spawnupdate_dust_puff_canvas(pfx_instance* inst) {
    const puff_kind k = {"dust_puff_canvas", dust_puff_canvas_sizes, dust_puff_canvas_alphas,
                         &dust_puff_canvas_size_table, &dust_puff_canvas_alpha_table,
                         DUST_PUFF_CANVAS_LAST, 0.1f, 0.4f, kWidePosition, kWideVelocity};
    build_puff(inst, k, false);
}

void qxpfx_spawnupdate_dust_puff_drum(pfx_instance* inst) {
    puff_kind k = large_kind("dust_puff_drum");
    k.position = {-1.5f, 0.0f, -1.5f, 3.0f, 0.03f, 3.0f};
    k.velocity = kSmallVelocity;
    build_puff(inst, k, true);
}

void qxpfx_spawnupdate_dust_puff_large(pfx_instance* inst) {
    build_puff(inst, large_kind("dust_puff_large"), current_bgnd == kDrumArena);
}

void qxpfx_spawnupdate_dust_wind(pfx_instance* inst) {
    inst->name = "dust_drum";
    // The colour index is an integer of its own, starting at 0. This program only reads it;
    // pfx_dust_drum_run does the counting.
    pfxvm_require_field(inst, PFXPP_INT7);
    for (s32 i = 0; i <= DUST_AGE_LAST; ++i)
        pfx_native_set_rgba(&dust_alphas[i], 255.0f, 255.0f, 255.0f,
                            255.0f * f32(i) / f32(DUST_AGE_LAST + 1));
    pfx_register_table(inst, 0, &dust_alpha_table);
    pfx_spawn_block* s = &inst->spawn;
    pfxvm_spawn_box(s, PFXRF_POSITION, -1.0f, 0.0f, -8.0f, 2.0f, 0.0f, 16.0f);
    // Toward -x at 0.025 to 0.1 a tick: the size reaches back from the corner.
    pfxvm_spawn_box(s, PFXPP_VELOCITY, -0.025f, 0.0f, -0.001f, -0.075f, 0.001f, 0.002f);
    pfxvm_spawn_value(s, PFXPP_INT7, 0.0f);
    pfxvm_spawn_link_to_table(s, PFXRF_COLOR, 0, PFXPP_INT7);
    pfxvm_update_add(&inst->program, PFXRF_POSITION, PFXPP_VELOCITY);
    pfxvm_update_link_to_table(&inst->program, PFXRF_COLOR, 0, PFXPP_INT7);
}

// ---- set-ups ----

void start_pfx_dust_puff_proc() {
    // One effect per foot, under one process id. The second is tried only if the first was
    // created.
    if (!start_puff(PID_DUST_PUFF, TRUV_DUST_PUFF, &dust_puff_proc1_item, &dust_puff_pfx1_item))
        return;
    start_puff(PID_DUST_PUFF, TRUV_DUST_PUFF, &dust_puff_proc2_item, &dust_puff_pfx2_item);
}

void start_pfx_dust_puff_canvas_proc() {
    start_puff(PID_DUST_PUFF_CANVAS, TRUV_DUST_PUFF_CANVAS, &dust_puff_canvas_proc1_item,
               &dust_puff_canvas_pfx1_item);
}

void start_pfx_drum_dust_proc() {
    start_puff(PID_DRUM_DUST, TRUV_DUST_PUFF_DRUM, &drum_dust_proc_item, &drum_dust_pfx_item);
}

void start_pfx_large_dust_puff_proc() {
    start_puff(PID_LARGE_DUST_PUFF, TRUV_DUST_PUFF_LARGE, &large_dust_puff_proc_item,
               &large_dust_puff_pfx_item);
}

void start_pfx_dust_drum_arena() {
    pfx* e = nullptr;
    if (!create_pfx(PID_DUST_DRUM_ARENA, PID_DUST_DRUM_ARENA, pfx_dust_drum_run, &e,
                    &truv_pfx_table[TRUV_DUST_WIND]) ||
        !e)
        return;
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return;
    // The warm-up passes let the arena start with dust already in the air.
    e->instance.spawn.warmup_steps = DUST_WIND_WARMUP;
    // Holds the fraction of a tick carried between runs, so it has to start at 0.
    e->user[PFX_USER_FLOAT].f = 0.0f;
    o->pos = {10.0f, 0.0f, -4.0f};
    o->ang.y = 0.4f;
    o->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
    update_qxobj(o);
    e->sort_bias = -1000.0f;
}

// ---- firing ----

void start_pfx_dust_puff(qxobj* obj) {
    if (!obj) return;
    const zyp_handle feet[2] = {{&dust_puff_proc1_item, &dust_puff_pfx1_item},
                                {&dust_puff_proc2_item, &dust_puff_pfx2_item}};
    for (s32 f = 0; f < 2; ++f) {
        pfx* e = zyp_handle_get(feet[f]);
        if (!e) continue;
        // Bound again at each firing, so the same two effects serve whichever object stepped last.
        pfx_bind_emitter_to_obj_bone(e, obj, f == 0 ? kLeftFootBone : kRightFootBone);
        e->instance.spawn.birth_rate = 1;
        zyp_emission_timer(e) = 10.0f; // a new step starts the puff afresh
        e->sort_bias = -1000.0f;
    }
}

// Reuses the standing drum effect, placed at a fixed point; a hidden drum raises no dust.
void start_pfx_drum_dust_puff() {
    if (is_drum_hidden()) return;
    zyp_fire_timed({&drum_dust_proc_item, &drum_dust_pfx_item}, {-14.0f, 1.95f, 0.18f}, false, 1,
                   20.0f, 100.0f);
}

void shake_drum(qxsobj* drum) {
    qxhdr* data = nullptr;
    if (!create_qxproc_generic_tinystack(PID_DRUM_SHAKE, PRIORITY_DRUM_SHAKE, p_drum_shake,
                                         sizeof(qxpdata_drum_shake), &data) ||
        !data)
        return;
    auto* d = reinterpret_cast<qxpdata_drum_shake*>(data);
    // A null drum leaves the handle empty, and the process ends at its first check.
    qxitem_set(&d->drum, drum ? &drum->header : nullptr);
}

// Ten ticks of up and down. Each even step cuts the amplitude by a tenth and lifts, and the odd
// step after it lowers by the same amount: 0.09 up and down, then 0.081, ending at about 0.059.
// Changes are relative to the current height, so overlapping shakes add up.
f32 p_drum_shake() {
    const auto* d = reinterpret_cast<const qxpdata_drum_shake*>(apdata);
    qxhdr* h = d ? qxitem_get(&d->drum) : nullptr;
    if (!h) return -1.0f;
    auto* s = reinterpret_cast<qxsobj*>(h);
    drum_rest* rest = rest_of(s);
    if (!rest) return -1.0f;
    ++rest->shakes;
    f32 amplitude = 0.1f;
    for (s32 i = 0; i < 10; ++i) {
        if (i % 2 == 0) {
            amplitude *= 0.9f;
            s->pos.y += amplitude;
        } else {
            s->pos.y -= amplitude;
        }
        qxproc_sleep(1.0f);
        // The drum may have gone with its arena while the shake slept.
        if (qxitem_get(&rest->drum) != h) return -1.0f;
    }
    // Clears rounding errors and whatever another running shake had added; the last shake to
    // finish leaves the drum at rest.
    s->pos = rest->at;
    --rest->shakes;
    return -1.0f;
}

// ---- per-tick routines ----

f32 pfx_dust_puff_run() {
    pfx* e = apfx;
    f32& timer = zyp_emission_timer(e);
    if (timer > 0.0f)
        timer -= game_speed;
    else
        e->instance.spawn.birth_rate = 0;
    pfx_run_steps(&e->instance);
    return 1.0f;
}

// Turns game_speed into whole age steps and carries the remainder: at 0.4 a run, k is 0, 0, then 1
// with 0.2 left over. Each pass moves the dust, ages it, removes the dead, and releases more only
// when the draw is 0. All warm-up passes of one run use the same k.
f32 pfx_dust_drum_run() {
    pfx* e = apfx;
    f32& ticks = e->user[PFX_USER_FLOAT].f;
    ticks += game_speed;
    const s32 k = static_cast<s32>(ticks);
    ticks -= f32(k);
    zyp_warm_passes(&e->instance, [&](const zyp_particles& w, s32) {
        pfx_generic_update(e);
        if (w.bounce_i)
            for (s32 i = 0; i < w.inst->live_count; ++i) {
                s32& age = w.bounces_of(i);
                // The cap keeps the colour index inside dust_alphas; older dust stays at the last,
                // brightest entry.
                age = std::min(age + k, DUST_AGE_LAST);
            }
        pfx_generic_kill(e);
        if (randu0(10) == 0) pfx_emitter_run_frame(w.inst);
    });
    return 1.0f;
}
