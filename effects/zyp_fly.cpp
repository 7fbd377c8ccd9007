/*
 * Keeps a swarm of flies circling a fighter and gets its buzzing started. The starter builds the
 * sine table, makes the effect and hands back the sound process; the per-tick routine drags a
 * centre after the fighter and places each fly around it from that table. Particle fields are
 * reused: the fade age holds the orbit radius, the bounce count the signed turn rate, and the age
 * the phase.
 */
#include "effects/zyp_fly.h"

#include "effects/zyp.h"
#include "effects/zyp_sine.h"
#include "effects/zyp_walk.h"
#include "fight/game.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"
#include "pfx/texture_anim.h"
#include "sound/snd_req.h"
#include "sound/vorqMusyX.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr s32 kSoundPriority = 27;

// The vtable test makes the cast valid; null tells the tick routine that the fighter is gone,
// which ends the swarm.
qxobj* fighter_of(const pfx* e) {
    qxhdr* h = pfx_user_item_get(e, FLY_FIGHTER);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

f32& centre(pfx* e, s32 axis) {
    return e->user[FLY_CENTRE + axis].f;
}

void centre_on(pfx* e, const qxobj* f) {
    centre(e, 0) = f->pos.x;
    centre(e, 1) = f->pos.y;
    centre(e, 2) = f->pos.z;
}

// A whole number of sine steps into 0 to 1023, negative ones included.
s32 wrap_step(f32 v) {
    // The remainder keeps the sign of a negative value: -5 % 1024 is -5, which becomes entry 1019.
    const s32 k = static_cast<s32>(v) % SOUL_SINE_STEPS;
    return k < 0 ? k + SOUL_SINE_STEPS : k;
}

} // namespace

void qxpfx_spawnupdate_fly_keshult(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_FLOAT5); // the orbit radius
    pfxvm_require_field(inst, PFXPP_INT7);   // sine steps per tick; negative: clockwise
}

qxproc* start_pfx_fly(qxobj* f) {
    if (!f) return nullptr;
    build_sine_table();
    pfx* e = nullptr;
    if (!create_pfx(PID_FLY_SWARM, PID_FLY_SWARM, pfx_fly_run, &e,
                    &truv_pfx_table[TRUV_FLY_KESHULT]) ||
        !e)
        return nullptr;
    pfx_bind_emitter_to_obj_bone(e, f, FLY_BONE);
    e->sort_bias = -1000.0f;
    pfx_user_item_set(e, FLY_FIGHTER, &f->header);
    centre_on(e, f);
    const pfx_template& t = truv_pfx_table[TRUV_FLY_KESHULT];
    set_pfx_texture(&e->instance, zyp_shared_art_slot(f), ART_FLY);
    pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames,
                        t.fb_ticks);
    e->instance.flipbook.loop = 1;
    return create_qxproc_generic_tinystack(PID_FLY_SOUND, kSoundPriority, p_fly_sound, 0, nullptr);
}

f32 pfx_fly_run() {
    pfx* e = apfx;
    qxobj* f = fighter_of(e);
    if (!f) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.usable() || !w.fade_f || !w.bounce_i) return 1.0f;
    const f32 speed = game_speed;

    const f32 dx = f->pos.x - centre(e, 0), dz = f->pos.z - centre(e, 2);
    const f32 d = std::sqrt(dx * dx + dz * dz);
    if (d > 0.0f) {
        // At speed 1 and 2 units away, step is 0.03 / 2 = 0.015 and the centre moves 2 * 0.015 =
        // 0.03. Only x and z follow.
        const f32 step = std::min(0.03f, d) * speed / d;
        centre(e, 0) += dx * step;
        centre(e, 2) += dz * step;
    }
    // The orbits may widen while the centre lags: 0.8 at the fighter, 0.9 at 4 units.
    const f32 widest = 0.8f + 0.025f * d;
    // The cap keeps a fast game from enlarging the random wander; the phase below still advances
    // by the full speed.
    const f32 g = std::min(speed, 1.0f);
    for (s32 i = 0; i < e->instance.live_count; ++i) {
        f32& radius = w.fade_of(i);
        // One draw after another: the wander outward, inward and either way.
        const f32 out = frand(0.025f * d);
        const f32 in = frand(0.003f);
        const f32 either = sfrand(0.05f);
        radius = std::clamp(radius + g * (out - in + either), 0.3f, widest);
        f32& age = w.age_of(i);
        const s32 k = wrap_step(age * static_cast<f32>(w.bounces_of(i)));
        // Reading 256 steps ahead, a quarter turn, gives the cosine: k = 1000 reads entry 232. The
        // height stays as drawn at birth.
        w.set_at(i, centre(e, 0) + radius * soul_sine[(k + 256) % SOUL_SINE_STEPS], w.at0(i)[1],
                 centre(e, 2) + radius * soul_sine[k]);
        age += speed;
    }

    if (e->instance.spawn.birth_rate != 0) {
        const s32 n = zyp_burst_births(w);
        for (s32 b = 0; b < n; ++b) {
            const s32 i = w.add();
            w.fade_of(i) = 0.4f + frand(0.5f);
            const f32 x = sfrand(8.0f);
            const f32 y = 1.25f + sfrand(0.5f);
            const f32 z = sfrand(8.0f);
            w.set_at(i, x, y, z); // x and z are replaced on the next tick
            centre_on(e, f);
            const u32 phase = randu0(SOUL_SINE_STEPS);
            w.age_of(i) = static_cast<f32>(phase);
            const s32 turn = 5 + static_cast<s32>(randu0(15));
            // The sign follows the starting phase, so roughly half the flies circle each way.
            w.bounces_of(i) = phase > 512 ? turn : -turn;
        }
        e->instance.spawn.birth_rate = 0;
    }
    return 1.0f;
}

f32 p_fly_sound() {
    while (display_off == 1 || f_load_finished == 0)
        qxproc_sleep(1.0f);
    // Asked again every tick while the bank cannot play it.
    vorqSoundHandle h = nullptr;
    while (!vorqSoundIsValid(h)) {
        qxproc_sleep(1.0f);
        h = snd_req(SND_FLIES);
    }
    return -1.0f;
}
