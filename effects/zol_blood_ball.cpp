/*
 * Launch and impact effects of a thrown ball. Each starter creates the effect record, textures it,
 * fills its user words and keeps the ball by weak reference. From then on the per-frame routine
 * reads its state from apfx, walks the survivors from the previous frame into the current one,
 * adds newborns behind them and lets zol_life_left decide whether it runs again. The burst also
 * has a frame object of its own, placed by the starter and destroyed on both of the routine's
 * ending paths.
 */
#include "effects/zol_blood_ball.h"

#include "assets/section.h"
#include "effects/blood.h"
#include "effects/blood_drops.h"
#include "effects/zol.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "kernel/utils.h"
#include "platform/kit3d/RwFrame.h"

#include <algorithm>

namespace {

constexpr s32 kTrailRow = 14;
constexpr s32 kBurstRow = 15;
constexpr zol_flipbook kTrailBook = {64, 16, 16, 16, 1.0f};
constexpr zol_flipbook kBurstBook = {64, 16, 16, 16, 4.0f};
constexpr u32 kPosColSize = PFXRM_POSITION | PFXRM_COLOR | PFXRM_SIZE;
constexpr f32 kLife = 300.0f;
constexpr f32 kStartDelay = 5.0f;
constexpr f32 kMaxAge = 120.0f;
// Trail particle kinds in the integer field.
constexpr s32 kPuff = 0;
constexpr s32 kDrop = 1;
// The burst's AGE is a mark, never a clock.
constexpr f32 kSplatMark = 1.0f;

// A drop that reached the floor: rests at 0.01 and lays one splat of the thrower's blood.
void land(pfx* e, const zol_particles& w, s32 i) {
    // The previous frame's record is written, as the walk tests particles there. The height is set
    // first so that the splat's point, copied from it, also lies at 0.01.
    f32* p = pfx_f32_at(w.pos0, w.rs, i);
    p[1] = 0.01f;
    const RwV3d at = {p[0], p[1], p[2]};
    qxpdata_plyr* thrower = user_rec(e);
    spawn_bld_splat(get_art_id_by_blood_type(thrower, 8), thrower, &at, w.colour0(i), 150, 0.1f,
                    0.5f, 0.1f);
}

void dress(pfx* e, qxpdata_plyr* thrower, const zol_flipbook& fb) {
    zol_texture(e, get_shared_art_section_for_plyr_pdata(thrower), BLOOD_BALL_ART, &fb);
}

} // namespace

// ---- trail ----

void start_vamp_f_blood_ball_trail(qxobj* ball, qxpdata_plyr* thrower) {
    pfx* e = zol_create(BLOOD_BALL_TRAIL_ID, pfx_vamp_f_blood_ball_trail_proc, kTrailRow);
    if (!e) return;
    dress(e, thrower, kTrailBook);
    if (ball) zol_bind_to_obj(e, ball);
    user_float<0>(e) = kLife;
    user_float<1>(e) = 0.0f;
    user_float<2>(e) = kStartDelay;
    set_user_rec(e, thrower);
    // The routine finds the ball through this reference, so once the ball is gone births stop and
    // the remaining particles run out.
    set_user_obj(e, ball);
}

