/*
 * Runs four particle effects whose particles are moved, aged and removed by hand here. The
 * starters create them from rows of truv_pfx_table and keep the object and the time or length in
 * user words; the run routines then work on apfx and return 1 to go on or -1 to end. Where a
 * routine both moves and adds particles, the living ones are handled first, so a newborn stays put
 * until the next run. The vomit and its splats are separate effects joined by acid_splat_pfx: a
 * landing drop writes particles straight into the splat record, whose own routine fades them.
 */
#include "effects/zyp_acid.h"

#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/texture_anim.h"

#include <algorithm>
#include <cmath>

// Both tables hold zeros until their builders fill them. They are shared by all effects of the
// kind, and a refill writes the same values.
u32 acid_steam_alphas[ACID_STEAM_LIFE + 1] = {};
u32 acid_splat_alphas[ACID_SPLAT_LIFE + 1] = {};
qxitem acid_splat_pfx = {};

namespace {

constexpr u32 kTongueId = 0x8031, kBarfId = 0x8030, kSplatId = 0x8033, kSteamId = 0x8034;

// The row names the art, the fighter picks the slot it is looked up in, so both players can run
// the same effect with their own art.
void texture_from(pfx* e, const qxobj* fighter, s32 row) {
    set_pfx_texture(&e->instance, zyp_shared_slot(fighter), truv_pfx_table[row].texture_art);
}

void flipbook_from(pfx* e, s32 row) {
    const pfx_template& t = truv_pfx_table[row];
    pfx_texture_animate(&e->instance, t.fb_sheet, t.fb_cell_w, t.fb_cell_h, t.fb_frames, t.fb_ticks);
    e->instance.flipbook.loop = t.fb_loop;
}

} // namespace

// ---- builders ----

void qxpfx_spawnupdate_acid_barf(pfx_instance*) {}
void qxpfx_spawnupdate_tongue_zogmar(pfx_instance*) {}

// The fixed axes are world X and Z, which lays the splat flat on the floor instead of turning it
// to the camera.
void qxpfx_spawnupdate_acid_splat(pfx_instance* inst) {
    inst->iflags |= PFXI_FIXED_AXES;
    inst->fixed_axes[0][0] = 1.0f, inst->fixed_axes[0][1] = 0.0f, inst->fixed_axes[0][2] = 0.0f;
    inst->fixed_axes[1][0] = 0.0f, inst->fixed_axes[1][1] = 0.0f, inst->fixed_axes[1][2] = 1.0f;
    inst->z_nudge = -0.05f;
    // One entry per whole tick of age, 0 to 40. Dividing by 41 keeps the last entry just visible:
    // alpha is 255 at age 0, about 131 at 20 and about 6 at 40.
    for (s32 a = 0; a <= ACID_SPLAT_LIFE; ++a)
        pfx_native_set_rgba(&acid_splat_alphas[a], 255.0f, 255.0f, 255.0f,
                            255.0f - 255.0f * static_cast<f32>(a) / 41.0f);
}

void qxpfx_spawnupdate_acid_steam(pfx_instance*) {
    for (s32 a = 0; a <= ACID_STEAM_LIFE; ++a)
        pfx_native_set_rgba(&acid_steam_alphas[a], 90.0f, 150.0f, 30.0f,
                            128.0f - 128.0f * static_cast<f32>(a) / 61.0f);
}

// ---- the tongue ----

void start_pfx_tongue_zogmar(qxobj* f, qxobj* t) {
    pfx* e = nullptr;
    if (!f || !create_pfx(kTongueId, kTongueId, pfx_tongue_zogmar_run, &e,
                          &truv_pfx_table[TRUV_TONGUE_ZOGMAR]) ||
        !e)
        return;
    pfx_bind_emitter_to_obj_bone(e, f, TONGUE_HEAD_BONE);
    e->sort_bias = -1000.0f;
    // A null target is accepted here; the first run then finds no object and ends the effect.
    pfx_user_item_set(e, PFX_USER_OBJ, t ? &t->header : nullptr);
    texture_from(e, f, TRUV_TONGUE_ZOGMAR);
    e->user[ACID_WORD_TIME].f = 0.0f;
}

f32 pfx_tongue_zogmar_run() {
    pfx* e = apfx;
    qxobj* t = zyp_user_obj(e);
    if (!t) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.pos) return 1.0f;
    const RwMatrix* m = e->instance.spawn.emitter_matrix;
    const RwV3d base = {m ? m->pos.x : 0.0f, (m ? m->pos.y : 0.0f) + 0.05f, m ? m->pos.z : 0.0f};
    RwV3d u = {t->pos.x - base.x, t->pos.y + 0.1f - base.y, t->pos.z - base.z};
    const f32 d = length_v3(&u);
    // With the target exactly at the base the direction stays zero, which avoids a division by
    // zero and leaves the particles at the base.
    if (d > 0.0f) scale_v3(&u, &u, 1.0f / d);
    f32& l = e->user[ACID_WORD_TIME].f;
    const f32 step = 0.25f * game_speed;
    // The length closes on the distance by at most one step and never passes it, so the tongue
    // shoots out and also draws in when the target comes nearer. It is a reference to the user
    // word, so it carries over to the next run.
    l = l < d ? std::min(l + step, d) : std::max(l - step, d);
    const s32 n = std::min(std::max(f32_to_s32(l / TONGUE_SPACING), 0), e->instance.capacity);
    const s32 live = e->instance.live_count;
    for (s32 j = 0; j < live; ++j) {
        // Particle 0 is the tip and n - 1 sits at the base; those from n on wait at the base too.
        // At length 0.5, n is 13, so particle 0 lies 0.45 out.
        const f32 along = j < n ? TONGUE_SPACING * static_cast<f32>(n - 1 - j) : 0.0f;
        w.set_at(j, base.x + u.x * along, base.y + u.y * along, base.z + u.z * along);
    }
    if (e->instance.spawn.birth_rate > 0) {
        const s32 born = zyp_engine_births(w);
        const RwV3d at = apfx_emitter_obj ? apfx_emitter_obj->pos : base;
        for (s32 b = 0; b < born; ++b)
            w.set_at(w.add(), at.x, at.y, at.z);
        // The particles are born in one go; clearing the rate stops more from being added, and the
        // same ones are placed anew on later runs.
        e->instance.spawn.birth_rate = 0;
    }
    return 1.0f;
}

// ---- the vomit and its splats ----

void start_pfx_acid_barf(qxobj* f, s32 n) {
    pfx* e = nullptr;
    if (!f || !create_pfx(kBarfId, kBarfId, pfx_acid_barf_run, &e, &truv_pfx_table[TRUV_ACID_BARF]) ||
        !e)
        return;
    pfx_bind_emitter_to_obj_bone(e, f, TONGUE_HEAD_BONE);
    e->sort_bias = -1000.0f;
    pfx_user_item_set(e, PFX_USER_OBJ, &f->header);
    texture_from(e, f, TRUV_ACID_BARF);
    flipbook_from(e, TRUV_ACID_BARF);
    e->user[ACID_WORD_TIME].f = static_cast<f32>(n);

    pfx* s = nullptr;
    create_pfx(kSplatId, kSplatId, pfx_acid_splat_run, &s, &truv_pfx_table[TRUV_ACID_SPLAT]);
    // Set even when creation failed: the reference is then empty, and drops vanish on landing
    // rather than marking an earlier vomit's splats. An older vomit still running also drops into
    // the newest record.
    qxitem_set(&acid_splat_pfx, s ? &s->header : nullptr);
    if (!s) return;
    s->sort_bias = -800.0f;
    texture_from(s, f, TRUV_ACID_SPLAT);
    flipbook_from(s, TRUV_ACID_SPLAT);
}