f32 pfx_vamp_f_blood_ball_trail_proc() {
    pfx* e = apfx;
    f32& delay = user_float<2>(e);
    if (delay > 0.0f) {
        delay -= game_speed;
        return 1.0f;
    }
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE | PFXPM_INT7);
    if (!w.ok) return -1.0f;
    pfx_instance* inst = &e->instance;
    qxobj* ball = user_obj(e);
    const s32 fade = zol_step(20.0f);
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            const bool drop = w.i7_of(i) == kDrop;
            // Puffs alone fade. At game speed 1 the alpha falls from 255 to 35 in eleven passes,
            // and the twelfth, which would give 15, removes the puff. Below game speed 0.05 the
            // step truncates to 0, and AGE is then what removes it.
            if (!drop && zol_fade(w.colour0(i)[3], fade, 29)) return true;
            if (w.age_of(i) > kMaxAge) return true;
            // A drop neither fades nor ages, so it leaves here or with the whole effect.
            if (drop && w.at0(i)[1] < 0.0f) {
                land(e, w, i);
                return true;
            }
            return false;
        },
        [&](s32 i) {
            w.colour_forward(i);
            w.size_of(i) = std::min(w.size0_of(i) + 0.01f * game_speed, 0.1f);
            if (w.i7_of(i) == kDrop)
                w.velocity(i)[1] -= 0.005f * game_speed;
            else
                w.age_of(i) += game_speed;
            w.advance(i, game_speed);
        });
    const s32 births = inst->spawn.birth_rate;
    // Survivors are counted after the removals, and this form lets live plus births come up to
    // exactly the capacity.
    if (ball && zol_room(inst, ZOL_ROOM_AFTER_PLUS1, 0, births)) {
        const RwV3d c = {ball->pos.x - ball->vel.x * 1.5f, ball->pos.y - ball->vel.y * 1.5f,
                         ball->pos.z - ball->vel.z * 1.5f};
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            RwV3d at;
            generate_sphere_table(1, &c, 1, &at, 0.1f, 0.14f);
            const RwV3d in = zol_unit({c.x - at.x, c.y - at.y, c.z - at.z});
            w.set_at(i, at);
            f32* v = w.velocity(i);
            v[0] = in.x * 0.01f, v[1] = in.y * 0.01f, v[2] = in.z * 0.01f;
            w.age_of(i) = 0.0f;
            w.i7_of(i) = kPuff;
            // A drop keeps its inward x and z motion; its vertical speed is replaced so that it
            // starts downward.
            if (randu0(100) < 2) {
                v[1] = -0.01f;
                w.i7_of(i) = kDrop;
            }
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.09f;
        }
    }
    zol_count_down(user_float<1>(e));
    return zol_life_left(e) ? 1.0f : -1.0f;
}

// ---- impact burst ----

void start_vamp_f_blood_ball_explode(qxobj* ball, qxobj* victim, qxpdata_plyr* thrower) {
    pfx* e = zol_create(BLOOD_BALL_BURST_ID, pfx_vamp_f_blood_ball_explode, kBurstRow);
    if (!e) return;
    dress(e, thrower, kBurstBook);
    user_float<0>(e) = kLife;
    set_user_rec(e, thrower);
    set_user_obj(e, ball);
    if (qxobj* o = zol_own_obj(e)) {
        // A victim at (2, 0, 5) and a ball at height 1.2 give (2, 1.2, 5). With no victim the
        // ball's point serves, and with neither the object stays where it is.
        const RwV3d at = victim ? victim->pos : ball ? ball->pos : o->pos;
        o->pos = {at.x, ball ? ball->pos.y : at.y, at.z};
        update_qxobj(o);
    }
}

f32 pfx_vamp_f_blood_ball_explode() {
    pfx* e = apfx;
    const zol_particles w(&e->instance, kPosColSize, PFXPM_VELOCITY | PFXPM_AGE);
    if (!w.ok) {
        zol_destroy_own_obj(e);
        return -1.0f;
    }
    pfx_instance* inst = &e->instance;
    // Taken before the walk, so drops removed in this tick make no room for births until the next.
    const s32 n0 = inst->live_count;
    zol_walk(
        w, ZOL_MOVED_RETESTED,
        [&](s32 i) {
            if (!(w.at0(i)[1] <= 0.0f) && !(w.age_of(i) > kMaxAge)) return false;
            // The exact comparison holds because AGE is stored and copied here but never added to.
            // For the same reason the age limit above does not come into play.
            const bool marked = w.age_of(i) == kSplatMark;
            if (marked)
                land(e, w, i);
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
    const s32 births = inst->spawn.birth_rate;
    qxobj* o = zol_own_obj(e);
    if (o && zol_room(inst, ZOL_ROOM_START, n0, births)) {
        const RwMatrix* m = RwFrameGetMatrix(o->frame);
        const s32 first = zol_births(inst, births);
        for (s32 j = 0; first >= 0 && j < births; ++j) {
            const s32 i = first + j;
            w.set_at(i, o->pos);
            RwV3d v;
            v.x = sfrand(0.1f);
            // Before the turn the vertical speed lies between -0.1 and 0.2, so the splash leans
            // upwards.
            v.y = 0.05f + sfrand(0.15f);
            v.z = sfrand(0.1f);
            RwV3d turned;
            v3_x_mat(&turned, &v, m);
            f32* pv = w.velocity(i);
            pv[0] = turned.x, pv[1] = turned.y, pv[2] = turned.z;
            w.set_colour(i, 255, 255, 255, 255);
            w.size_of(i) = 0.15f;
            w.age_of(i) = randu0(100) < 10 ? kSplatMark : 0.0f;
        }
    }
    if (zol_life_left(e)) return 1.0f;
    zol_destroy_own_obj(e);
    return -1.0f;
}