f32 pfx_acid_barf_run() {
    pfx* e = apfx;
    if (!zyp_user_obj(e)) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return -1.0f;
    const f32 gs = game_speed;
    const f32 g = 0.003f * gs;
    const RwMatrix* m = e->instance.spawn.emitter_matrix;
    pfx* sp = zyp_record(acid_splat_pfx);
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED,
        [&](s32 i) {
            const f32* p = w.at0(i);
            // The floor is y = 0, and falling below it is the one thing that removes a drop; its
            // age is not tested. The drop goes even if no splat can be born.
            if (!(p[1] < 0.0f)) return false;
            if (sp) {
                const zyp_particles s(&sp->instance);
                const s32 born = s.pos && s.age ? zyp_burst_births(s) : 0;
                for (s32 b = 0; b < born; ++b) {
                    const s32 k = s.add();
                    s.set_at(k, p[0], 0.01f, p[2]);
                    s.age_of(k) = 0.0f;
                    s.set_colour(k, acid_splat_alphas[0]);
                }
            }
            return true;
        },
        [&](s32 i) {
            w.advance(i, gs);
            // Velocity changes after the move, so a drop first travels at its old speed. At
            // game_speed 1, one rising at 0.03 stops climbing after ten ticks.
            w.velocity(i)[1] -= g;
            w.age_of(i) += gs;
        });
    f32& left = e->user[ACID_WORD_TIME].f;
    // Time left is counted in game speed: 10 ticks give births on 10 runs at game_speed 1 and on
    // 20 at 0.5.
    if (left > 0.0f) {
        left -= gs;
        const s32 born = zyp_engine_births(w);
        for (s32 b = 0; b < born; ++b) {
            const s32 i = w.add();
            const RwV3d lp = {sfrand(0.01f), 0.05f + sfrand(0.01f), 0.15f + sfrand(0.01f)};
            const RwV3d lv = {sfrand(0.02f), frand(0.03f), frand(0.02f)};
            RwV3d p = lp, v = lv;
            if (m) {
                // The offset and the velocity are in the head bone's space. The point takes the
                // matrix's translation, the velocity only its rotation; without a matrix both are
                // used as they are.
                p3_x_mat(&p, &lp, m);
                v3_x_mat(&v, &lv, m);
            }
            w.set_at(i, p.x, p.y, p.z);
            f32* vel = w.velocity(i);
            vel[0] = v.x, vel[1] = v.y, vel[2] = v.z;
            w.age_of(i) = 0.0f;
        }
    }
    // Drops in flight outlast the emission time. A run that leaves nothing alive ends the effect,
    // even with time left.
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

f32 pfx_acid_splat_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.pos || !w.pos0 || !w.age) return 1.0f;
    const f32 gs = game_speed;
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(ACID_SPLAT_LIFE); },
        [&](s32 i) {
            w.stay(i);
            w.set_colour(i, acid_splat_alphas[zyp_table_index(w.age_of(i), ACID_SPLAT_LIFE)]);
            w.age_of(i) += gs;
        });
    // Goes on even when empty, so that later drops still find the record.
    return 1.0f;
}

// ---- the steam ----

pfx* start_pfx_acid_steam(qxobj* f, qxobj* o, s32 n) {
    pfx* e = nullptr;
    if (!o || !create_pfx(kSteamId, kSteamId, pfx_acid_steam_run, &e, &truv_pfx_table[TRUV_ACID_STEAM]) ||
        !e)
        return nullptr;
    pfx_bind_emitter_to_obj(e, o, 0);
    e->sort_bias = -1000.0f;
    pfx_user_item_set(e, PFX_USER_OBJ, &o->header);
    texture_from(e, f, TRUV_ACID_STEAM);
    e->user[ACID_WORD_TIME].f = static_cast<f32>(n);
    return e;
}

f32 pfx_acid_steam_run() {
    pfx* e = apfx;
    qxobj* o = zyp_user_obj(e);
    if (!o) return -1.0f;
    const zyp_particles w(&e->instance);
    if (!w.usable()) return -1.0f;
    const f32 gs = game_speed;
    // A puff of age exactly 60 is still drawn with the last table entry; only a greater age
    // removes it.
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(ACID_STEAM_LIFE); },
        [&](s32 i) {
            w.advance(i, gs);
            w.set_colour(i, acid_steam_alphas[zyp_table_index(w.age_of(i), ACID_STEAM_LIFE)]);
            w.age_of(i) += gs;
        });
    f32& left = e->user[ACID_WORD_TIME].f;
    if (left > 0.0f) {
        left -= gs;
        const s32 born = zyp_burst_births(w);
        for (s32 b = 0; b < born; ++b) {
            const s32 i = w.add();
            const f32 x = sfrand(0.01f);
            const f32 y = 0.03f + frand(0.06f);
            const f32 z = sfrand(0.01f);
            // Births follow the body's current position, while puffs already in the air keep their
            // own course.
            w.set_at(i, o->pos.x + x, o->pos.y + y, o->pos.z + z);
            f32* v = w.velocity(i);
            v[0] = sfrand(0.01f);
            v[1] = frand(0.02f);
            v[2] = sfrand(0.01f);
            w.age_of(i) = 0.0f;
            w.set_colour(i, acid_steam_alphas[0]);
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}
